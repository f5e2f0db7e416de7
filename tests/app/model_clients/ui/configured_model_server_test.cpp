// Every language-model client the application makes reaches the model service at the
// address the installation configured: here a loopback server named in the settings rows,
// in the application's own container. A client made with the providers' default hosts
// would try the real services instead and never reach it.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/bootstrap/app_bootstrap.h"
#include "core/database/app_database.h"
#include "app/providers/app_providers.h"
#include "app/providers/llm_clients.h"
#include "core/services/notes/note_detail_controller.h"
#include "app/providers/note_detail_provider.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/llm_service.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/logger.h"
#include "features/note_detail/screens/note_detail_page_controller.h"
#include "features/note_detail/screens/note_detail_page_factory.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "servers/llm_provider_replies.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// The tests run the real application start over a test database whose OpenAI address row names a
// loopback HTTP server, then count the chat requests that server receives. SetUp works in a fixed
// order: the server listens, its address is stored, the container gets the database, the bootstrap
// runs, and only then are key, provider and model saved. After that the requests come from a note
// page controller or from clients taken from the container, and chats() picks them out of the
// server's record.
const QString kKey = QStringLiteral("sk-configured-0123456789abcdef");

class ConfiguredModelServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        ASSERT_TRUE(server.listen());
        // Chat requests get one fixed answer and every other request gets a model list. The single
        // model listed is the one SetUp selects below, so the stored choice matches what the
        // server offers.
        server.setHandler([](const LoopbackHttpServer::Request& request) {
            return LlmProviderReplies::isChat(request) ? LlmProviderReplies::chat(LLMProvider::openai, "From the gateway.")
                                                       : LlmProviderReplies::modelList(LLMProvider::openai, {"gpt-4o-mini"});
        });
        // The installation's OpenAI address is the loopback server, set before the start.
        TaskWaiter::wait(database.db().setSetting(ServiceEndpoints::openAiKey, server.baseUrl().toString()));
        // The fixture owns the database, so the shared pointer gets a deleter that does nothing.
        // With the default one the container would delete a member object.
        container.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(&database.db(), [](AppDatabase*) {}));
        // The steps are built from the container, so the database override has to be in place
        // before this line.
        AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
        TaskWaiter::wait(bootstrap.run());
        SettingsService& settings = container.read(settingsServiceProvider);
        TaskWaiter::wait(settings.setOpenAIApiKey(kKey));
        TaskWaiter::wait(settings.setLlmProvider(QStringLiteral("openai")));
        TaskWaiter::wait(settings.setLlmModel(QStringLiteral("gpt-4o-mini")));
    }
    void TearDown() override {
        // The page was made from the container, so it is released before the container is
        // disposed.
        page.reset();
        container.dispose();
        Logger::resetPrinter();
    }

    // The note page as the navigator makes it.
    NoteDetailPageController& openPage(const QString& noteId, const QString& transcript) {
        // The note is saved before the page is created, so the page finds it in the repository.
        VoiceNote note;
        note.id = noteId;
        note.transcript = transcript;
        note.isTranscribed = true;
        note.createdAt = QDateTime::currentDateTime();
        TaskWaiter::wait(container.read(notesRepositoryProvider).saveNote(note));
        page.reset(NoteDetailPageFactory::create(container, {noteId}, nullptr, nullptr, nullptr));
        NoteDetailController& controller = container.read(noteDetailProvider, noteId);
        // Waits until the note's controller has loaded it, for at most five seconds. A timeout
        // fails the test but still returns the page. The fixture owns that page, so the reference
        // holds until the next openPage() or TearDown().
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller.state().note.has_value(); }, 5000));
        return *page;
    }
    QList<LoopbackHttpServer::Request> chats() const {
        QList<LoopbackHttpServer::Request> out;
        // The server may also record model list requests, so only chats are copied out for
        // counting.
        for (const auto& request : server.requests())
            if (LlmProviderReplies::isChat(request)) out << request;
        return out;
    }

    // Members are destroyed from the last to the first, so the container goes before the database
    // it points to without owning.
    LoopbackHttpServer server;
    TestDatabase database;
    ProviderContainer container;
    std::unique_ptr<NoteDetailPageController> page;
};

TEST_F(ConfiguredModelServerTest, TheNotePageSummarizesAndRewritesThroughTheConfiguredServer) {
    NoteDetailPageController& p = openPage(QStringLiteral("n1"), QStringLiteral("call the bank tomorrow about the loan"));

    TaskWaiter::wait(p.summarizeAsync());
    // This stops the test on a wrong count because the next lines index the first chat.
    ASSERT_EQ(chats().size(), 1) << "the summary never reached the configured server";
    EXPECT_EQ(chats()[0].header("authorization"), "Bearer " + kKey.toUtf8());
    EXPECT_TRUE(chats()[0].body.contains("call the bank tomorrow"));
    // The stored note is read again until the summary appears, so the check does not depend on the
    // save being finished when summarizeAsync() returns.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto note = TaskWaiter::wait(container.read(notesRepositoryProvider).getNoteById("n1"));
            return note && note->summary == QStringLiteral("From the gateway.");
        },
        5000));

    // Without this the summary's chat would still be recorded, and the check that the rewrite
    // reached the server would pass by itself.
    server.clearRequests();
    const WritingStyle style = TaskWaiter::wait(
        container.read(writingStyleRepositoryProvider).createCustomStyle("Crisp", "Be brief", "x"));
    // A spy records only what is emitted after it is made, so it comes before the rewrite.
    QSignalSpy result(&p, &NoteDetailPageController::rewriteResultRequested);
    TaskWaiter::wait(p.rewriteWithStyleAsync(style.id));
    ASSERT_FALSE(chats().isEmpty()) << "the rewrite never reached the configured server";
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result.at(0).at(0).toString(), "From the gateway.");
}

// Every other client the application makes (home screen, help assistant, the tasks and
// summary catch-up, key checks and model lists) comes from the one factory.
TEST_F(ConfiguredModelServerTest, TheOneFactoryAndTheSharedClientUseTheConfiguredAddresses) {
    const std::unique_ptr<LLMService> own = LlmClients::make(container);
    // The first client belongs to this test and the second to the container; the list only borrows
    // both.
    const QList<std::pair<const char*, LLMService*>> clients{{"made", own.get()},
                                                            {"shared", &container.read(llmServiceProvider)}};
    for (const auto& [name, client] : clients) {
        // Each client starts from an empty record, so a count of one belongs to that client alone.
        server.clearRequests();
        const LLMResponse answer = TaskWaiter::wait(client->summarize(QStringLiteral("a short note"), "en", std::nullopt));
        EXPECT_TRUE(answer.hasText()) << name;
        EXPECT_EQ(chats().size(), 1) << name;
    }
}

}  // namespace
}  // namespace quillora::test
