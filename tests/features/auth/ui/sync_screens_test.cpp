// The account and sync screens over the real services and the loopback backend: sign in
// with a code, set sync up with a passphrase, run a sync, list and release this device;
// with pictures of every step in English and Czech.
#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

#include "app/navigation/navigator.h"
#include "app/navigation/route_table.h"
#include "app/providers/app_providers.h"
#include "core/services/cloud/cloud_auth_session.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/security/device_crypto_service.h"
#include "core/theme/app_theme.h"
#include "core/services/settings/settings_service.h"
#include "core/services/sync/sync_crypto.h"
#include "core/services/sync/sync_master_key_service.h"
#include "core/widgets/shared_widgets.h"
#include "features/settings/widgets/model_rejected_listener_controller.h"
#include "fakes/in_memory_preferences_store.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "servers/loopback_backend_server.h"
#include "support/item_finder.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

const QString kAlice = QStringLiteral("alice@example.org");

// The application's look: the Material style, dark, as its window sets it.
const bool kMaterialStyle = [] {
    qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Dark");
    qputenv("QT_QUICK_CONTROLS_MATERIAL_ACCENT", AppTheme::primary().name().toLatin1());
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

class SyncScreensTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        SharedWidgets::registerQmlTypes();
        if (backendConfigured()) {
            QString error;
            ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        }
        ASSERT_TRUE(server.listen());
        settings = std::make_shared<SettingsService>([]() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
            co_return DeviceCryptoService::fromSecret("sync screens test");
        });
        awaitTask(settings->initWithDatabase(t.db()));
        // A user with a language-model key: the home screen asks no start-up question.
        awaitTask(settings->setAnthropicApiKey(QStringLiteral("sk-ant-sync-screens-test-key")));
        awaitTask(t.db().initSystemProjects());
        auto endpoints = std::make_shared<ServiceEndpoints>();
        // A build without a backend keeps the placeholders it was made with.
        endpoints->backend = backendConfigured()
                                 ? BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey}
                                 : BackendConfig{QUrl(QStringLiteral("https://your-project.invalid")),
                                                 QStringLiteral("your-anon-key")};
        container.overrideWithValue(serviceEndpointsProvider, endpoints);
        container.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(&t.db(), [](AppDatabase*) {}));
        container.overrideWithValue(settingsServiceProvider, settings);
        container.overrideWithValue(preferencesStoreProvider, std::static_pointer_cast<PreferencesStore>(preferences));
        TaskWaiter::wait(container.read(cloudAuthServiceProvider).initialize());

        l10n.setLocale(QString::fromLatin1(GetParam()));
        l10n.attachTo(view.engine());
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(720, 760);
        navigator = std::make_unique<Navigator>(container, RouteTable::standard());
        view.setInitialProperties({{"navigator", QVariant::fromValue<QObject*>(navigator.get())},
                                   {"rejections", QVariant::fromValue<QObject*>(&rejections)}});
        view.setSource(QUrl(QStringLiteral("qrc:/app/home_chain.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready)
            << (view.errors().isEmpty() ? "" : view.errors().first().toString().toStdString());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override {
        navigator.reset();
        // The pages' own objects go with a deferred delete and still use the services.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        container.dispose();
    }
    virtual bool backendConfigured() const { return true; }

    QQuickItem* find(const QString& name) {
        // Pages first (the stack keeps the ones below), then the popups of the window.
        QQuickItem* found = findItem(navigator->currentPage(), name);
        return found ? found : findItem(view.contentItem(), name);
    }
    // The control of that name, visible, within a few seconds; null otherwise.
    QQuickItem* waitFor(const QString& name) {
        QQuickItem* found = nullptr;
        (void)QTest::qWaitFor([&] {
            found = find(name);
            return found && found->isVisible() && found->width() > 0;
        }, 8000);
        return found && found->isVisible() ? found : nullptr;
    }
    void click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        // An item that has just been shown still stands where the layout left it while hidden
        // (for the code step: under "Use a different e-mail"), until the window lays it out.
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&view));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    }
    void type(const QString& field, const QString& text) {
        QQuickItem* input = waitFor(field);
        ASSERT_NE(input, nullptr) << field.toStdString();
        click(input);
        input->forceActiveFocus();
        for (const QChar c : text) QTest::keyClick(&view, c.toLatin1());
    }
    // Waits until the popup of that name has finished opening, so its buttons stand still.
    bool opened(const QString& popup) {
        return QTest::qWaitFor([&] {
            QObject* found = view.rootObject()->findChild<QObject*>(popup);
            return found && found->property("opened").toBool();
        }, 8000);
    }
    // Waits until the popup of that name has gone, so its modal shade no longer takes the clicks.
    bool closed(const QString& popup) {
        return QTest::qWaitFor([&] {
            QObject* found = view.rootObject()->findChild<QObject*>(popup);
            return !found || !found->property("visible").toBool();
        }, 8000);
    }
    // A control inside the popup of that name (closed popups keep theirs in the overlay too).
    QQuickItem* inPopup(const QString& popup, const QString& name) {
        QObject* found = view.rootObject()->findChild<QObject*>(popup);
        QQuickItem* content = found ? found->property("contentItem").value<QQuickItem*>() : nullptr;
        return content ? findItem(content->parentItem(), name) : nullptr;
    }
    // Whether the snackbar shows that text within a while (an earlier message goes first).
    bool snackbarShows(const QString& text) {
        return QTest::qWaitFor([&] {
            QQuickItem* shown = findItem(view.contentItem(), QStringLiteral("snackbarText"));
            return shown && shown->isVisible() && shown->property("text").toString() == text;
        }, 15000);
    }
    SyncMasterKeyService& keys() {
        return dynamic_cast<SyncMasterKeyService&>(container.read(syncMasterKeyServiceProvider));
    }
    void clear(const QString& field) {
        QQuickItem* input = find(field);
        ASSERT_NE(input, nullptr) << field.toStdString() << " is gone; the section shows "
                                  << findItem(navigator->currentPage(), "syncSection")->property("visible").toBool();
        input->setProperty("text", QString());
    }
    // A picture of what the window shows now, checked for missing glyphs and clipped texts.
    void picture(const QString& name) {
        QTest::qWait(300);  // transitions and popups settle
        const QString file = QStringLiteral("sync_%1_%2").arg(name, QString::fromLatin1(GetParam()));
        EXPECT_TRUE(saveScreenshot(view, file)) << file.toStdString();
        EXPECT_EQ(ScreenTextAudit::missingGlyphs(view.contentItem()), QStringList()) << file.toStdString();
        EXPECT_EQ(ScreenTextAudit::clippedTexts(view.contentItem()), QStringList()) << file.toStdString();
    }
    QString textOf(const QString& name) {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    L10n texts() const { return lookupL10n(QString::fromLatin1(GetParam())); }

    LoopbackBackendServer server;
    TestDatabase t;
    std::shared_ptr<SettingsService> settings;
    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
    ProviderContainer container;
    L10nScope l10n;
    QQuickView view;
    ModelRejectedListenerController rejections;
    std::unique_ptr<Navigator> navigator;
};

