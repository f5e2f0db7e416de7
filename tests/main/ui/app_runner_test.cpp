// Starts the application in a real window under the X server: the placeholder root view,
// and a forced start-up failure that must reach the crash log, the crash-report service
// and the start-up error screen.
#include "main/app_runner.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "app/bootstrap/app_bootstrap.h"
#include "core/services/diagnostics/crash_log_service.h"
#include "core/services/diagnostics/crash_report_client.h"
#include "core/services/diagnostics/error_hooks.h"
#include "core/database/app_database.h"
#include "app/providers/app_host.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/storage/platform_directories.h"
#include "core/testing/app_keys.h"
#include "core/theme/app_theme.h"
#include "core/utils/traced_error.h"
#include "app/bootstrap/app_arguments.h"
#include "core/services/settings/preferences_store.h"
#include "fakes/in_memory_preferences_store.h"
#include "features/onboarding/services/onboarding_service.h"
#include "servers/loopback_http_server.h"
#include "support/startup_lines.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

using namespace quillora;
using quillora::test::LoopbackHttpServer;
using quillora::test::TaskWaiter;
using quillora::test::TestDatabase;

namespace {

// The unreachable co_return makes this function a coroutine. The throw is then kept in the
// returned task and surfaces where the task is awaited; without co_return the function would throw
// at the call itself.
QCoro::Task<void> failingDatabaseStep() {
    throw TracedError(QStringLiteral("Database could not be opened: disk I/O error"));
    co_return;
}

// Samples every fourth pixel in both directions, so the result is a lower bound: a 900 by 700
// image gives 225 * 175 = 39375 samples. A null image gives 0, which fails the callers' minimum of
// 4 as a blank one does with 1.
int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
    return colours.size();
}

// Runs an AppRunner inside the test process against a temporary support folder, a test database
// and a loopback server that stands for the crash-report service. A test sets up its overrides
// first, then calls run(), then looks at the view, the log and the requests. The runner is
// declared after the objects it is given, and TearDown drops it explicitly while they still exist.
class AppRunnerUiTest : public ::testing::Test {
protected:
    // Qt Quick Controls takes its style when its QML is first loaded, so the style is set before
    // the first test of the suite makes a view.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        // Redirects the support folder before a runner exists; crashLog() reads from below this
        // same folder.
        PlatformDirectories::overrideApplicationSupport(root.filePath(QStringLiteral("support")));
        ASSERT_TRUE(server.listen());
        server.respondAlways(LoopbackHttpServer::Response::json(200, R"({"id":"1"})"));
        window.resize(900, 700);
        // Fixtures that watch the window come up leave it hidden here and must not wait for an
        // exposure that has not been asked for.
        if (!showWindowFirst) return;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override {
        // The home page's first reads may still be queued on the store's worker: they end
        // before the store and the services they resume into go.
        // Housekeeping starts after the first frame and may only now begin its passes.
        for (int i = 0; i < 5; ++i) {
            // Each round waits for one read of its own and then lets the event loop run for 20 ms,
            // so continuations that queue further reads are caught by the next round.
            TaskWaiter::wait(database.db().getAllSettings());
            QTest::qWait(20);
        }
        runner.reset();
        // Objects released with deleteLater() would otherwise wait for an event loop that may not
        // run again before the window and the database are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The runner chained handlers that point at this test's log and client.
        ErrorHooks::setToolkitErrorHandler(savedToolkit);
        ErrorHooks::setUncaughtErrorHandler(savedUncaught);
        PlatformDirectories::overrideApplicationSupport({});
    }

