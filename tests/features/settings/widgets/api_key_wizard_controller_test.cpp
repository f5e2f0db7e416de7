// The key wizard: its four pages, the pasted key, and the test of the key against a
// loopback server that answers as the providers do (accepted, refused, throttled, gone).
#include "features/settings/widgets/api_key_wizard_controller.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/llm/fake_llm_settings.h"
#include "core/services/llm/llm_model_list_cache.h"
#include "core/services/llm_service.h"
#include "features/settings/widgets/api_key_provider.h"
#include "l10n/l10n_scope.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

namespace quillora::test {

namespace {

using Response = LoopbackHttpServer::Response;

class ApiKeyWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        llm = makeClient();
    }

    // A wizard for `service` whose tester asks the loopback server, as the settings screen's does.
    std::unique_ptr<ApiKeyWizardController> wizardFor(ApiKeyService service) {
        const ApiKeyProvider& p = ApiKeyProvider::of(service);
        ApiKeyWizardController::Options o;
        o.providerName = p.displayName;
        o.keyPageUrl = p.keyPageUrl;
        o.keyHint = p.hint();
        L10nScope* texts = &l10n;
        o.instructions = [p, texts] { return p.instructions(texts->current()); };
        if (p.testAs) {
            LLMService* client = llm.get();
            const LLMProvider as = *p.testAs;
            o.tester = [client, as](QString key) { return testedValid(client, as, std::move(key)); };
        }
        o.keySaved = [this](const QString& key) { saved << key; };
        o.readClipboard = [this] { return clipboard; };
        o.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        o.acceptedDelay = std::chrono::milliseconds(50);
        return std::make_unique<ApiKeyWizardController>(std::move(o), l10n);
    }

    static QCoro::Task<bool> testedValid(LLMService* client, LLMProvider provider, QString key) {
        auto testing = client->testApiKey(provider, key);
        const ApiKeyTestResult r = co_await testing;
        co_return r.isValid();
    }

    static void toLastPage(ApiKeyWizardController& w) {
        for (int i = 0; i < 3; ++i) w.next();
    }

    // Runs Save and test to its end (the accepted pause included).
    static void saveAndTest(ApiKeyWizardController& w) { TaskWaiter::wait(w.runSaveAndTest()); }

    std::unique_ptr<LLMService> makeClient() {
        LLMServiceOptions options;
        options.endpoints = LLMEndpoints::allAt(server.baseUrl());
        options.defaultTimeout = std::chrono::seconds(5);
        options.retryWaiter = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        return std::make_unique<LLMService>(std::make_shared<FakeLlmSettings>(), options);
    }

    L10nScope l10n{QStringLiteral("en")};
    LoopbackHttpServer server;
    std::unique_ptr<LLMService> llm;
    QStringList saved;
    QString clipboard;
    QList<QUrl> opened;
};

}  // namespace

TEST_F(ApiKeyWizardTest, WalksItsFourPagesWithTheProvidersTexts) {
    auto w = wizardFor(ApiKeyService::groq);
    EXPECT_EQ(w->title(), "Set up Groq");
    EXPECT_EQ(w->counterText(), "1 / 4");
    EXPECT_FALSE(w->canGoBack()) << "no back button on the first page";
    EXPECT_FALSE(w->isLastStep());
    w->back();
    EXPECT_EQ(w->currentStep(), 0);

    w->next();
    EXPECT_EQ(w->openPageLabel(), "Open console.groq.com");
    w->openKeyPage();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl("https://console.groq.com/keys"));

    w->next();
    EXPECT_EQ(w->instructions(), (QStringList{"Go to console.groq.com", "Sign up or log in", "Go to the API Keys section",
                                              "Click \"Create API Key\"", "Copy the key (starts with gsk_)"}));
    w->next();
    EXPECT_TRUE(w->isLastStep()) << "Save and test instead of Continue";
    EXPECT_EQ(w->counterText(), "4 / 4");
    EXPECT_EQ(w->keyHint(), "gsk_...");
    w->next();
    EXPECT_EQ(w->currentStep(), 3);
    w->back();
    EXPECT_EQ(w->counterText(), "3 / 4");
}