TEST_P(SyncScreensTest, TheSettingsScreenShowsTheSectionInItsSyncGroup) {
    ASSERT_TRUE(navigator->push("settings", {}));
    click(waitFor("settingsGroup_sync_header"));
    ASSERT_NE(waitFor("syncSignInTile"), nullptr);
    ASSERT_NE(waitFor("syncAccountTile"), nullptr);
    picture("settings_group");
}

TEST_P(SyncScreensTest, SignInSetUpSyncAndReleaseThisDevice) {
    ASSERT_TRUE(navigator->push("syncSettings", {}));
    click(waitFor("syncSignInTile"));
    ASSERT_NE(waitFor("loginEmailField"), nullptr);
    picture("login_email");

    type("loginEmailField", "  " + kAlice);
    click(waitFor("loginSendButton"));
    ASSERT_NE(waitFor("loginCodeField"), nullptr);
    const std::optional<QString> code = server.signIn().lastCode(kAlice);
    ASSERT_TRUE(code);
    EXPECT_EQ(textOf("loginIntro"), texts().loginCodeSentTo(kAlice));
    type("loginCodeField", "12ab3");  // letters never get in
    ASSERT_FALSE(find("loginEmailField")->isVisible()) << "the code step gave way to the e-mail step";
    EXPECT_EQ(textOf("loginCodeField"), "123");
    click(waitFor("loginVerifyButton"));
    EXPECT_EQ(textOf("loginError"), texts().loginEnterCodeError());
    picture("login_code");
    clear("loginCodeField");
    type("loginCodeField", *code);
    click(waitFor("loginVerifyButton"));

    // Back on the section, signed in without a key anywhere.
    ASSERT_NE(waitFor("syncSetupTile"), nullptr);
    picture("setup");
    click(find("syncSetupTile"));
    ASSERT_TRUE(opened("syncPassphraseDialog"));
    type("syncPassphraseField", "eleven char");

    type("syncConfirmPassphraseField", "eleven char");
    click(waitFor("syncPassphraseSubmit"));
    EXPECT_EQ(textOf("syncPassphraseError"), texts().syncPassphraseTooShort());
    // Filled and masked, each field still says what it is, above it; both are as wide.
    for (const auto& [label, field, text] :
         {std::tuple{"syncPassphraseLabel", "syncPassphraseField", texts().syncPassphraseLabel()},
          std::tuple{"syncConfirmPassphraseLabel", "syncConfirmPassphraseField", texts().syncConfirmPassphraseLabel()}}) {
        SCOPED_TRACE(label);
        QQuickItem* caption = find(label);
        ASSERT_TRUE(caption);
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->property("text").toString(), text);
        EXPECT_LT(caption->mapToScene(QPointF(0, caption->height())).y(), find(field)->mapToScene(QPointF(0, 0)).y() + 1);
    }
    EXPECT_EQ(find("syncPassphraseField")->width(), find("syncConfirmPassphraseField")->width());
    picture("setup_dialog");
    clear("syncPassphraseField");
    clear("syncConfirmPassphraseField");
    type("syncPassphraseField", "twelve chars");
    type("syncConfirmPassphraseField", "twelve chars");
    click(waitFor("syncPassphraseSubmit"));
    ASSERT_NE(waitFor("syncNowTile"), nullptr);
    EXPECT_EQ(server.rowsOf(container.read(cloudAuthServiceProvider).currentUser()->id, "encrypted_master_keys").size(), 1);

    QQuickItem* syncTile = find("syncNowTile");
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncTile->isEnabled(); }, 8000));
    click(syncTile);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return syncTile->isEnabled() && syncTile->property("subtitle").toString().startsWith(
                                            texts().syncReportSyncedAgo(texts().syncRelativeJustNow()));
    }, 8000)) << syncTile->property("subtitle").toString().toStdString();
    picture("ready");

    // A row that does not open here (sealed under another key): the run succeeds, and the
    // section warns with the count under the tile.
    const QString user = container.read(cloudAuthServiceProvider).currentUser()->id;
    server.putRaw("sync_notes", QJsonObject{{"id", "sealed-elsewhere"},
                                            {"user_id", user},
                                            {"ciphertext", SyncCrypto::encryptJsonToBase64(QByteArray(32, 'x'), {{"title", "x"}})},
                                            {"created_at", "2026-03-01T10:00:00Z"},
                                            {"updated_at", "2026-03-01T10:00:00Z"}});
    click(syncTile);
    QQuickItem* warning = waitFor("syncWarningText");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->property("text").toString(), texts().syncReportNotApplied(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncTile->isEnabled(); }, 8000));
    EXPECT_TRUE(syncTile->property("subtitle").toString().startsWith(texts().syncReportSyncedAgo(texts().syncRelativeJustNow())))
        << syncTile->property("subtitle").toString().toStdString();
    picture("ready_warning");

    // A failing run: the tile's line says why in the screen's language, not the server's words.
    server.setInterceptor([](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        if (r.path().endsWith("/sync_projects")) return LoopbackHttpServer::Response::json(500, R"({"message":"disk full"})");
        return std::nullopt;
    });
    click(syncTile);
    const QString failedLine = texts().syncReportFailed(texts().syncFailureServerStatus(500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncTile->isEnabled() && syncTile->property("subtitle").toString() == failedLine; },
                                8000))
        << syncTile->property("subtitle").toString().toStdString();
    picture("ready_failed");
    server.setInterceptor({});

    click(waitFor("syncActiveDevicesTile"));
    ASSERT_NE(waitFor("thisDeviceBadge"), nullptr);
    picture("devices");
    click(waitFor("deactivateButton"));
    ASSERT_TRUE(opened("deactivateConfirm"));
    picture("devices_confirm");
    click(inPopup("deactivateConfirm", "confirmDialogConfirm"));
    ASSERT_NE(waitFor("activeDevicesEmpty"), nullptr);
    picture("devices_empty");
    EXPECT_EQ(TaskWaiter::wait(keys().loadFromKeychain()), std::nullopt);

    navigator->back();
    ASSERT_NE(waitFor("syncUnlockTile"), nullptr);
    picture("unlock");

    // A wrong passphrase leaves the device locked; the right one claims it again.
    click(find("syncUnlockTile"));
    ASSERT_TRUE(opened("syncPassphraseDialog"));
    EXPECT_FALSE(find("syncConfirmPassphraseField")->isVisible()) << "unlocking asks for the passphrase once";
    type("syncPassphraseField", "twelve charz");
    EXPECT_TRUE(find("syncPassphraseLabel")->isVisible());
    EXPECT_FALSE(find("syncConfirmPassphraseLabel")->isVisible());
    picture("unlock_dialog");
    click(waitFor("syncPassphraseSubmit"));
    EXPECT_TRUE(snackbarShows(texts().syncWrongPassphrase()));
    ASSERT_NE(waitFor("syncUnlockTile"), nullptr);
    ASSERT_TRUE(closed("syncPassphraseDialog"));
    click(find("syncUnlockTile"));
    ASSERT_TRUE(opened("syncPassphraseDialog"));
    type("syncPassphraseField", "twelve chars");
    click(waitFor("syncPassphraseSubmit"));
    ASSERT_NE(waitFor("syncNowTile"), nullptr);
    EXPECT_TRUE(snackbarShows(texts().syncDeviceUnlockedMessage()));
    EXPECT_NE(TaskWaiter::wait(keys().loadFromKeychain()), std::nullopt);
    EXPECT_EQ(TaskWaiter::wait(keys().listDeviceSlots()).size(), 1);

    // Signing out from the account tile forgets the key and brings the sign-in step back.
    click(waitFor("syncAccountTile"));
    ASSERT_TRUE(opened("syncSignOutConfirm"));
    picture("sign_out_confirm");
    click(inPopup("syncSignOutConfirm", "confirmDialogConfirm"));
    ASSERT_NE(waitFor("syncSignInTile"), nullptr);
    EXPECT_EQ(container.read(cloudAuthServiceProvider).currentUser(), std::nullopt);
    EXPECT_EQ(awaitTask(settings->getSyncMasterKey()), std::nullopt);
    picture("signed_out");
}

