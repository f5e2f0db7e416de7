// A first run in a real window: the four pages on each path (a Groq key checked against
// a loopback Groq, the user's own provider in the settings, a local Whisper model fetched
// from a loopback hub), leaving by finishing and by skipping, and a second start that goes
// straight to the home screen, where the provider picker is offered once.
#include <QClipboard>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

#include "app/navigation/navigator.h"
#include "app/quillora_app.h"
#include "core/database/app_database.h"
#include "core/providers/app_providers.h"
#include "core/services/diagnostics/crash_report_client.h"
#include "core/providers/provider_container.h"
#include "core/providers/service_endpoints.h"
#include "core/providers/sync_scheduler.h"
#include "core/services/settings/preferences_store.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_provider.h"
#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/utils/logger.h"
#include "fakes/in_memory_preferences_store.h"
#include "features/onboarding/services/onboarding_service.h"
#include "servers/loopback_http_server.h"
#include "support/qml_page_view.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {

namespace {

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

const QString kKey = QStringLiteral("gsk_") + QStringLiteral("Flow") + QString(40, QLatin1Char('9'));

class NoSync : public SyncScheduler {
public:
    void requestSync(std::chrono::milliseconds) override {}
};

class OnboardingFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([this](const QString& line) { printed << line; });
        ASSERT_TRUE(server.listen());
        server.setHandler([](const LoopbackHttpServer::Request& request) {
            if (request.path() == "/openai/v1/models")
                return request.header("authorization") == "Bearer " + kKey.toUtf8()
                           ? LoopbackHttpServer::Response::json(200, R"({"data":[{"id":"whisper-large-v3"}]})")
                           : LoopbackHttpServer::Response::json(401, R"({"error":"invalid"})");
            if (request.path().endsWith(".bin")) return LoopbackHttpServer::Response::text(200, QByteArray(1'100'000, 'm'));
            return LoopbackHttpServer::Response::text(404, "no such file");
        });
        TaskWaiter::wait(settings->initWithDatabase(database.db()));
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        if (HasFailure()) for (const QString& line : printed) std::cerr << line.toStdString() << "\n";
        stop();
        Logger::resetPrinter();
    }

    // One start of the application over the same store and preferences.
    void start() {
        stop();
        container = std::make_unique<ProviderContainer>();
        container->overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(&database.db(), [](AppDatabase*) {}));
        container->overrideWithValue(settingsServiceProvider, settings);
        container->overrideWithValue(preferencesStoreProvider, std::static_pointer_cast<PreferencesStore>(preferences));
        container->overrideWithValue(syncServiceProvider, std::static_pointer_cast<SyncScheduler>(std::make_shared<NoSync>()));
        auto endpoints = std::make_shared<ServiceEndpoints>();
        endpoints->llm.groq = server.baseUrl();
        endpoints->speechToText.groqBaseUrl = server.baseUrl();
        endpoints->whisperModels = server.baseUrl();
        endpoints->demoDatabase = QUrl(server.baseUrl().toString() + "/quillora_demo.db");
        container->overrideWithValue(serviceEndpointsProvider, endpoints);
        const QString folder = models.path();
        container->overrideWithValue(whisperBridgeProvider,
                                     std::make_shared<WhisperBridge>(nullptr, [folder] { return folder; }));
        container->overrideWithValue(modelDownloadServiceProvider,
                                     std::make_shared<ModelDownloadService>(network, server.baseUrl(), [](WhisperModel) {
                                         return std::optional<ModelDigest>();
                                     }));
        page = std::make_unique<QmlPageView>(900, 1000);
        app = std::make_unique<QuilloraApp>(*container, page->l10n());
        QSignalSpy loaded(app.get(), &QuilloraApp::loaded);
        app->start(nullptr);
        if (app->loading()) ASSERT_TRUE(loaded.wait(5000));
        const QString error = page->show(QUrl(QStringLiteral("qrc:/app/quillora_app.qml")),
                                         {{"app", QVariant::fromValue<QObject*>(app.get())}});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    void stop() {
        page.reset();
        app.reset();
        // The pages' own objects go with a deferred delete; they still use the services.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (container) container->dispose();
        container.reset();
    }

    QQuickItem* item(const QString& name) const { return findDrawn(page->view().contentItem(), name); }
    static QQuickItem* findDrawn(QQuickItem* root, const QString& name) {
        if (!root || !root->isVisible()) return nullptr;
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = findDrawn(child, name)) return found;
        return nullptr;
    }
    bool waitFor(const std::function<bool()>& done, int ms = 8000) {
        for (int waited = 0; waited < ms && !done(); waited += 10) QTest::qWait(10);
        return done();
    }
    // Scrolls the page the control is on until it is in the window, then clicks it.
    void click(const QString& name) {
        ASSERT_TRUE(waitFor([&] { return item(name) != nullptr; })) << "no control " << name.toStdString();
        QQuickItem* target = item(name);
        for (QQuickItem* up = target->parentItem(); up; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable")) continue;
            const qreal top = target->mapToItem(up, QPointF(0, 0)).y();
            if (top < 0 || top + target->height() > up->height()) {
                const qreal contentY = up->property("contentY").toReal();
                up->setProperty("contentY", std::max<qreal>(0, contentY + top - up->height() / 3));
                QTest::qWait(50);
            }
            break;
        }
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&page->view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTest::qWait(40);
    }
    int currentPage() const {
        QQuickItem* pages = findDrawn(page->view().contentItem(), "onboardingPages");
        return pages ? pages->property("currentIndex").toInt() : -1;
    }
    bool onPage(int index) {
        return waitFor([&] { return currentPage() == index; }) && (QTest::qWait(350), true);  // the slide settles
    }
    bool homeShown() { return waitFor([&] { return item("homeScreen") != nullptr; }); }
    Navigator* onboardingNavigator() { return qobject_cast<Navigator*>(app->onboarding()); }
    std::optional<QString> row(const QString& key) { return TaskWaiter::wait(database.db().getSetting(key)); }

    TestDatabase database;
    std::shared_ptr<SettingsService> settings = std::make_shared<SettingsService>();
    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    QTemporaryDir models;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QmlPageView> page;
    std::unique_ptr<QuilloraApp> app;
    QStringList printed;
};

}  // namespace