    // Makes the runner, starts it and returns once it has reported its end, whether the start
    // succeeded or failed. The container and the onboarding check are handed over here, so a test
    // must have set them beforehand. A fatal assertion in here ends only this function, not the
    // test that called it.
    void run(std::vector<BootstrapStep> steps, QStringList arguments = {}) {
        // The port is known only after listen() in SetUp, so the address is put together for each
        // run.
        const QString dsn = QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:%1/3").arg(server.port());
        AppRunner::Config config{dsn, std::move(steps)};
        config.container = &container;
        config.onboarding = onboarding;
        runner = std::make_unique<AppRunner>(&window, std::move(arguments), std::move(config), log, reports);
        // The spy is attached before main() because the signal may come during that call. The
        // count covers that case: wait() would look for a further signal and run into its ten
        // seconds.
        QSignalSpy finished(runner.get(), &AppRunner::finished);
        runner->main();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
        QTest::qWait(200);  // let the scene graph render the new view
    }
    // A missing or unreadable file gives an empty string, so checks that count entries see 0 and
    // checks for absent text pass.
    QString crashLog() const {
        QFile f(root.filePath(QStringLiteral("support/logs/crash_log.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // False: the window is left hidden, as the runner hands it over.
    bool showWindowFirst = true;
    // Both handlers are read while the fixture is constructed, before run() can make a runner that
    // replaces them.
    ErrorHooks::ToolkitErrorHandler savedToolkit = ErrorHooks::toolkitErrorHandler();
    ErrorHooks::UncaughtErrorHandler savedUncaught = ErrorHooks::uncaughtErrorHandler();
    QTemporaryDir root;
    LoopbackHttpServer server;
    QQuickWindow window;
    AppStorageDirectoryResolver resolver;
    CrashLogService log{resolver};
    CrashReportClient reports;
    TestDatabase database;
    ProviderContainer container;
    OnboardingCheck onboarding;
    std::unique_ptr<AppRunner> runner;
    // The initialiser is used for its side effects: the overrides are in place before SetUp and
    // the test body. It uses the container, the database and the window, so it must stay declared
    // after them. The shared pointer gets a deleter that does nothing, because the TestDatabase
    // member keeps ownership.
    bool containerReady = [this] {
        container.overrideWithValue(appDatabaseProvider,
                                    std::shared_ptr<AppDatabase>(&database.db(), [](AppDatabase*) {}));
        auto host = std::make_shared<AppHost>();
        host->window = &window;
        container.overrideWithValue(appHostProvider, host);
        return true;
    }();
};

TEST_F(AppRunnerUiTest, ShowsTheRootViewInTheThemesColours) {
    // Takes the place of the onboarding check for this test; run() copies it into the
    // configuration, so setting it later would have no effect.
    onboarding = []() -> QCoro::Task<OnboardingDecision> {
        co_return OnboardingDecision{QStringLiteral("OnboardingStatus.fullyConfigured"), false};
    };
    // A set-up installation (the provider picker already offered, a local model in place),
    // so that no start-up question dims the home screen whose colours are looked at.
    auto preferences = std::make_shared<quillora::test::InMemoryPreferencesStore>();
    preferences->setString(OnboardingService::providerPickerShownKey, QStringLiteral("true"));
    container.overrideWithValue(preferencesStoreProvider, std::static_pointer_cast<PreferencesStore>(preferences));
    TaskWaiter::wait(database.db().setSetting(QStringLiteral("transcription_provider"), QStringLiteral("whisperLocal")));
    TaskWaiter::wait(database.db().setSetting(QStringLiteral("whisper_local_model"), QStringLiteral("base")));
    // QFile does not create folders, so the support folder must exist before the model file can be
    // opened for writing.
    QDir().mkpath(root.filePath(QStringLiteral("support")));
    QFile model(root.filePath(QStringLiteral("support/ggml-base.bin")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(QByteArray(1'100'000, 'm'));
    model.close();
    run(AppBootstrap::standardSteps(container));
    ASSERT_FALSE(runner->failed());
    ASSERT_NE(runner->view(), nullptr);
    EXPECT_EQ(runner->view()->objectName(), AppKeys::appRoot());
    EXPECT_FALSE(crashLog().contains(QStringLiteral("error ---"))) << crashLog().toStdString();
    // A start without an error must not send a crash report; the failing start below expects
    // exactly one request.
    EXPECT_TRUE(server.requests().isEmpty());
    // The record button's ring is drawn in the accent colour.
    auto* badge = runner->view()->findChild<QQuickItem*>(QStringLiteral("recordButton"));
    ASSERT_NE(badge, nullptr) << "the home screen is not shown";
    // The home screen sits inside the listener for rejected models.
    auto* listener = runner->view()->findChild<QQuickItem*>(QStringLiteral("modelRejectedListener"));
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isAncestorOf(badge));
    auto* titleBar = runner->view()->findChild<QQuickItem*>(QStringLiteral("desktopTitleBar"));
    ASSERT_NE(titleBar, nullptr);
    // The recording panel carries the microphone hint.
    auto* coachMark = runner->view()->findChild<QQuickItem*>(QStringLiteral("homeRecordingCoachMark"));
    ASSERT_NE(coachMark, nullptr);
    auto* hint = coachMark->property("controller").value<QObject*>();
    ASSERT_NE(hint, nullptr) << "the home screen was made without its coach mark";
    EXPECT_EQ(hint->property("coachMarkId").toString(), QStringLiteral("microphone"));
    // The app lock reads its setting before the notes show; until then a loading mark stands in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return badge->isVisible(); }, 10000)) << "the home screen stays hidden";
    QTest::qWait(100);
    // A first start without any key offers the AI provider; the colours are those beneath.
    if (auto* picker = runner->view()->findChild<QObject*>(QStringLiteral("homeProviderPicker"))) {
        QTest::qWait(400);
        if (auto* sheet = picker->property("item").value<QObject*>()) QMetaObject::invokeMethod(sheet, "close");
        QTest::qWait(400);
    }

    const QImage shot = window.grabWindow();
    shot.save(QStringLiteral(QUILLORA_BIN_DIR "/../root_view.png"));
    const qreal scale = window.devicePixelRatio();
    // Maps a point in an item's own coordinates to the grabbed image, which is in device pixels.
    // At a ratio of 2, a scene point of (10, 1.5) reads pixel (20, 3); fractions are cut off.
    const auto pixelAt = [&](QQuickItem* item, QPointF local) {
        const QPointF p = item->mapToScene(local) * scale;
        return shot.pixelColor(int(p.x()), int(p.y())).rgb();
    };
    // The point lies 1.5 units below the middle of the top edge, on the ring and not on what the
    // button shows inside it.
    EXPECT_EQ(pixelAt(badge, {badge->width() / 2, 1.5}), AppTheme::primary().rgb());
    // Four units in from the bottom right corner, where the bare screen background is expected.
    EXPECT_EQ(pixelAt(runner->view(), {runner->view()->width() - 4, runner->view()->height() - 4}),
              AppTheme::screenBackground().rgb());
    EXPECT_EQ(pixelAt(titleBar, {titleBar->width() / 2, 2}), QColor(0x1A, 0x1A, 0x2E).rgb());
    // A lower bound of four tells a drawn screen from an empty window without fixing its exact
    // contents.
    EXPECT_GE(distinctColours(shot), 4);
}

TEST_F(AppRunnerUiTest, AFailedStartLogsReportsAndShowsTheErrorScreen) {
    auto steps = AppBootstrap::standardSteps(container);
    // The failing step is appended, so the standard steps stand before it in the list.
    steps.push_back({QStringLiteral("openDatabase"), BootstrapStep::Kind::core, failingDatabaseStep});
    run(std::move(steps));
    ASSERT_TRUE(runner->failed());

    const QString logText = crashLog();
    // Exact counts catch a failure that is logged twice as well as one that is not logged.
    EXPECT_EQ(logText.count(QStringLiteral("=== app start (pid=")), 1);
    EXPECT_EQ(logText.count(QStringLiteral(" --- bootstrap error ---\nDatabase could not be opened: disk I/O error\n")), 1)
        << logText.toStdString();

    // Fatal, because the next line takes the first request by index.
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject event = QJsonDocument::fromJson(server.requests()[0].body).object();
    // A missing level in the JSON yields an empty object or an undefined value here, so a
    // malformed report fails the comparison below instead of crashing the test.
    const QJsonObject exception = event.value("exception").toObject().value("values").toArray().at(0).toObject();
    EXPECT_EQ(exception.value("value").toString(), QStringLiteral("Database could not be opened: disk I/O error"));
    EXPECT_FALSE(event.contains("user"));

    QQuickItem* screen = runner->view();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), AppKeys::bootstrapErrorRoot());
    auto* text = screen->findChild<QQuickItem*>(AppKeys::bootstrapErrorText());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->property("text").toString().startsWith(
        QStringLiteral("ERROR:\nDatabase could not be opened: disk I/O error\n\nSTACK TRACE:\n#0 ")));

    const QImage shot = window.grabWindow();
    EXPECT_GE(distinctColours(shot), 4);
    shot.save(root.filePath(QStringLiteral("error_screen.png")));

    auto* button = screen->findChild<QQuickItem*>(AppKeys::bootstrapErrorCopyButton());
    ASSERT_NE(button, nullptr);
    // Emptied first, so that text found afterwards comes from the click and not from an earlier
    // copy.
    QGuiApplication::clipboard()->clear();
    // The click is sent to the window, so the button's centre is first mapped from item to scene
    // coordinates.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral(
        "Quillora Bootstrap Error:\nDatabase could not be opened: disk I/O error\n\nStack trace:\n#0 ")))
        << copied.toStdString();
    // section(separator, 1) gives everything after the first separator: "E\n\nStack trace:\n#0 f"
    // becomes "#0 f". The headings differ in case between clipboard and screen, so each side is
    // cut at its own, and the traces must then match in full.
    EXPECT_EQ(copied.section(QStringLiteral("\n\nStack trace:\n"), 1),
              text->property("text").toString().section(QStringLiteral("\n\nSTACK TRACE:\n"), 1));
}

