// The root view's state: language choice, the first-run gate, and the resume and pause
// reactions over a container with a private database.
#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/app_lifecycle_observer.h"
#include "app/quillora_app.h"
#include "app/summary_catch_up.h"
#include "core/database/app_database.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/sync/sync_scheduler.h"
#include "core/services/desktop/tray_hint_strings.h"
#include "core/services/settings/preferences_store.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/logger.h"
#include "fakes/in_memory_preferences_store.h"
#include "l10n/l10n_scope.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Keeps the delays it is asked for and schedules nothing, so a test can compare them at once. With
// fail set it throws before recording, which leaves requests as it was.
class RecordingSync : public SyncScheduler {
public:
    QList<std::chrono::milliseconds> requests;
    bool fail = false;
    void requestSync(std::chrono::milliseconds delay) override {
        if (fail) throw std::runtime_error("sync engine gone");
        requests << delay;
    }
};

class QuilloraAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([this](const QString& line) { printed << line; });
        TaskWaiter::wait(settings->initWithDatabase(database.db()));
        // The database belongs to the fixture, while the provider wants a shared_ptr. The empty
        // deleter keeps the container from deleting a member it does not own.
        container.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(&database.db(), [](AppDatabase*) {}));
        container.overrideWithValue(settingsServiceProvider, settings);
        container.overrideWithValue(preferencesStoreProvider,
                                    std::static_pointer_cast<PreferencesStore>(std::make_shared<InMemoryPreferencesStore>()));
        container.overrideWithValue(syncServiceProvider, std::static_pointer_cast<SyncScheduler>(sync));
    }
    void TearDown() override {
        // Work started without waiting (catch-up, clean-up pass) finishes before its services go.
        for (int i = 0; i < 3; ++i) {
            // Each round waits for a statement to pass through the database, then lets the code
            // waiting on earlier results run. That code may issue another statement, which is why
            // one round is not enough.
            TaskWaiter::wait(database.db().getAllSettings());
            QCoreApplication::processEvents();
        }
        if (app) { EXPECT_FALSE(app->summaryCatchUp().isRunning()); }
        // The app was built over the container, so it goes first. The printer is reset last
        // because it writes into this fixture and is still needed while the others shut down.
        app.reset();
        container.dispose();
        Logger::resetPrinter();
    }
    QuilloraApp& start(OnboardingDecision decision = {QStringLiteral("OnboardingStatus.fullyConfigured"), false}) {
        app = std::make_unique<QuilloraApp>(container, l10n, [decision]() -> QCoro::Task<OnboardingDecision> {
            co_return decision;
        });
        // The spy has to exist before start(), which may finish loading before it returns. Waiting
        // is right only while loading() still holds: wait() looks for a new signal, so it would
        // time out if loaded had already fired.
        QSignalSpy loaded(app.get(), &QuilloraApp::loaded);
        app->start(nullptr);
        if (app->loading()) { EXPECT_TRUE(loaded.wait(3000)); }
        return *app;
    }

    // Members are destroyed in reverse order, so the database, declared first, outlives the
    // settings, the container and the app that use it.
    TestDatabase database;
    std::shared_ptr<SettingsService> settings = std::make_shared<SettingsService>();
    std::shared_ptr<RecordingSync> sync = std::make_shared<RecordingSync>();
    ProviderContainer container;
    L10nScope l10n{QStringLiteral("en")};
    std::unique_ptr<QuilloraApp> app;
    QStringList printed;
};

TEST(QuilloraAppLocale, TheFirstSupportedSystemLanguageWins) {
    // The user's order decides, not the order of the supported list: pt-BR before de-DE gives pt,
    // the reverse gives de. Region and script are dropped (de-AT to de, zh-Hant-TW to zh), and a
    // list with no supported language, or an empty one, falls back to en.
    const QList<std::pair<QStringList, QString>> cases{
        {{"pt-BR", "de-DE"}, "pt"}, {{"de-AT", "pt-BR"}, "de"}, {{"ko-KR", "ar"}, "en"}, {{}, "en"}, {{"zh-Hant-TW"}, "zh"}};
    for (const auto& [preferred, expected] : cases)
        EXPECT_EQ(QuilloraApp::resolveDeviceLocale(preferred), expected) << preferred.join(',').toStdString();
    EXPECT_EQ(QuilloraApp::supportedLanguages().size(), 14);
}

TEST(QuilloraAppLocale, TheLocaleListResolutionPrintsWhatItMatched) {
    QStringList printed;
    Logger::setPrinter([&printed](const QString& line) { printed << line; });
    EXPECT_EQ(QuilloraApp::resolveLocaleList({"pt-BR", "de-DE"}), QStringLiteral("pt"));
    EXPECT_EQ(QuilloraApp::resolveLocaleList({"ko-KR"}), QStringLiteral("en"));
    Logger::resetPrinter();
    // Each call prints two lines, the lists it compared and then the outcome, so indexes 0 and 1
    // belong to the first call and 2 and 3 to the second.
    ASSERT_EQ(printed.size(), 4);
    EXPECT_TRUE(printed[0].startsWith(QStringLiteral("[L10N] device=[pt-BR, de-DE] supported=[cs, de, en,")));
    EXPECT_EQ(printed[1], QStringLiteral("[L10N] matched pt for device pt-BR"));
    EXPECT_EQ(printed[3], QStringLiteral("[L10N] no language match — defaulting to en"));
}

