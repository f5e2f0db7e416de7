#pragma once

// The application started in a real window over a private store, preferences and a
// loopback server standing in for Groq and the model hub; a test may start it again
// over the same store, as a second start of the program.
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
#include "app/providers/app_providers.h"
#include "core/services/diagnostics/crash_report_client.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/sync/sync_scheduler.h"
#include "core/services/settings/preferences_store.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_provider.h"
#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/transcription/whisper/whisper_library.h"
#include "core/utils/logger.h"
#include "fakes/in_memory_preferences_store.h"
#include "features/onboarding/services/onboarding_service.h"
#include "servers/loopback_http_server.h"
#include "support/qml_page_view.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {


inline const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

inline const QString kKey = QStringLiteral("gsk_") + QStringLiteral("Flow") + QString(40, QLatin1Char('9'));

class NoSync : public SyncScheduler {
public:
    void requestSync(std::chrono::milliseconds) override {}
};

class OnboardingAppTest : public ::testing::Test {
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
        openStore();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        if (HasFailure()) for (const QString& line : printed) std::cerr << line.toStdString() << "\n";
        stop();
        Logger::resetPrinter();
    }

    // A connection to the store's file and a settings store over it; the container
    // closes the connection when it goes, as the program does when it ends.
    void openStore() {
        const QString file = database.path();
        db = std::make_shared<AppDatabase>([file] { return file; });
        settings = std::make_shared<SettingsService>();
        TaskWaiter::wait(settings->initWithDatabase(*db));
    }

    // One start of the application over the same store and preferences.
    void start() {
        const bool restart = container != nullptr;
        stop();
        if (restart) openStore();
        container = std::make_unique<ProviderContainer>();
        container->overrideWithValue(appDatabaseProvider, db);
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
        // A library that binds, so the first-run pages count whisper.cpp as runnable here.
        auto library = std::make_shared<WhisperLibrary>(QStringList{QStringLiteral(QUILLORA_WHISPER_STUB)});
        container->overrideWithValue(whisperBridgeProvider, std::make_shared<WhisperBridge>(library, [folder] { return folder; }));
        container->overrideWithValue(modelDownloadServiceProvider,
                                     std::make_shared<ModelDownloadService>(network, server.baseUrl(), [](WhisperModel) {
                                         return std::optional<ModelDigest>();
                                     }));
        page = std::make_unique<QmlPageView>(windowSize.width(), windowSize.height());
        app = std::make_unique<QuilloraApp>(*container, page->l10n());
        QSignalSpy loaded(app.get(), &QuilloraApp::loaded);
        app->start(nullptr);
        if (app->loading()) { ASSERT_TRUE(loaded.wait(5000)); }
        const QString error = page->show(QUrl(QStringLiteral("qrc:/app/quillora_app.qml")),
                                         {{"app", QVariant::fromValue<QObject*>(app.get())}});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    void stop() {
        // Reads the shown screens started end before the screens and services go.
        for (int i = 0; container && i < 5; ++i) {
            TaskWaiter::wait(db->getAllSettings());
            QTest::qWait(20);
        }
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
    std::optional<QString> row(const QString& key) { return TaskWaiter::wait(db->getSetting(key)); }

    TestDatabase database;  // the file; each start opens its own connection
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<SettingsService> settings;
    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    QTemporaryDir models;
    std::unique_ptr<ProviderContainer> container;
    QSize windowSize{900, 1000};
    std::unique_ptr<QmlPageView> page;
    std::unique_ptr<QuilloraApp> app;
    QStringList printed;
};

}  // namespace quillora::test