TEST_F(ApiKeyWizardTest, EachProviderHasItsOwnSteps) {
    const L10n& t = l10n.current();
    const auto third = [&](ApiKeyService s, bool fromTranscription = false) {
        return ApiKeyProvider::of(s).instructions(t, fromTranscription).value(3);
    };
    EXPECT_EQ(third(ApiKeyService::openai), "Click \"Create new secret key\"");
    EXPECT_EQ(third(ApiKeyService::openai, true), "Click \"Create API Key\"") << "the transcription group's OpenAI wizard";
    EXPECT_EQ(ApiKeyProvider::of(ApiKeyService::elevenLabs).instructions(t).value(2),
              "In the bottom-left corner, click Developers, then API Keys");
    EXPECT_EQ(ApiKeyProvider::of(ApiKeyService::gemini).instructions(t).value(1), "Sign in with Google account");
    EXPECT_EQ(ApiKeyWizardController::hostPart("https://aistudio.google.com/app/apikey"), "aistudio.google.com");
    EXPECT_EQ(ApiKeyWizardController::hostPart("https://example.org"), "example.org");
}

TEST_F(ApiKeyWizardTest, AnAcceptedKeyIsHandedOverAndTheSheetClosesAfterThePause) {
    server.respondAlways(Response::json(200, R"({"data":[]})"));
    auto w = wizardFor(ApiKeyService::openai);
    QSignalSpy closed(w.get(), &ApiKeyWizardController::closed);
    toLastPage(*w);
    clipboard = "  sk-pasted-key-0123456789  \n";
    w->paste();
    EXPECT_EQ(w->keyText(), "sk-pasted-key-0123456789") << "pasted trimmed";

    bool sawTesting = false;
    QObject::connect(w.get(), &ApiKeyWizardController::testChanged, [&] { sawTesting |= w->testing(); });
    saveAndTest(*w);
    EXPECT_TRUE(sawTesting);
    EXPECT_EQ(w->resultName(), "valid");
    EXPECT_EQ(saved, QStringList{"sk-pasted-key-0123456789"});
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.first().first().toString(), "sk-pasted-key-0123456789");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("authorization"), "Bearer sk-pasted-key-0123456789");
}

TEST_F(ApiKeyWizardTest, ARefusedOrUnreachableKeyStaysOnTheLastPage) {
    struct Case {
        const char* name;
        Response response;
    };
    const QList<Case> cases{
        {"refused", Response::json(401, R"({"error":{"message":"Invalid API Key"}})")},
        {"connection dropped", Response::dropped()},
    };
    for (const Case& c : cases) {
        server.respondAlways(c.response);
        saved.clear();
        auto w = wizardFor(ApiKeyService::groq);
        QSignalSpy closed(w.get(), &ApiKeyWizardController::closed);
        toLastPage(*w);
        w->setKeyText("gsk_wrong");
        saveAndTest(*w);
        EXPECT_EQ(w->resultName(), "invalid") << c.name;
        EXPECT_FALSE(w->testing()) << c.name;
        EXPECT_TRUE(saved.isEmpty()) << c.name;
        QTest::qWait(100);
        EXPECT_EQ(closed.size(), 0) << c.name;
        EXPECT_TRUE(w->isOpen()) << c.name;
        EXPECT_FALSE(server.requests().isEmpty()) << c.name << ": the server was asked";
        server.clearRequests();
    }
}