TEST_F(QuilloraAppTest, TheStoredLanguageWinsAndSetLocaleWithNothingReturnsToTheSystem) {
    // The language must be stored before start(), because the root picks it up while it loads.
    TaskWaiter::wait(settings->setAppLanguage(QStringLiteral("de")));
    QuilloraApp& root = start();
    EXPECT_FALSE(root.loading());
    EXPECT_EQ(root.localeName(), QStringLiteral("de"));
    EXPECT_EQ(l10n.localeName(), QStringLiteral("de"));
    ASSERT_TRUE(trayHintLocalizationProvider());
    EXPECT_EQ(trayHintLocalizationProvider()()->title, l10n.current().trayHintTitle());
    // setLocale is static, yet the root that is already running has to follow it.
    QuilloraApp::setLocale(QStringLiteral("sk"));
    EXPECT_EQ(root.localeName(), QStringLiteral("sk"));
    QuilloraApp::setLocale(std::nullopt);
    // The expected name is worked out from this machine's own locales, so the test holds whatever
    // language the system runs in.
    EXPECT_EQ(root.localeName(), QuilloraApp::resolveDeviceLocale(L10nScope::systemLocales()));
    EXPECT_TRUE(printed.contains(QStringLiteral("[ONBOARD] status=OnboardingStatus.fullyConfigured needsOnboarding=false")));
}

TEST_F(QuilloraAppTest, TheFirstRunPagesComeFirstUntilTheyAreDone) {
    QuilloraApp& root = start({QStringLiteral("OnboardingStatus.needsOnboarding"), true});
    EXPECT_TRUE(root.showOnboarding());
    root.onOnboardingComplete();
    EXPECT_FALSE(root.showOnboarding());
    EXPECT_TRUE(printed.contains(QStringLiteral("[ONBOARD] status=OnboardingStatus.needsOnboarding needsOnboarding=true")));
}

TEST_F(QuilloraAppTest, WithoutACheckTheOnboardingServiceDecides) {
    app = std::make_unique<QuilloraApp>(container, l10n);
    QSignalSpy loaded(app.get(), &QuilloraApp::loaded);
    app->start(nullptr);
    // loaded may already have fired inside start(), so the count is looked at first and wait() is
    // only the fallback.
    ASSERT_TRUE(loaded.count() == 1 || loaded.wait(3000));
    // A fresh store has nothing to transcribe with.
    EXPECT_TRUE(app->showOnboarding());
}

TEST_F(QuilloraAppTest, ResumeCleansUpCatchesUpAndAsksForASyncAfterTwoSeconds) {
    QuilloraApp& root = start();
    // The observer starts active, and active again fires nothing. Focus has to be lost first for
    // the next call to count as one resume.
    root.lifecycle().setApplicationState(Qt::ApplicationInactive);
    root.lifecycle().setApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(printed.count(QStringLiteral("[APP] Resumed - spúšťam cleanup služby")), 1);
    EXPECT_EQ(sync->requests, QList<std::chrono::milliseconds>{std::chrono::milliseconds(2000)});
    EXPECT_TRUE(container.exists(trashCleanupServiceProvider));

    // A throwing scheduler must not escape onResumed(): the error ends up in the log. The reaction
    // is called directly here, so no further focus change is needed.
    sync->fail = true;
    root.onResumed();
    EXPECT_TRUE(printed.contains(QStringLiteral("[APP] sync requestSync failed: sync engine gone")));
}

TEST_F(QuilloraAppTest, PauseCheckpointsTheWriteAheadLog) {
    QuilloraApp& root = start();
    for (int i = 0; i < 20; ++i) TaskWaiter::wait(settings->setBoolSetting(QStringLiteral("k%1").arg(i), true));
    const QString wal = database.path() + QStringLiteral("-wal");
    // The writes have to leave something in the log file. Without this check the size of 0
    // expected at the end could be true from the start and prove nothing.
    ASSERT_GT(QFileInfo(wal).size(), 0);
    root.lifecycle().setWindowVisible(false);
    EXPECT_TRUE(printed.contains(QStringLiteral("[APP] paused - checkpoint WAL")));
    // The checkpoint runs on the database's worker; the next statement queues behind it.
    TaskWaiter::wait(database.db().getAllSettings());
    // The file itself has to shrink to 0 bytes. In SQLite a truncating checkpoint does that, while
    // a passive one copies the pages over and leaves the file at its length.
    EXPECT_EQ(QFileInfo(wal).size(), 0);
}

}  // namespace
