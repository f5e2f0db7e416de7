// The tray menu and the settings screens show the same clipboard switches, whichever
// side changes them, in the application's own container.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/bootstrap/app_bootstrap.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/settings_providers.h"
#include "core/services/desktop/desktop_service.h"
#include "core/utils/logger.h"
#include "features/settings/controllers/settings_controller.h"
#include "support/database_settling.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// Checks that a clipboard switch flipped in the tray shows in the SettingsController's state and
// the other way round, with both read from one container after the start-up steps have run on a
// test database. A change reaches the other side in the background, so a test flips one side and
// polls the other with waitFor. The switches are linked: copying off turns pasting off, and
// pasting on turns copying on.
class TraySettingsMirrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        container.overrideWithValue(appDatabaseProvider,
                                    std::shared_ptr<AppDatabase>(&database.db(), [](AppDatabase*) {}));
        AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
        TaskWaiter::wait(bootstrap.run());
        SettingsController& settings = container.read(settingsProvider);
        // The spy is made only while the load is running: after it has finished, no signal would
        // come and the wait would fail after five seconds.
        if (settings.state().isLoading) {
            QSignalSpy loaded(&settings, &SettingsController::loadFinished);
            ASSERT_TRUE(loaded.wait(5000));
        }
    }
    void TearDown() override {
        // A flipped switch is shown at once but written, mirrored and read back by the
        // tray in the background: all of that ends before the services go.
        settleDatabase(database.db());
        container.dispose();
        Logger::resetPrinter();
    }
    TrayMenuItem trayItem(const QString& label) {
        // The menu is asked for anew and the item returned as a copy, so it shows the state at the
        // time of the call; polling has to call this again. An unknown label fails the test.
        for (const TrayMenuItem& item : container.read(desktopServiceProvider).trayMenu())
            if (item.label == label) return item;
        ADD_FAILURE() << "no tray item " << label.toStdString();
        return {};
    }
    bool waitFor(const std::function<bool()>& done) {
        // About three seconds at most. done() is asked once more after the loop, so a change
        // during the last wait still counts.
        for (int i = 0; i < 300 && !done(); ++i) QTest::qWait(10);
        return done();
    }

    TestDatabase database;
    ProviderContainer container;
};

}  // namespace

TEST_F(TraySettingsMirrorTest, ATraySwitchShowsOnTheSettingsScreen) {
    SettingsController& settings = container.read(settingsProvider);
    ASSERT_TRUE(settings.state().quickNotesAutoCopy);
    ASSERT_TRUE(settings.state().desktopAutoPaste);
    ASSERT_TRUE(trayItem("Copy to Clipboard").checked);

    trayItem("Copy to Clipboard").action();
    EXPECT_TRUE(waitFor([&] { return !settings.state().quickNotesAutoCopy; }));
    // Has no wait of its own: pasting must already be off when copying shows as off.
    EXPECT_FALSE(settings.state().desktopAutoPaste) << "copy off takes paste with it on both sides";
    EXPECT_FALSE(trayItem("Auto-Paste (Ctrl+V)").checked);
}

TEST_F(TraySettingsMirrorTest, ASettingsSwitchShowsInTheTray) {
    SettingsController& settings = container.read(settingsProvider);
    TaskWaiter::wait(settings.setQuickNotesAutoCopy(false));
    EXPECT_TRUE(waitFor([&] { return !trayItem("Copy to Clipboard").checked; }));
    EXPECT_FALSE(trayItem("Auto-Paste (Ctrl+V)").checked);
    // Starts with both switches off, so copying can only come back on through the link.
    TaskWaiter::wait(settings.setDesktopAutoPaste(true));
    EXPECT_TRUE(waitFor([&] { return trayItem("Auto-Paste (Ctrl+V)").checked; }));
    EXPECT_TRUE(trayItem("Copy to Clipboard").checked);
}

}  // namespace quillora::test