// The window as the runner hands it over: hidden, to be shown by the application.
class AppRunnerWindowTest : public AppRunnerUiTest {
protected:
    // Set in the constructor because GoogleTest calls SetUp after construction, and SetUp is where
    // the flag is read.
    AppRunnerWindowTest() { showWindowFirst = false; }

    // Counts the window's Show events and notes whether a view was in it when it was first
    // shown (the Show event comes at once, the exposure from the X server later) and when it
    // was first exposed: its first frame is drawn then.
    struct WindowWatch : QObject {
        // As an event filter the watch sees events before the window handles them. Qt drops the
        // filter when this object is destroyed, which for a local in the test body is before
        // TearDown.
        explicit WindowWatch(QQuickWindow& window) : window_(window) { window.installEventFilter(this); }
        bool filled() const { return !window_.contentItem()->childItems().isEmpty(); }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched != &window_) return false;
            // The type is tested first, so other events do not raise the counter. The first Show
            // finds 0 and records the contents; a second one raises shows to 2 and leaves
            // filledWhenShown as it was.
            if (event->type() == QEvent::Show && shows++ == 0) filledWhenShown = filled();
            // Expose events also arrive when a window stops being exposed, hence the extra
            // question to the window; the flag limits the record to the first exposure.
            if (event->type() == QEvent::Expose && window_.isExposed() && !exposed) {
                exposed = true;
                filledWhenExposed = filled();
            }
            // Returning false passes the event on, so that watching does not change how the window
            // behaves.
            return false;
        }
        QQuickWindow& window_;
        int shows = 0;
        bool filledWhenShown = false;
        bool exposed = false;
        bool filledWhenExposed = false;
    };

    void TearDown() override {
        AppRunnerUiTest::TearDown();
        // The switch is static and outlives the fixture, so without this reset a test started with
        // --tray would leave it set for the next one.
        AppArguments::setStartInTray(false);
    }
};

