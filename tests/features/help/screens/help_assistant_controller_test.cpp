// The help assistant's chat over the real language-model client and the loopback server:
// the conversation each question carries, answers, notices and errors as entries, the
// question offered again after a failure, and a page closed while an answer is awaited.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "core/services/llm/llm_service_fixture.h"
#include "features/help/screens/help_assistant_controller.h"
#include "features/help/screens/help_screen_content.h"
#include "l10n/l10n_scope.h"

namespace quillora::test {
namespace {

using Entry = HelpAssistantController::Entry;
using Request = LoopbackHttpServer::Request;

class HelpAssistant : public LlmServiceTest {
protected:
    void SetUp() override {
        LlmServiceTest::SetUp();
        // The base fixture has to be set up first, because make() builds its service with what the
        // base provides.
        controller = make();
        tester = std::make_unique<QAbstractItemModelTester>(controller.get());
    }

    std::unique_ptr<HelpAssistantController> make() {
        HelpAssistantController::Dependencies deps;
        deps.llm = std::shared_ptr<LLMService>(makeService());
        // The texts are handed over as a function, so the controller can ask for the current
        // language at the time it needs a text. The lambda holds this fixture, so the controller
        // must not outlive it.
        deps.texts = [this]() -> const L10n& { return scope.current(); };
        return std::make_unique<HelpAssistantController>(std::move(deps));
    }

    // Sends and waits for the entry that answers it.
    void ask(const QString& question) {
        // The spy exists before send(), and its count is checked before waiting, because wait()
        // only notices signals that come after it starts. A failed ASSERT here leaves only ask();
        // the calling test goes on.
        QSignalSpy done(controller.get(), &HelpAssistantController::answerFinished);
        ASSERT_TRUE(controller->send(question));
        ASSERT_TRUE(done.count() > 0 || done.wait(5000));
    }

    // The user and assistant texts of the last chat request, as "u:..." and "a:...".
    QStringList lastHistory() const {
        // Reads the "messages" array of the last request, so at least one request must have
        // arrived. The first letter of the role becomes the prefix: "user" gives "u:" and
        // "assistant" gives "a:". System messages are left out.
        QStringList out;
        const QJsonArray messages = bodyOf(server.requests().last())["messages"].toArray();
        for (const QJsonValue& v : messages) {
            const QString role = v.toObject()["role"].toString();
            if (role != "system") out << role.left(1) + ":" + v.toObject()["content"].toString();
        }
        return out;
    }

    QStringList shown() const {
        QStringList out;
        for (const Entry& e : controller->entries())
            out << QString(e.isUser ? "user" : e.isError ? "error" : "answer") + ":" + e.text;
        return out;
    }

    // Members are destroyed in reverse order: the tester goes before the model it watches, and the
    // controller before the language scope its texts come from.
    L10nScope scope{QStringLiteral("en")};
    std::unique_ptr<HelpAssistantController> controller;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(HelpAssistant, EachQuestionCarriesTheConversationSoFar) {
    settings->openaiKey = "k";
    QStringList answers{"  Tap the microphone. ", "Hold Pause."};
    // Each request takes the next answer from the list, so the test may cause two requests and no
    // more.
    server.setHandler([&](const Request&) { return LlmProviderReplies::chat(LLMProvider::openai, answers.takeFirst()); });

    ask("  How do I record? ");
    ask("And on Windows?");

    EXPECT_EQ(shown(), (QStringList{"user:How do I record?", "answer:Tap the microphone.", "user:And on Windows?",
                                    "answer:Hold Pause."}));
    // The second request was sent before its own answer existed, so it holds three messages. Both
    // the question and the earlier answer travel trimmed.
    EXPECT_EQ(lastHistory(), (QStringList{"u:How do I record?", "a:Tap the microphone.", "u:And on Windows?"}));
    EXPECT_FALSE(controller->isSending());
}

TEST_F(HelpAssistant, BlankQuestionsAndQuestionsWhileAnsweringAreNotTaken) {
    settings->openaiKey = "k";
    LoopbackHttpServer::Response slow = LlmProviderReplies::chat(LLMProvider::openai, "ok");
    // The delay keeps the first answer outstanding while the second question is tried.
    slow.delayMs = 300;
    server.respondAlways(slow);

    EXPECT_FALSE(controller->send(" \n\t "));
    EXPECT_EQ(controller->count(), 0);

    QSignalSpy done(controller.get(), &HelpAssistantController::answerFinished);
    ASSERT_TRUE(controller->send("first"));
    EXPECT_TRUE(controller->isSending());
    EXPECT_FALSE(controller->send("second")) << "one question at a time";
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(shown(), (QStringList{"user:first", "answer:ok"}));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HelpAssistant, AFailedAnswerIsShownAsAnErrorAndTheQuestionComesBack) {
    settings->openaiKey = "k";
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::openai, "It is in Settings."));
    ask("Where are keys?");
    server.respondAlways(LlmProviderReplies::error(503, "overloaded"));
    // Created after the first, successful question, so the spy counts only what the failure
    // returns.
    QSignalSpy returned(controller.get(), &HelpAssistantController::questionReturned);

    ask("How do I sync?");

    // Worded in the page's language by the failure's kind.
    const QString failure = LLMException(LLMErrorType::serverError, "overloaded").userMessage(scope.current());
    // The server's word "overloaded" does not reach the user; the kind of failure alone picks the
    // sentence.
    EXPECT_EQ(failure, scope.current().llmErrorServer());
    EXPECT_EQ(shown().last(), "error:" + scope.current().error(failure));
    ASSERT_EQ(returned.count(), 1);
    EXPECT_EQ(returned.first().first().toString(), "How do I sync?");

