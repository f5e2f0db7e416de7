// The outside services' hosts as rows of the settings table.
#include <gtest/gtest.h>

#include "app/providers/service_endpoints.h"
#include "support/log_capture.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Addresses are written as rows in a test database, loaded into a ServiceEndpoints, and compared
// with the defaults of a freshly made one. The path is the same throughout: setSetting() stores
// the text, load() checks each row, and an accepted row replaces its default while a refused one
// leaves it standing. Where refusals matter, a log capture is started before load(), so that the
// messages can be counted.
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
    // One row serves two clients: the OpenAI address is used both for speech to text and for the
    // language model, as the checks below show.
    TaskWaiter::wait(database.db().setSetting(ServiceEndpoints::openAiKey, QStringLiteral("http://127.0.0.1:4001")));
    TaskWaiter::wait(database.db().setSetting(ServiceEndpoints::elevenLabsRealtimeKey, QStringLiteral("ws://127.0.0.1:4002")));
    // Text that is no address counts as if the row were not there, so the Groq host stays at its
    // default.
    TaskWaiter::wait(database.db().setSetting(ServiceEndpoints::groqKey, QStringLiteral("not a url")));
    ServiceEndpoints endpoints;
    TaskWaiter::wait(endpoints.load(database.db()));
    EXPECT_EQ(endpoints.speechToText.openAiBaseUrl, QUrl("http://127.0.0.1:4001"));
    EXPECT_EQ(endpoints.llm.openai, QUrl("http://127.0.0.1:4001"));
    EXPECT_EQ(endpoints.elevenLabsRealtime, QUrl("ws://127.0.0.1:4002"));
    EXPECT_EQ(endpoints.speechToText.groqBaseUrl, QUrl("https://api.groq.com"));
    EXPECT_EQ(endpoints.llm.anthropic, QUrl("https://api.anthropic.com"));
    EXPECT_TRUE(endpoints.whisperLibraryPath.isEmpty());
}

TEST(ServiceEndpoints, WhisperModelHostAndLibraryAreSettings) {
    TestDatabase database;
    TaskWaiter::wait(database.db().setSetting(ServiceEndpoints::whisperModelsKey, QStringLiteral("http://127.0.0.1:4003/acct")));
    // The spaces around the path are deliberate: load() trims them, and the check below expects
    // the bare path.
    TaskWaiter::wait(database.db().setSetting(ServiceEndpoints::whisperLibraryKey, QStringLiteral(" /opt/whisper/libwhisper.so ")));
    ServiceEndpoints endpoints;
    // Read before load() so that the default itself is checked, and not the address stored above.
    const QUrl original = endpoints.whisperModels;
    EXPECT_EQ(original.scheme(), "https");
    TaskWaiter::wait(endpoints.load(database.db()));
    EXPECT_EQ(endpoints.whisperModels, QUrl("http://127.0.0.1:4003/acct"));
    EXPECT_EQ(endpoints.whisperLibraryPath, "/opt/whisper/libwhisper.so");
}

TEST(ServiceEndpoints, TheParakeetArchivesHostOwnerAndDigestAreRowsToo) {
    TestDatabase database;
    TaskWaiter::wait(database.db().setSetting(ParakeetEndpoints::downloadHostKey, QStringLiteral("http://127.0.0.1:4003")));
    TaskWaiter::wait(database.db().setSetting(ParakeetEndpoints::releaseOwnerKey, QStringLiteral("mirror")));
    TaskWaiter::wait(database.db().setSetting(ParakeetEndpoints::runtimeSha256Key, QString(64, QLatin1Char('b'))));
    ServiceEndpoints endpoints;
    TaskWaiter::wait(endpoints.load(database.db()));
    // The address is put together from the stored host, the stored owner, a fixed repository path,
    // and the release "r" and file "f" given here.
    EXPECT_EQ(endpoints.parakeet.archiveUrl("r", "f").toString(),
              "http://127.0.0.1:4003/mirror/sherpa-onnx/releases/download/r/f");
    EXPECT_EQ(endpoints.parakeet.runtimeSha256, QString(64, QLatin1Char('b')));
}