TEST_F(AppRunnerWindowTest, TheWindowComesUpWithTheRootViewInItsFirstFrame) {
    // Attached before the run, or a Show event sent during start-up would be missed.
    WindowWatch watch(window);
    run(AppBootstrap::standardSteps(container));
    ASSERT_FALSE(runner->failed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.exposed; }, 5000)) << "the window was never shown";
    EXPECT_TRUE(watch.filledWhenShown) << "the window was shown before the root view was in it";
    EXPECT_TRUE(watch.filledWhenExposed);
    // One Show event in all: hiding the window and showing it again on the way would raise the
    // count to 2.
    EXPECT_EQ(watch.shows, 1);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(AppRunnerWindowTest, UnderTheTraySwitchTheWindowIsNeverShown) {
    WindowWatch watch(window);
    run(AppBootstrap::standardSteps(container), {QStringLiteral("--tray")});
    ASSERT_FALSE(runner->failed());
    ASSERT_NE(runner->view(), nullptr);
    QTest::qWait(500);  // past the housekeeping after the start
    // The counters also catch a window that was shown briefly and hidden again, which isVisible()
    // at the end would miss.
    EXPECT_EQ(watch.shows, 0);
    EXPECT_FALSE(watch.exposed);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(AppRunnerWindowTest, AFailedStartShowsItsErrorScreenEvenUnderTheTraySwitch) {
    WindowWatch watch(window);
    // The store fails first: no tray is ever set up to open the window from.
    run(std::vector<BootstrapStep>{{QStringLiteral("openDatabase"), BootstrapStep::Kind::core, failingDatabaseStep}},
        {QStringLiteral("--tray")});
    ASSERT_TRUE(runner->failed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.exposed; }, 5000)) << "the error screen was never shown";
    EXPECT_TRUE(watch.filledWhenShown);
    EXPECT_TRUE(watch.filledWhenExposed);
    // The view in the first frame must be the error screen; the filled checks above would accept
    // any item.
    EXPECT_EQ(runner->view()->objectName(), AppKeys::bootstrapErrorRoot());
}