TEST_F(ApiKeyWizardTest, NoServerAtAllIsARefusalToo) {
    QTcpServer closedPort;
    ASSERT_TRUE(closedPort.listen(QHostAddress::LocalHost));
    const quint16 port = closedPort.serverPort();
    closedPort.close();
    LLMServiceOptions options;
    options.endpoints = LLMEndpoints::allAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    options.retryWaiter = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    llm = std::make_unique<LLMService>(std::make_shared<FakeLlmSettings>(), options);
    auto w = wizardFor(ApiKeyService::anthropic);
    toLastPage(*w);
    w->setKeyText("sk-ant-key");
    saveAndTest(*w);
    EXPECT_EQ(w->resultName(), "invalid");
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(ApiKeyWizardTest, AThrottledKeyIsAccepted) {
    server.respondAlways(Response::json(429, R"({"error":{"message":"Rate limit reached"}})"));
    auto w = wizardFor(ApiKeyService::gemini);
    toLastPage(*w);
    w->setKeyText("AIzaKey");
    saveAndTest(*w);
    EXPECT_EQ(w->resultName(), "valid");
    EXPECT_EQ(saved, QStringList{"AIzaKey"});
}

TEST_F(ApiKeyWizardTest, ABlankKeyIsNotTestedAndSaysWhatIsMissing) {
    server.respondAlways(Response::json(401, "{}"));
    auto w = wizardFor(ApiKeyService::openai);
    toLastPage(*w);
    w->setKeyText("sk-bad");
    saveAndTest(*w);
    ASSERT_EQ(w->resultName(), "invalid");
    server.clearRequests();

    w->setKeyText("   ");
    saveAndTest(*w);
    EXPECT_TRUE(server.requests().isEmpty()) << "no test for a blank key";
    EXPECT_EQ(w->resultName(), "missing");
    EXPECT_EQ(w->resultText(), "Paste or type the API key first.");
    EXPECT_TRUE(saved.isEmpty());

    w->setKeyText("sk-kept");
    clipboard = " \n ";
    w->paste();
    EXPECT_EQ(w->keyText(), "sk-kept");
}

TEST_F(ApiKeyWizardTest, WithoutATesterTheKeyIsAcceptedAtOnce) {
    auto w = wizardFor(ApiKeyService::elevenLabs);
    QSignalSpy closed(w.get(), &ApiKeyWizardController::closed);
    toLastPage(*w);
    w->setKeyText("sk_eleven");
    auto running = w->runSaveAndTest();
    EXPECT_EQ(w->resultName(), "valid") << "the banner shows before the pause";
    EXPECT_EQ(saved, QStringList{"sk_eleven"});
    EXPECT_EQ(closed.size(), 0);
    TaskWaiter::wait(std::move(running));
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ApiKeyWizardTest, ClosingWhileATestRunsDropsItsAnswer) {
    server.respondAlways([] {
        Response r = Response::json(200, R"({"data":[]})");
        r.delayMs = 300;
        return r;
    }());
    auto w = wizardFor(ApiKeyService::openai);
    QSignalSpy closed(w.get(), &ApiKeyWizardController::closed);
    toLastPage(*w);
    w->setKeyText("sk-late");
    auto running = w->runSaveAndTest();
    EXPECT_TRUE(w->testing());
    w->close();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.first().first().toString(), "") << "closed without a key";
    TaskWaiter::wait(std::move(running));
    EXPECT_TRUE(saved.isEmpty()) << "nothing is saved after the sheet closed";
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(ApiKeyWizardTest, AStoredKeyIsNeverShownWhole) {
    const QString key = QStringLiteral("sk-proj-abcdefghijklmnop1234");
    const QString preview = ApiKeyProvider::maskedPreview(key);
    EXPECT_EQ(preview, "sk-••••1234");
    EXPECT_FALSE(preview.contains("abcdefghijklmnop"));
    EXPECT_EQ(ApiKeyProvider::maskedPreview("short-key"), "••••") << "a short key shows nothing of itself";
    EXPECT_EQ(ApiKeyProvider::maskedPreview(""), "");
}

}  // namespace quillora::test