// An endpoint row may name any host over https, but a plain http host only on this
// machine: keys, notes and sign-in codes would otherwise cross the network readable and
// changeable. A refused row is named once in the log, without its value, and the real
// host is used.
TEST(ServiceEndpoints, EndpointRowsNeedHttpsUnlessTheHostIsThisMachine) {
    // The defaults come from untouched objects, so the test does not repeat the addresses and
    // still holds if they change.
    const QUrl openAiDefault = ServiceEndpoints().llm.openai;
    const QUrl realtimeDefault = ServiceEndpoints().elevenLabsRealtime;
    // Each case gives the row's key, its text, and whether it is taken.
    // "localhost.gateway.example" only begins like this machine's name, so comparing the start of
    // the host would wrongly accept it; the whole host has to match.
    const QList<std::tuple<QString, QString, bool>> cases{
        {ServiceEndpoints::openAiKey, "https://gateway.example/v1", true},
        {ServiceEndpoints::openAiKey, "http://gateway.example/v1", false},
        {ServiceEndpoints::openAiKey, "http://10.1.2.3:8080", false},
        {ServiceEndpoints::openAiKey, "http://127.0.0.1:4001", true},
        {ServiceEndpoints::openAiKey, "http://localhost:4001", true},
        {ServiceEndpoints::openAiKey, "http://[::1]:4001", true},
        {ServiceEndpoints::openAiKey, "http://localhost.gateway.example", false},
        {ServiceEndpoints::openAiKey, "not a url", false},
        {ServiceEndpoints::openAiKey, "ftp://127.0.0.1/", false},
        {ServiceEndpoints::elevenLabsRealtimeKey, "wss://gateway.example", true},
        {ServiceEndpoints::elevenLabsRealtimeKey, "ws://gateway.example", false},
        {ServiceEndpoints::elevenLabsRealtimeKey, "ws://127.0.0.1:9000", true},
    };
    for (const auto& [key, text, taken] : cases) {
        // A new database for each case keeps a row from an earlier case from deciding this one.
        TestDatabase database;
        TaskWaiter::wait(database.db().setSetting(key, text));
        ServiceEndpoints endpoints;
        // The capture has to exist before load(), which is when a refusal is logged.
        LogCapture log;
        TaskWaiter::wait(endpoints.load(database.db()));
        const bool realtime = key == ServiceEndpoints::elevenLabsRealtimeKey;
        // Only two keys appear in the cases, so the key alone tells which loaded address and which
        // default to compare.
        const QUrl used = realtime ? endpoints.elevenLabsRealtime : endpoints.llm.openai;
        const QUrl fallback = realtime ? realtimeDefault : openAiDefault;
        EXPECT_EQ(used.toString().toStdString(), (taken ? QUrl(text) : fallback).toString().toStdString());
        // The OpenAI row also sets the speech to text address, so both have to agree, whether the
        // row was taken or refused.
        if (!realtime) {
            EXPECT_EQ(endpoints.speechToText.openAiBaseUrl.toString().toStdString(), used.toString().toStdString());
        }
        // A refused row is logged once, although the OpenAI one feeds two clients. An accepted row
        // is not mentioned at all.
        EXPECT_EQ(log.count(key), taken ? 0 : 1) << text.toStdString() << ": " << log.lines.join('\n').toStdString();
        EXPECT_EQ(log.count(text), 0) << "the value is never logged: " << text.toStdString();
    }
}

TEST(ServiceEndpoints, ThePlainHttpRuleHoldsForTheBackendAndTheDownloadHostsToo) {
    TestDatabase database;
    const QString secretKey = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.secret-anon-key");
    // The four addresses use plain http on hosts that are not this machine, so all four are
    // refused. The project key is stored next to them to show that it is handled differently.
    for (const auto& [key, value] : QList<QPair<QString, QString>>{
             {BackendConfig::urlKey, "http://backend.example"},
             {BackendConfig::anonKeyKey, secretKey},
             {ServiceEndpoints::whisperModelsKey, "http://hub.example/acct"},
             {ServiceEndpoints::demoDatabaseKey, "http://samples.example/demo.db"},
             {ParakeetEndpoints::downloadHostKey, "http://mirror.example"}})
        TaskWaiter::wait(database.db().setSetting(key, value));
    ServiceEndpoints endpoints;
    // Never loaded, so it still holds the defaults that the refused rows must fall back to.
    const ServiceEndpoints defaults;
    LogCapture log;
    TaskWaiter::wait(endpoints.load(database.db()));
    // The backend has no default host to fall back to: its address stays empty, and the key alone
    // does not make it configured.
    EXPECT_FALSE(endpoints.backend.isConfigured()) << endpoints.backend.url.toString().toStdString();
    EXPECT_TRUE(endpoints.backend.url.isEmpty());
    EXPECT_EQ(endpoints.whisperModels.toString().toStdString(), defaults.whisperModels.toString().toStdString());
    EXPECT_EQ(endpoints.demoDatabase.toString().toStdString(), defaults.demoDatabase.toString().toStdString());
    EXPECT_EQ(endpoints.parakeet.downloadHost.toString().toStdString(),
              defaults.parakeet.downloadHost.toString().toStdString());
    for (const QString& key : {BackendConfig::urlKey, ServiceEndpoints::whisperModelsKey, ServiceEndpoints::demoDatabaseKey,
                               ParakeetEndpoints::downloadHostKey})
        EXPECT_EQ(log.count(key), 1) << key.toStdString() << ": " << log.lines.join('\n').toStdString();
    // The project key is no address: it is never checked as one, logged or shown.
    EXPECT_EQ(log.count(BackendConfig::anonKeyKey), 0);
    EXPECT_EQ(log.count(secretKey), 0);
    // The key is kept exactly as stored, even though the address stored with it was refused.
    EXPECT_EQ(endpoints.backend.anonKey, secretKey);
}

}  // namespace