TEST_F(OnboardingFlowTest, AGroqKeyFromTheClipboardSetsEverythingUpAndSkipsTheAiPage) {
    start();
    ASSERT_TRUE(app->showOnboarding());
    ASSERT_TRUE(onPage(0));
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));

    // A wrong key typed by hand is refused by Groq.
    click("groqKeyField");
    for (const QChar c : QStringLiteral("gsk_") + QString(40, 'w')) QTest::keyClick(&page->view(), c.toLatin1());
    QTest::keyClick(&page->view(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return item("groqKeyError") != nullptr; }));
    EXPECT_EQ(item("groqKeyErrorText")->property("text").toString(), "Groq key is not valid — verification failed.");

    QGuiApplication::clipboard()->setText("  " + kKey + "\n");
    click("groqPaste");
    ASSERT_TRUE(waitFor([&] { return item("groqSave") && item("groqSave")->property("text").toString() == "Saved — continue"; }));
    click("groqSave");
    ASSERT_TRUE(onPage(3));
    click("onboardingStart");
    ASSERT_TRUE(homeShown());
    EXPECT_FALSE(app->showOnboarding());

    EXPECT_EQ(TaskWaiter::wait(settings->getGroqApiKey()), kKey);
    EXPECT_EQ(row("llm_provider"), "groq");
    EXPECT_EQ(row("transcription_provider"), "groq");
    EXPECT_EQ(preferences->values.value(OnboardingService::completedKey), QVariant("true"));
    const int checks = std::count_if(server.requests().begin(), server.requests().end(),
                                     [](const auto& r) { return r.path() == "/openai/v1/models"; });
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(printed.join('\n').contains(kKey)) << "the key reached the log";
    // The presses reached the diagnostics as breadcrumbs of their controls.
    QStringList pressed;
    for (const auto& crumb : CrashReportClient::instance().breadcrumbs())
        if (crumb.category == QLatin1String("onboarding.action")) pressed << crumb.data.value("action").toString();
    for (const char* action : {"welcomeContinue", "pasteGroqKey", "saveGroqKey", "complete"})
        EXPECT_TRUE(pressed.contains(action)) << action << " in " << pressed.join(',').toStdString();
    // With a key there is nothing to offer on the home screen.
    QTest::qWait(300);
    EXPECT_EQ(item("groqProviderPickerSheet"), nullptr);
}