    // The retry carries the earlier exchange, neither the error nor the failed first try.
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::openai, "Settings, Sync."));
    ask("How do I sync?");
    EXPECT_EQ(lastHistory(), (QStringList{"u:Where are keys?", "a:It is in Settings.", "u:How do I sync?"}));
    EXPECT_EQ(shown().last(), "answer:Settings, Sync.");
}

TEST_F(HelpAssistant, AReplyOfOnlyWhiteSpaceIsAnError) {
    settings->anthropicKey = "k";
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, " \n "));
    ask("hello");
    // There is no failure to describe here, so the error text is built from an empty detail.
    EXPECT_EQ(shown(), (QStringList{"user:hello", "error:" + scope.current().error(QString())}));
}

TEST_F(HelpAssistant, WithoutAKeyANoticeAnswersAndIsPartOfLaterConversations) {
    ask("hello");
    EXPECT_EQ(shown(), (QStringList{"user:hello", "answer:" + scope.current().helpAssistantNoKey()}));
    EXPECT_TRUE(server.requests().isEmpty());

    // The key is set on the running service, and the next question uses it without a new
    // controller.
    settings->geminiKey = "k";
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::gemini, "Hi!"));
    ask("now?");
    const QJsonArray contents = bodyOf(server.requests().last())["contents"].toArray();
    // The three are "hello", the notice and "now?". Gemini's requests keep the conversation under
    // "contents" and call the assistant's role "model", which is why lastHistory() is of no use
    // here.
    ASSERT_EQ(contents.size(), 3);
    EXPECT_EQ(contents[1].toObject()["role"].toString(), "model");
    EXPECT_EQ(contents[1].toObject()["parts"].toArray()[0].toObject()["text"].toString(),
              scope.current().helpAssistantNoKey());
}

TEST_F(HelpAssistant, ClosingThePageWhileWaitingDropsTheAnswer) {
    settings->openaiKey = "k";
    LoopbackHttpServer::Response slow = LlmProviderReplies::chat(LLMProvider::openai, "late");
    slow.delayMs = 200;
    server.respondAlways(slow);
    QSignalSpy arrived(&server, &LoopbackHttpServer::requestReceived);
    ASSERT_TRUE(controller->send("question"));
    // Once the server has the request, the answer is certainly outstanding when the page is
    // closed.
    ASSERT_TRUE(arrived.wait(5000));
    tester.reset();
    controller.reset();
    // Twice the 200 ms delay, with the event loop running, so a callback that still reached for
    // the deleted controller would run within this test.
    QTest::qWait(400);  // the reply arrives for a page that is gone
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HelpScreenContentTest, VersionLineStopsAtTheBuildNumber) {
    // The label is cut at the first plus sign: "3.0.0+1+2" loses both of its last parts, and
    // "2.1.0" has nothing to lose.
    const std::vector<std::pair<QString, QString>> cases{
        {"1.0.34+44", "Quillora v1.0.34"}, {"2.1.0", "Quillora v2.1.0"}, {"3.0.0+1+2", "Quillora v3.0.0"}};
    for (const auto& [version, shown] : cases) EXPECT_EQ(HelpScreenContent::versionLabel(version), shown);
}

TEST(HelpScreenContentTest, EntriesNameCatalogueTextsInTheirOrder) {
    const L10nScope sk(QStringLiteral("sk"));
    // Collects the item titles in page order and, on the way, checks that the keys of sections and
    // items exist in the catalogue. A key missing there would leave the page without a text for
    // it.
    const auto titlesOf = [&sk](const PlatformFeatures& features) {
        QStringList titles;
        for (const QVariant& s : HelpScreenContent::sections(features)) {
            const QVariantMap section = s.toMap();
            EXPECT_TRUE(sk.current().contains(section["titleKey"].toString())) << section["titleKey"].toString().toStdString();
            for (const QVariant& i : section["items"].toList()) {
                const QVariantMap item = i.toMap();
                const QString key = item["titleKey"].toString();
                titles << key;
                EXPECT_TRUE(sk.current().contains(key)) << key.toStdString();
                EXPECT_TRUE(sk.current().contains(item["descriptionKey"].toString()));
                // A description's key is its title's key with "Desc" added, as in helpClipboard
                // and helpClipboardDesc. The bubble's item is the one exception, so only its
                // presence in the catalogue is checked.
                if (key != "helpFloatingBubble") {
                    EXPECT_EQ(item["descriptionKey"].toString(), key + "Desc");
                }
            }
        }
        return titles;
    };
    // With both features on there are 14 titles, without them 11. The bubble accounts for two of
    // the three, its item and its question in the FAQ, and sharing for the WhatsApp import.
    EXPECT_EQ(titlesOf({.floatingBubble = true, .shareIntoApp = true}),
              (QStringList{"helpFirstRecording", "helpSettingUpTranscription", "helpAutoTranscribe",
                           "helpDesktopHotkey", "helpFloatingBubble", "helpImportFromWhatsApp", "helpClipboard",
                           "helpAiSummarization", "helpSpeakerDetection", "helpTaskExtraction",
                           "helpFaqNoTranscript", "helpFaqBubbleMissing", "helpFaqApiKeyError",
                           "helpFaqWhereAreNotes"}));
    // On this desktop the page leaves out what it cannot do.
    EXPECT_EQ(titlesOf(PlatformFeatures{}),
              (QStringList{"helpFirstRecording", "helpSettingUpTranscription", "helpAutoTranscribe",
                           "helpDesktopHotkey", "helpClipboard", "helpAiSummarization", "helpSpeakerDetection",
                           "helpTaskExtraction", "helpFaqNoTranscript", "helpFaqApiKeyError", "helpFaqWhereAreNotes"}));
}

}  // namespace
}  // namespace quillora::test
