// The outside services' hosts as rows of the settings table.
#include <gtest/gtest.h>

#include "core/providers/service_endpoints.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

using namespace quillora;
using namespace quillora::test;

namespace {

TEST(ServiceEndpoints, OnlyAbsoluteAddressesOfTheirKindAreTaken) {
    const QList<std::tuple<QString, bool, bool>> cases{
        {"http://127.0.0.1:8080", false, true}, {"https://gateway.example/stt", false, true},
        {"ws://127.0.0.1:9000", true, true},    {"wss://api.example", true, true},
        {"ws://127.0.0.1:9000", false, false},  {"http://127.0.0.1", true, false},
        {"file:///etc/passwd", false, false},   {"127.0.0.1:8080", false, false},
        {"", false, false},                     {"   ", true, false}};
    for (const auto& [text, webSocket, accepted] : cases)
        EXPECT_EQ(ServiceEndpoints::parse(text, webSocket).has_value(), accepted) << text.toStdString();
}

TEST(ServiceEndpoints, StoredHostsReplaceTheDefaultsAndBadOnesAreIgnored) {
    TestDatabase database;
    // Each write is waited for, so the rows are in the table before load reads them.
    TaskWaiter::wait(database.db().setSetting(ServiceEndpoints::openAiKey, QStringLiteral("http://127.0.0.1:4001")));
    TaskWaiter::wait(database.db().setSetting(ServiceEndpoints::elevenLabsRealtimeKey, QStringLiteral("ws://127.0.0.1:4002")));
    // This text is no absolute address, so the Groq host below must keep its default rather than
    // become empty.
    TaskWaiter::wait(database.db().setSetting(ServiceEndpoints::groqKey, QStringLiteral("not a url")));
    ServiceEndpoints endpoints;
    TaskWaiter::wait(endpoints.load(database.db()));
    // A single OpenAI row sets two hosts, the one for speech to text and the one for the language
    // model.
    EXPECT_EQ(endpoints.speechToText.openAiBaseUrl, QUrl("http://127.0.0.1:4001"));
    EXPECT_EQ(endpoints.llm.openai, QUrl("http://127.0.0.1:4001"));
    EXPECT_EQ(endpoints.elevenLabsRealtime, QUrl("ws://127.0.0.1:4002"));
    EXPECT_EQ(endpoints.speechToText.groqBaseUrl, QUrl("https://api.groq.com"));
    // No row was stored for this host, so the default stands.
    EXPECT_EQ(endpoints.llm.anthropic, QUrl("https://api.anthropic.com"));
}

TEST(ServiceEndpoints, TheParakeetArchivesHostOwnerAndDigestAreRowsToo) {
    TestDatabase database;
    TaskWaiter::wait(database.db().setSetting(ParakeetEndpoints::downloadHostKey, QStringLiteral("http://127.0.0.1:4003")));
    TaskWaiter::wait(database.db().setSetting(ParakeetEndpoints::releaseOwnerKey, QStringLiteral("mirror")));
    // 64 characters is the length of a SHA-256 digest in hex; the repeated letter merely makes it
    // recognisable.
    TaskWaiter::wait(database.db().setSetting(ParakeetEndpoints::runtimeSha256Key, QString(64, QLatin1Char('b'))));
    ServiceEndpoints endpoints;
    TaskWaiter::wait(endpoints.load(database.db()));
    // The stored host and owner form the start of the address, and the arguments "r" and "f" end
    // up as release and file name after the fixed middle part.
    EXPECT_EQ(endpoints.parakeet.archiveUrl("r", "f").toString(),
              "http://127.0.0.1:4003/mirror/sherpa-onnx/releases/download/r/f");
    EXPECT_EQ(endpoints.parakeet.runtimeSha256, QString(64, QLatin1Char('b')));
}

}  // namespace