TEST_F(OnboardingFlowTest, TheOwnProviderOpensTheSettingsAboveThePagesTwice) {
    start();
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));
    click("onboardingOwnProvider");
    ASSERT_TRUE(waitFor([&] { return onboardingNavigator()->currentRoute() == "settings"; }));
    ASSERT_TRUE(waitFor([&] { return item("settingsScreen") != nullptr; }));
    QTest::keyClick(&page->view(), Qt::Key_Escape);
    ASSERT_TRUE(onPage(2));
    EXPECT_EQ(onboardingNavigator()->depth(), 1);
    click("onboardingGemini");
    ASSERT_TRUE(waitFor([&] { return onboardingNavigator()->currentRoute() == "settings"; }));
    ASSERT_TRUE(onboardingNavigator()->back());
    ASSERT_TRUE(onPage(3));
    click("onboardingStart");
    ASSERT_TRUE(homeShown());
    EXPECT_EQ(preferences->values.value(OnboardingService::completedKey), QVariant("true"));
}

TEST_F(OnboardingFlowTest, ALocalModelIsFetchedThenTheUserSkipsAndTheNextStartGoesHome) {
    start();
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));
    click("onboardingWhisper");
    click("whisperModelRow_base");
    click("whisperModelPickerDownload");
    ASSERT_TRUE(waitFor([&] { return item("whisperModelQuestionText") != nullptr; }));
    EXPECT_EQ(item("whisperModelQuestionText")->property("text").toString(), "Veľkosť modelu: ~141 MB");
    click("whisperModelQuestionYes");
    ASSERT_TRUE(onPage(2));
    EXPECT_EQ(row("whisper_local_model"), "base");
    EXPECT_EQ(row("transcription_provider"), "whisperLocal");
    EXPECT_TRUE(QFileInfo(models.filePath("ggml-base.bin")).size() > 1'000'000);

    click("onboardingSkipAi");
    ASSERT_TRUE(onPage(3));
    click("onboarding-skip");
    ASSERT_TRUE(homeShown());
    EXPECT_EQ(preferences->values.value(OnboardingService::skippedKey), QVariant("true"));
    EXPECT_FALSE(preferences->values.contains(OnboardingService::completedKey));

    start();
    EXPECT_FALSE(app->showOnboarding());
    ASSERT_TRUE(homeShown());
    EXPECT_EQ(item("onboardingScreen"), nullptr);
}

TEST_F(OnboardingFlowTest, SkippingAtOnceLeavesAndTheHomeScreenOffersThePickerOnce) {
    // Groq chosen for transcription, but no key: the picker comes first, then the notice.
    TaskWaiter::wait(settings->setTranscriptionProvider(TranscriptionProvider::groq));
    start();
    ASSERT_TRUE(onPage(0));
    click("onboarding-skip");
    ASSERT_TRUE(homeShown());
    ASSERT_TRUE(waitFor([&] { return item("groqProviderPickerSheet") != nullptr; }));
    EXPECT_EQ(preferences->values.value(OnboardingService::providerPickerShownKey), QVariant("true"));
    QTest::keyClick(&page->view(), Qt::Key_Escape);  // it does not close by itself
    QTest::qWait(200);
    ASSERT_NE(item("groqProviderPickerSheet"), nullptr);
    click("groqPickerSkip");
    ASSERT_TRUE(waitFor([&] { return item("groqProviderPickerSheet") == nullptr; }));
    // The notice that follows opens the transcription settings.
    ASSERT_TRUE(waitFor([&] { return item("confirmDialogConfirm") != nullptr; }));
    click("confirmDialogConfirm");
    ASSERT_TRUE(waitFor([&] { return app->navigator().currentRoute() == "settings"; }));
    EXPECT_EQ(app->navigator().currentArguments().value("section"), "transcription");

    start();
    ASSERT_TRUE(homeShown());
    QTest::qWait(500);
    EXPECT_EQ(item("groqProviderPickerSheet"), nullptr) << "the picker came back";
}

}  // namespace quillora::test
