// The first-run pages' state: moving between the pages, the Groq set-up, the demo card and
// the sample import, leaving, and what the diagnostics are told.
#include "features/onboarding/screens/onboarding_screen_controller.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QNetworkAccessManager>
#include "core/services/settings/settings_test_fixture.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/transcription/whisper/whisper_model_presence.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "fakes/fake_timer_scheduler.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics_sink.h"
#include "features/onboarding/services/demo_database_import.h"
#include "features/onboarding/services/onboarding_service.h"
#include "l10n/l10n_scope.h"
#include "servers/loopback_http_server.h"
#include "support/whisper_model_fixtures.h"

namespace quillora::test {

namespace {

// Four characters and 48 more make 52. The validator below accepts exactly this text, so a test
// steers the verdict by choosing whether to offer this key or another.
const QString kKey = QStringLiteral("gsk_") + QString(48, QLatin1Char('k'));

// Records what the real diagnostics object passes on. Warnings and async errors land in one list
// under "kind:subject" texts, so a single check that the list is empty covers both, and an
// equality check also proves nothing else was reported.
class CountingSink : public OnboardingDiagnosticsSink {
public:
    void addActionBreadcrumb(OnboardingAction action, int) override { breadcrumbs.append(onboardingActionName(action)); }
    void captureWarning(const QString& kind, const QString& subject, int, const QVariantMap&) override {
        warnings.append(kind + ":" + subject);
    }
    void captureAsyncError(OnboardingAsyncOperation operation, int, const QString&) override {
        warnings.append("async_error:" + onboardingAsyncOperationName(operation));
    }
    QStringList breadcrumbs;
    QStringList warnings;
};

// A complete store of the application's own schema holding one note, as bytes.
QByteArray demoDatabaseBytes(const QString& folder) {
    // The file stays in the given folder after the bytes are read; the caller's temporary
    // directory removes it.
    const QString path = QDir(folder).filePath(QStringLiteral("demo_source.db"));
    {
        // The inner scope closes and ends the store before its file is read. While it is open,
        // rows may still sit in a journal beside the main file, and the bytes read would then lack
        // the note.
        AppDatabase demo([path] { return path; });
        awaitTask(demo.run([](const SqlConnection& c) {
            c.execute(QStringLiteral("INSERT INTO notes (id, title) VALUES ('demo-1', 'Sample note')"));
        }));
        awaitTask(demo.close());
    }
    QFile file(path);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // must return one. If the open fails, the result is empty bytes and the test is already marked
    // as failed.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Runs a real controller over real settings and a real database from the base fixture. Keys,
// clipboard, waiting, the settings page and the exit are replaced by callbacks that read or count
// in the members below, and the demo comes from a loopback server.
class OnboardingScreenControllerTest : public SettingsTest {
protected:
    OnboardingScreenControllerTest() {
        EXPECT_TRUE(server.listen());
        controller = std::make_unique<OnboardingScreenController>(dependencies());
    }
    // Ends the controller first, while the service, diagnostics and settings it was given as plain
    // pointers are still alive.
    ~OnboardingScreenControllerTest() override { controller.reset(); }

    // Gives a fresh set on each call, so a test can build a second controller over the same stored
    // state, or change one entry before building. The callbacks capture the fixture and must not
    // outlive it.
    OnboardingScreenController::Dependencies dependencies() {
        OnboardingScreenController::Dependencies d;
        d.service = &service;
        d.diagnostics = &diagnostics;
        d.settings = settings.get();
        d.l10n = &l10n;
        d.snackbars = &snackbars;
        // Notes each key before judging it, so the list tells how often a check ran as well as for
        // which text. The key is taken by value because a coroutine keeps its own copy of its
        // parameters.
        d.validateGroqKey = [this](QString key) -> QCoro::Task<GroqKeyVerdict> {
            validated << key;
            co_return key == kKey ? GroqKeyVerdict::accepted : GroqKeyVerdict::refused;
        };
        // Reads the member at the moment of the call, so a test may change the clipboard after the
        // controller exists. No value stands for an empty clipboard.
        d.readClipboard = [this] { return clipboard; };
        d.openUrl = [](const QUrl&) { return true; };
        // Pauses asked for through this end at once, so no test spends real time on them.
        d.wait = [](int) -> QCoro::Task<void> { co_return; };
        d.demoOffered = [this] { return DemoDatabaseImport::isOffered(service, *database); };
        // Builds a new import for each call, with the server's address read at that moment. The
        // folder path is copied into the inner callback, which therefore needs nothing from the
        // fixture later.
        d.demoImport = [this] {
            DemoDatabaseImport::Dependencies demo;
            demo.network = network.get();
            demo.database = database.get();
            demo.address = QUrl(server.baseUrl().toString() + "/quillora_demo.db");
            QString folder = downloads.path();
            demo.temporaryDirectory = [folder] { return folder; };
            return std::make_unique<DemoDatabaseImport>(demo);
        };
        // Returns at once, as if the user had opened the settings and closed them again without
        // changing anything.
        d.openSettings = [this]() -> QCoro::Task<void> {
            ++settingsOpened;
            co_return;
        };
        // Counts the request, since really leaving the application would end the test process.
        d.exitApplication = [this] { ++exits; };
        return d;
    }

    OnboardingService service{*settings, preferences};
    FakeTimerScheduler timers;
    CountingSink sink;
    // Keeps references to the sink and the timers, so both are declared above it and outlive it.
    OnboardingDiagnostics diagnostics{sink, timers};
    L10nScope l10n{QStringLiteral("en")};
    SnackbarQueue snackbars;
    LoopbackHttpServer server;
    std::unique_ptr<QNetworkAccessManager> network = std::make_unique<QNetworkAccessManager>();
    QTemporaryDir downloads;
    QStringList validated;
    std::optional<QString> clipboard;
    int settingsOpened = 0;
    int exits = 0;
    // Declared last, after everything whose address it receives.
    std::unique_ptr<OnboardingScreenController> controller;
};

}  // namespace

TEST_F(OnboardingScreenControllerTest, TheButtonsWalkThePagesAndASavedKeySkipsTheAiPage) {
    QSignalSpy pages(controller.get(), &OnboardingScreenController::pageChanged);
    controller->nextPage();
    EXPECT_EQ(controller->currentPage(), 1);
    controller->keyCapture().setKeyText(kKey);
    awaitTask(controller->keyCapture().saveKey());
    ASSERT_TRUE(controller->keyCapture().isSaved());
    // With a key saved, page 1 leads straight to page 3 and page 2 is passed over.
    controller->continueAfterSetup();
    EXPECT_EQ(controller->currentPage(), 3);
    controller->nextPage();  // the last page has no next one
    EXPECT_EQ(controller->currentPage(), 3);
    // Two changes, 0 to 1 and 1 to 3. The call on the last page must not signal a change that did
    // not happen.
    EXPECT_EQ(pages.count(), 2);

    // The whole Groq set-up is stored, the key sealed.
    EXPECT_EQ(awaitTask(settings->getGroqApiKey()), kKey);
    EXPECT_NE(rawRow("api_key_groq"), kKey);
    EXPECT_EQ(rawRow("llm_provider"), "groq");
    EXPECT_EQ(rawRow("llm_model"), "openai/gpt-oss-120b");
    EXPECT_EQ(rawRow("transcription_provider"), "groq");
    EXPECT_EQ(rawRow("groq_model"), "whisper-large-v3");
}

TEST_F(OnboardingScreenControllerTest, WithoutASavedKeyContinueGoesThroughTheAiPage) {
    // Arriving here looks at the clipboard, which is empty in this test, so no key gets saved and
    // the next step is page 2.
    controller->showPage(1);
    controller->continueAfterSetup();
    EXPECT_EQ(controller->currentPage(), 2);
}

// Checks the stored provider after "later": a choice that can run is kept, another is stored as
// "none". Each case starts from a reset provider, key and model file, as all share one database
// and one models folder.
TEST_F(OnboardingScreenControllerTest, LaterTurnsTranscriptionOffUnlessTheChosenEngineCanRun) {
    QTemporaryDir models;
    auto bridge = WhisperModelFixtures::bridgeOver(models.path());
    struct Case {
        const char* name;
        std::optional<TranscriptionProvider> chosen;  // none: a fresh installation's default
        bool modelPresent;
        QString groqKey;
        const char* expected;
    };
    const QList<Case> cases = {
        {"a fresh installation: local Whisper without its model", std::nullopt, false, "", "none"},
        {"Whisper with its model stays", TranscriptionProvider::whisperLocal, true, "", "whisperLocal"},
        {"Groq with its key stays", TranscriptionProvider::groq, false, "gsk-1", "groq"},
        {"Groq without its key", TranscriptionProvider::groq, false, "", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString modelPath = bridge->getPath(WhisperModel::base);
        // Takes away the file an earlier case may have written. Removing a missing file merely
        // returns false.
        QFile::remove(modelPath);
        if (c.modelPresent) {
            QFile file(modelPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // One byte above the minimum size. The filling is no real model, yet it is enough for
            // the presence check used here.
            file.write(QByteArray(WhisperModels::kMinimumFileBytes + 1, 'm'));
        }
        // The row must go before the settings are read again; otherwise the provider of the
        // previous case would be loaded and the first case's default would not be tested in any
        // later order.
        awaitTask(database->deleteSetting(QStringLiteral("transcription_provider")));
        awaitTask(settings->initWithDatabase(*database));
        if (c.chosen) awaitTask(settings->setTranscriptionProvider(*c.chosen));
        // Also run with an empty text, which replaces the "gsk-1" of the case before. Without that
        // the last case would still find a key and keep Groq.
        awaitTask(settings->setGroqApiKey(c.groqKey));
        auto d = dependencies();
        WhisperBridge* b = bridge.get();
        // The check captures a plain pointer; the bridge lives outside the loop and so outlives
        // each controller built in it.
        d.localModelCheck = [b](QString model) { return WhisperModelPresence::check(*b, model); };
        OnboardingScreenController onboarding(std::move(d));
        onboarding.showPage(1);
        QSignalSpy pages(&onboarding, &OnboardingScreenController::pageChanged);
        awaitTask(onboarding.setUpLaterAsync());
        // The page moves from 1 to 2 in each case, whether the engine was kept or turned off.
        EXPECT_EQ(onboarding.currentPage(), 2);
        // The fallback text tells a missing row apart from a stored "none", which would otherwise
        // be easy to confuse in a failure message.
        EXPECT_EQ(rawRow("transcription_provider").value_or("<none>"), c.expected);
    }
}

TEST_F(OnboardingScreenControllerTest, ArrivingOnTheProviderPageTriesTheClipboardOnce) {
    clipboard = kKey;
    controller->showPage(1);
    // The key is checked and saved asynchronously after the page change, so the event loop has to
    // run until the saved state appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(controller->keyCapture().isSaved()); }));
    EXPECT_EQ(validated, QStringList{kKey});
    EXPECT_EQ(controller->keyCapture().keyText(), kKey);
}

TEST_F(OnboardingScreenControllerTest, ComingBackToTheAppOnTheProviderPageLooksAtTheClipboardAgain) {
    QStringList printed;
    // Collects the log so that the lifecycle lines can be compared and the key's text shown to be
    // absent from them.
    Logger::setPrinter([&printed](const QString& line) { printed << line; });
    controller->lifecycleChanged("resumed");  // on the welcome page: nothing to pick up
    controller->showPage(1);                  // the clipboard is still empty
    clipboard = kKey;                         // copied in the browser meanwhile
    controller->lifecycleChanged("paused");
    // Being paused must not read the clipboard, though the key is already there; only the next
    // "resumed" does.
    EXPECT_TRUE(validated.isEmpty());
    controller->lifecycleChanged("resumed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(controller->keyCapture().isSaved()); }));
    clipboard = QStringLiteral("gsk_") + QString(50, 'n');  // a key copied later is not tried
    controller->lifecycleChanged("resumed");
    // Gives an unwanted check time to show itself. Without this pause the comparison below could
    // pass before a second attempt had run.
    QTest::qWait(50);
    // The printer refers to a local list, so it is taken out before that list ends.
    Logger::resetPrinter();
    EXPECT_EQ(validated, QStringList{kKey});
    EXPECT_TRUE(printed.contains("[ONBOARD] lifecycle=resumed page=0 saved=false"));
    EXPECT_TRUE(printed.contains("[ONBOARD] lifecycle=resumed page=1 saved=true"));
    EXPECT_FALSE(printed.join('\n').contains(kKey));

    // Once the pages are left they no longer follow the application.
    awaitTask(controller->leave(true));
    printed.clear();
    Logger::setPrinter([&printed](const QString& line) { printed << line; });
    controller->lifecycleChanged("resumed");
    Logger::resetPrinter();
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(OnboardingScreenControllerTest, ClosingTheSettingsMovesOnWhateverWasSetThere) {
    controller->showPage(1);
    // Nothing is configured while the settings are open, and the page still advances: 1 to 2 here,
    // then 2 to 3 for the AI settings.
    awaitTask(controller->openSettingsAsync(OnboardingAction::openProviderSettings));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(controller->currentPage(), 2);
    awaitTask(controller->openSettingsAsync(OnboardingAction::openAiSettings));
    EXPECT_EQ(controller->currentPage(), 3);
}

TEST_F(OnboardingScreenControllerTest, LeavingHandsOverAtOnceAndStoresItsOwnFlag) {
    for (const bool completing : {true, false}) {
        // A controller can be left only once, so each round needs its own. The preferences are
        // shared between rounds and are cleared for the same reason.
        controller = std::make_unique<OnboardingScreenController>(dependencies());
        preferences->values.clear();
        QSignalSpy finished(controller.get(), &OnboardingScreenController::finished);
        awaitTask(controller->leave(completing));
        EXPECT_EQ(finished.count(), 1);
        const QString stored = completing ? OnboardingService::completedKey : OnboardingService::skippedKey;
        const QString other = completing ? OnboardingService::skippedKey : OnboardingService::completedKey;
        EXPECT_EQ(preferences->values.value(stored), QVariant("true"));
        EXPECT_FALSE(preferences->values.contains(other));
        // A second press on the way out stores nothing more.
        awaitTask(controller->leave(!completing));
        // The second call asks for the opposite flag, so a repeated store would be visible here as
        // that other key.
        EXPECT_FALSE(preferences->values.contains(other));
        EXPECT_EQ(finished.count(), 1);
    }
    // Lets ten seconds pass on the fake clock, so a time limit still pending from either departure
    // within that span would fire and leave a warning.
    timers.advance(10'000);
    EXPECT_TRUE(sink.warnings.isEmpty());
}

TEST_F(OnboardingScreenControllerTest, AFlagThatCannotBeStoredIsReportedAndTheUserGoesOn) {
    preferences->failWrites = true;
    QSignalSpy finished(controller.get(), &OnboardingScreenController::finished);
    // The failed write neither throws out of this call nor holds back the finished signal.
    awaitTask(controller->leave(true));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(sink.warnings, QStringList{"async_error:completePersistence"});
    EXPECT_EQ(awaitTask(service.checkOnboardingStatus()), OnboardingStatus::needsOnboarding)
        << "the pages come back on the next start";
}

TEST_F(OnboardingScreenControllerTest, PressesCountOnlyWhenShortAndMadeWithThePrimaryButton) {
    struct Case {
        const char* what;
        double releaseX;
        bool primaryOnly;
        bool cancelled;
        bool counts;
    };
    // The limit of 18 px is inclusive. For "19 px" the pointer goes from 100 to 119 and back to
    // 100: it ends at distance 0, but its farthest point was 19, so the press does not count.
    const QList<Case> cases{{"still", 0, true, false, true},
                            {"18 px", 18, true, false, true},
                            {"19 px", 19, true, false, false},
                            {"right button", 0, false, false, false},
                            {"cancelled", 0, true, true, false}};
    // Each press gets a new id, so no state of an earlier pointer can answer for the present one.
    int id = 0;
    for (const Case& c : cases) {
        sink.breadcrumbs.clear();
        ++id;
        controller->pointerDown("skip", id, 100, 100, c.primaryOnly);
        controller->pointerMove(id, 100 + c.releaseX, 100);
        controller->pointerMove(id, 100, 100);  // the farthest point counts, not the last
        // The release still follows a cancel, and must find no press left to count.
        if (c.cancelled) controller->pointerCancel(id);
        controller->pointerUp(id);
        EXPECT_EQ(sink.breadcrumbs, c.counts ? QStringList{"skip"} : QStringList{}) << c.what;
    }
}

TEST_F(OnboardingScreenControllerTest, TheDemoCardNeedsAnEmptyInstallation) {
    awaitTask(controller->start());
    EXPECT_TRUE(controller->showDemoCard());

    // A note of the user's own keeps the sample away, whatever is configured.
    awaitTask(database->run([](const SqlConnection& c) { c.execute(QStringLiteral("INSERT INTO notes (id) VALUES ('mine')")); }));
    controller = std::make_unique<OnboardingScreenController>(dependencies());
    awaitTask(controller->start());
    EXPECT_FALSE(controller->showDemoCard());

    // The note is removed again so that the API key alone explains the hidden card.
    awaitTask(database->run([](const SqlConnection& c) { c.execute(QStringLiteral("DELETE FROM notes")); }));
    awaitTask(settings->setOpenAIApiKey(QStringLiteral("sk-test-openai-key-0000000000")));
    controller = std::make_unique<OnboardingScreenController>(dependencies());
    awaitTask(controller->start());
    EXPECT_FALSE(controller->showDemoCard());
}

TEST_F(OnboardingScreenControllerTest, ARefusedDemoDownloadLeavesTheStoreAndTheCardAsTheyWere) {
    awaitTask(controller->start());
    struct Case {
        LoopbackHttpServer::Response response;
        QString message;
    };
    // The refusals go from shallow to deep. "SQLite format" has 13 bytes, fewer than the 16 of the
    // header; the next has 16 with a wrong last one; the final body has the full header and 4096
    // bytes of filling, so only a look beyond the header can refuse it. The zero byte is added
    // separately because a C string ends at it.
    const QList<Case> cases{
        {LoopbackHttpServer::Response::text(404, "missing"), "Download failed: 404"},
        {LoopbackHttpServer::Response::text(200, ""), "Invalid database format"},
        {LoopbackHttpServer::Response::text(200, "SQLite format"), "Invalid database format"},
        // Sixteen bytes whose last is not the zero byte.
        {LoopbackHttpServer::Response::text(200, QByteArray("SQLite format 3") + 'X' + QByteArray(200, '\0')),
         "Invalid database format"},
        // The right header over a file that is no database of this application.
        {LoopbackHttpServer::Response::text(200, QByteArray("SQLite format 3") + '\0' + QByteArray(4096, '\x7f')),
         "Invalid database format"},
    };
    QSignalSpy shown(&snackbars, &SnackbarQueue::shown);
    for (const Case& c : cases) {
        server.respondAlways(c.response);
        awaitTask(controller->importDemoAsync());
        // Fatal, because asking an empty list for its last entry is not allowed.
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().at(0).toString(), c.message);
        EXPECT_EQ(shown.last().at(1).toString(), "error");
        EXPECT_FALSE(controller->importingDemo());
        EXPECT_EQ(controller->demoDialog(), "");
    }
    // A cut connection is told by its cause inside the catalogue's frame, in the page's language.
    server.respondAlways(LoopbackHttpServer::Response::dropped());
    const struct {
        const char* language;
        const char* message;
    } languages[] = {{"en", "Error: The connection to the server failed"},
                     {"de", "Fehler: Die Verbindung zum Server ist fehlgeschlagen"}};
    for (const auto& c : languages) {
        // The same controller is used for both languages, so the text must be looked up when the
        // failure is told and not when the controller is built.
        l10n.setLocale(QString::fromLatin1(c.language));
        awaitTask(controller->importDemoAsync());
        EXPECT_EQ(shown.last().at(0).toString(), QString::fromUtf8(c.message)) << c.language;
        EXPECT_EQ(shown.last().at(1).toString(), "error");
        EXPECT_FALSE(controller->importingDemo());
    }
    l10n.setLocale(QStringLiteral("en"));

    // The live store still answers and nothing marked the pages as done.
    EXPECT_FALSE(preferences->values.contains(OnboardingService::completedKey));
    EXPECT_TRUE(awaitTask(DemoDatabaseImport::hasNoNotes(*database)));
    // A successful import leaves this copy behind, as the next test shows; a refused one must not.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("quillora_backup_before_import.db")));
}

TEST_F(OnboardingScreenControllerTest, TheDemoReplacesTheEmptyStoreKeepingACopyAndStartsOnce) {
    awaitTask(controller->start());
    const QByteArray demo = demoDatabaseBytes(downloads.path());
    LoopbackHttpServer::Response response = LoopbackHttpServer::Response::text(200, demo);
    // Keeps the first download running long enough for the second press and the clock's jump to
    // meet it.
    response.delayMs = 300;
    server.respondAlways(response);

    // The task runs at once up to its first suspension, which is why the progress state can be
    // checked before anything is awaited.
    auto first = controller->importDemoAsync();
    EXPECT_TRUE(controller->importingDemo());
    EXPECT_EQ(controller->demoDialog(), "progress");
    awaitTask(controller->importDemoAsync());  // a second press while it runs
    // Thirty seconds pass on the fake clock while the server really needs 300 ms. The time limit
    // is therefore reported as a warning, and the import still ends normally.
    timers.advance(30'000);                    // the download is slow: reported, not stopped
    awaitTask(std::move(first));

    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(sink.warnings, QStringList{"async_timeout:demoDownload"});
    EXPECT_EQ(controller->demoDialog(), "imported");
    EXPECT_EQ(preferences->values.value(OnboardingService::completedKey), QVariant("true"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("quillora_backup_before_import.db")));
    // Journal files of the old store must not remain beside the new one, since SQLite would take
    // them as belonging to the file of that name.
    EXPECT_FALSE(QFileInfo::exists(dbPath() + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(dbPath() + "-shm"));
    EXPECT_FALSE(QFileInfo::exists(QDir(downloads.path()).filePath(DemoDatabaseImport::downloadFileName())));

    controller->restartNow();
    EXPECT_EQ(exits, 1);
    // The next start opens the sample.
    AppDatabase next([path = dbPath()] { return path; });
    const auto title = awaitTask(next.run([](const SqlConnection& c) {
        return c.scalar(QStringLiteral("SELECT title FROM notes WHERE id = 'demo-1'"));
    }));
    // Fatal, because the value is read through the optional on the next line.
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(fromSql<QString>(*title), "Sample note");
    awaitTask(next.close());
}

}  // namespace quillora::test