// Starts the built program as a process of its own, with its folders redirected to temporary ones.
// The tests judge it from outside, by its standard error output, its crash log, its database file
// and its memory map. GoogleTest makes a new fixture for each test, so each begins with an empty
// home.
class ProgramTest : public ::testing::Test {
protected:
    // `whileRunning` gets the program's process id once it has started, before it is ended.
    QString runProgram(const QStringList& arguments, const QMap<QString, QString>& extraEnv = {},
                       const std::function<void(qint64)>& whileRunning = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());  // its own single instance
        // crashLog() and supportDir() look below this folder.
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        // The test run's own choice of platform plugin is not passed on to the program.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Applied last, so a test's values win over the defaults above.
        for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it) env.insert(it.key(), it.value());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUILLORA_BIN_DIR "/quillora"), arguments);
        // Not fatal, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(process.waitForStarted(10000));
        // The program runs until it is told to end; what it printed by then is enough.
        QString printed;
        // Either sign ends the wait: the line printed after a successful start, or an error entry
        // in the crash log after a failed one. Without the second, a failed start would use up the
        // whole waiting time.
        const auto started = [&] {
            return printed.contains(QStringLiteral("[BOOTSTRAP] Aplikácia inicializovaná")) ||
                   crashLog().contains(QStringLiteral("bootstrap error"));
        };
        // At most 100 rounds of up to 100 ms, so about ten seconds. If no sign appears, the run
        // goes on with what was printed, and the caller's checks decide.
        for (int i = 0; i < 100 && !started(); ++i) {
            process.waitForReadyRead(100);
            printed += QString::fromUtf8(process.readAllStandardError());
        }
        // Skipped when the program has already ended, since there is no process id to hand over
        // then.
        if (whileRunning && process.state() == QProcess::Running) whileRunning(process.processId());
        process.terminate();
        process.waitForFinished(5000);
        // Adds what was written between the last round and the end of the process.
        return printed + QString::fromUtf8(process.readAllStandardError());
    }
    QString crashLog() const {
        QFile f(data.filePath(QStringLiteral("com.quillora.app/logs/crash_log.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString supportDir() const { return data.filePath(QStringLiteral("com.quillora.app")); }
    // Lines of the program's output that begin with one of the prefixes, in order.
    static QStringList linesOf(const QString& printed, const QStringList& prefixes) {
        QStringList lines;
        // A line is added once for each prefix it matches, so overlapping prefixes would list it
        // twice; the two passed below do not overlap.
        for (const QString& line : printed.split(QLatin1Char('\n')))
            for (const QString& prefix : prefixes)
                if (line.startsWith(prefix)) lines << line;
        return lines;
    }
    QTemporaryDir runtime;
    QTemporaryDir data;
    QTemporaryDir home;
};

TEST_F(ProgramTest, AFreshHomeStartsInOrderAndLeavesTheSeedsInTheDatabase) {
    const QString printed = runProgram({});
    // Both lists are joined into one text, so a line that is missing, extra or out of order fails
    // the comparison.
    EXPECT_EQ(linesOf(printed, {"[BOOTSTRAP]", "[CLOUD_AUTH]"}).join('\n').toStdString(),
              quillora::test::expectedStartupLines()
                  .join('\n')
                  .toStdString());
    const QString file = supportDir() + QStringLiteral("/quillora.db");
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    // Opened after runProgram() has ended the program, so the counts are taken from what it left
    // on disk.
    AppDatabase db([file] { return file; });
    // Runs the query through the database's own task and waits for it. The scalar is dereferenced
    // without a check because COUNT(*) gives a row even when nothing matches.
    const auto count = [&db](const QString& sql) {
        return TaskWaiter::wait(db.run([sql](const SqlConnection& c) { return fromSql<qint64>(*c.scalar(sql, {})); }));
    };
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM projects WHERE is_system = 1")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM writing_styles WHERE id LIKE 'builtin-%'")), 29);
    // Closed before the temporary data folder that holds the file is removed.
    TaskWaiter::wait(db.close());
}