INSTANTIATE_TEST_SUITE_P(Languages, SyncScreensTest, ::testing::Values("en", "cs"));

class UnconfiguredLoginTest : public SyncScreensTest {
protected:
    bool backendConfigured() const override { return false; }
};

TEST_P(UnconfiguredLoginTest, TheBannerSaysSoAndNothingCanBeSent) {
    ASSERT_TRUE(navigator->push("login", {}));
    QQuickItem* banner = waitFor("loginNotConfiguredBanner");
    ASSERT_NE(banner, nullptr);
    const QList<QQuickItem*> parts = banner->childItems();
    ASSERT_FALSE(parts.isEmpty());
    EXPECT_EQ(parts.first()->property("text").toString(), texts().loginCloudNotConfigured());
    EXPECT_FALSE(waitFor("loginEmailField")->isEnabled());
    QQuickItem* send = waitFor("loginSendButton");
    EXPECT_FALSE(send->isEnabled());
    click(send);
    type("loginEmailField", kAlice);
    QTest::qWait(200);
    EXPECT_EQ(textOf("loginEmailField"), "") << "a disabled field took the address";
    EXPECT_TRUE(server.requests().isEmpty()) << "an unconfigured build sent a request";
    picture("login_unconfigured");
}

INSTANTIATE_TEST_SUITE_P(Languages, UnconfiguredLoginTest, ::testing::Values("en", "cs"));

}  // namespace
}  // namespace quillora::test