TEST_F(ProgramTest, AnUnopenableDatabaseShowsTheStartUpErrorScreen) {
    // A folder where the database file belongs.
    ASSERT_TRUE(QDir().mkpath(supportDir() + QStringLiteral("/quillora.db")));
    const QString printed = runProgram({});
    // Both lines belong to a start that got past the database, so neither may be printed here.
    EXPECT_FALSE(printed.contains(QStringLiteral("Aplikácia inicializovaná")));
    EXPECT_FALSE(printed.contains(QStringLiteral("Desktop service initialized")));
    const QString log = crashLog();
    EXPECT_EQ(log.count(QStringLiteral("--- bootstrap error ---\n")), 1) << log.toStdString();
}

TEST_F(ProgramTest, TraySwitchReachesTheApplication) {
    const QString printed = runProgram({QStringLiteral("--tray")});
    EXPECT_TRUE(printed.contains(QStringLiteral("[APP] startInTray=true"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("[BOOTSTRAP] Aplikácia inicializovaná"))) << printed.toStdString();
    EXPECT_EQ(crashLog().count(QStringLiteral("=== app start (pid=")), 1) << crashLog().toStdString();
}

TEST_F(ProgramTest, AStartThatRecordsNothingNeverMapsFfmpeg) {
    // Filled inside the callback, because the process's entry under /proc is gone once the program
    // has ended.
    QByteArray maps;
    runProgram({}, {}, [&maps](qint64 pid) {
        QTest::qWait(1500);  // past the first frame and the housekeeping after it
        QFile file(QStringLiteral("/proc/%1/maps").arg(pid));
        if (file.open(QIODevice::ReadOnly)) maps = file.readAll();
    });
    // Guards the checks below: if the map could not be read it is empty, and every library would
    // count as absent.
    ASSERT_TRUE(maps.contains("/libapp.so")) << "the program did not get as far as loading the application";
    for (const char* library : {"libavutil.so", "libswresample.so", "libavcodec.so", "libavformat.so"})
        EXPECT_FALSE(maps.contains(library)) << library << " is mapped at start";
}

TEST_F(ProgramTest, ForcedFailureWritesOneBootstrapEntry) {
    // The variable reaches just this child process; the environment of the test itself is not
    // changed.
    const QString printed = runProgram({}, {{QStringLiteral("QUILLORA_TEST_FAIL_BOOTSTRAP"), QStringLiteral("1")}});
    EXPECT_FALSE(printed.contains(QStringLiteral("startInTray=true")));
    const QString log = crashLog();
    // The message is matched together with its heading, so a bootstrap error from some other cause
    // does not satisfy the count.
    EXPECT_EQ(log.count(QStringLiteral("--- bootstrap error ---\nForced start-up failure\n")), 1) << log.toStdString();
}

}  // namespace
