/*
 * Checks the desktop service's tray menu, window handling, tray hint and tray state through a rig
 * of fakes, then the real window wrapper over a QWindow. A test prepares settings and flags on the
 * rig first, since init() reads them, and then clicks menu entries, closes the window or plays key
 * events. Results are read from the fakes: menu, icon, stored rows, notifications and runner
 * calls. Where the work may finish later, settle() or an event loop wait comes before the checks.
 */
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "core/services/desktop/qt_desktop_window.h"
#include "core/services/desktop/tray_hint_strings.h"
#include "desktop_test_rig.h"

namespace quillora::test {
namespace {

// Separators become "-", so one list comparison covers the labels, their order and their grouping.
QStringList labels(const QList<TrayMenuItem>& menu) {
    QStringList out;
    for (const auto& item : menu) out << (item.kind == TrayMenuItem::Kind::separator ? QStringLiteral("-") : item.label);
    return out;
}

// One character per check box in menu order, x for on and a dot for off; other entries are
// skipped. "...xx" therefore means that the last two of five switches are on.
QString ticks(const FakeTrayIcon& tray) {
    QString out;
    for (const auto& item : tray.menu)
        if (item.kind == TrayMenuItem::Kind::checkBox) out += item.checked ? QLatin1Char('x') : QLatin1Char('.');
    return out;
}

TEST(TrayMenu, ItemsInOrderWithDefaultTicks) {
    DesktopRig rig;
    rig.init();
    EXPECT_EQ(labels(rig.tray.menu),
              (QStringList{"Hide Window", "-", "Use Light Icons (for dark taskbar)", "Sound Notification",
                           "Tag Audio Events (noise, laughter...)", "Copy to Clipboard", "Auto-Paste (Ctrl+V)", "-",
                           "Import Audio...", "Settings...", "-", "Quit"}));
    // Light icons, sound, audio events, copy, paste.
    EXPECT_EQ(ticks(rig.tray), QStringLiteral("...xx"));
    // Separators are the one kind that must be disabled, so this also proves that each real entry
    // can be clicked.
    for (const auto& item : rig.tray.menu) EXPECT_EQ(item.enabled(), item.kind != TrayMenuItem::Kind::separator);
    EXPECT_EQ(rig.tray.icon, QStringLiteral("/opt/quillora/data/assets/desktop/icon_ready.ico"));
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Ready"));
}

TEST(TrayMenu, SwitchesStoreTheirKeysAndTicks) {
    struct Case {
        QString label;
        QString key;
        QString ticksAfter;
    };
    // Each case starts from a new rig with the default "...xx", so ticksAfter differs from it in
    // one position: sound, the second switch, gives ".x.xx".
    const Case cases[] = {
        {"Use Light Icons (for dark taskbar)", "desktop_light_icons", "x..xx"},
        {"Sound Notification", "desktop_sound_notification", ".x.xx"},
        {"Tag Audio Events (noise, laughter...)", "desktop_tag_audio_events", "..xxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        DesktopRig rig;
        rig.init();
        ASSERT_TRUE(rig.tray.click(c.label));
        EXPECT_EQ(rig.settings.rows.value(c.key), QStringLiteral("true"));
        EXPECT_EQ(ticks(rig.tray), c.ticksAfter);
        ASSERT_TRUE(rig.tray.click(c.label));
        // Switching off stores an explicit "false" and does not remove the row.
        EXPECT_EQ(rig.settings.rows.value(c.key), QStringLiteral("false"));
        // Read after the switch is off again, so light icons must also have returned to the
        // default icon.
        EXPECT_EQ(rig.tray.icon, QStringLiteral("/opt/quillora/data/assets/desktop/icon_ready.ico"));
    }
}

TEST(TrayMenu, PasteNeverStaysOnWithoutCopy) {
    DesktopRig rig;
    rig.init();
    ASSERT_TRUE(rig.tray.click("Copy to Clipboard"));  // off: paste goes off too
    EXPECT_EQ(ticks(rig.tray), QStringLiteral("....."));
    EXPECT_EQ(rig.settings.rows.value("quick_notes_auto_copy"), "false");
    EXPECT_EQ(rig.settings.rows.value("desktop_auto_paste"), "false");
    ASSERT_TRUE(rig.tray.click("Auto-Paste (Ctrl+V)"));  // on: copy comes on too
    EXPECT_EQ(ticks(rig.tray), QStringLiteral("...xx"));
    EXPECT_EQ(rig.settings.rows.value("quick_notes_auto_copy"), "true");
    EXPECT_EQ(rig.settings.rows.value("desktop_auto_paste"), "true");
    // The order matters: paste goes off before copy, and copy comes on before paste. Starting from
    // both on, no step in between leaves paste on while copy is off.
    const QList<QPair<QString, bool>> expected = {{"desktop_auto_paste", false}, {"quick_notes_auto_copy", false},
                                                  {"quick_notes_auto_copy", true}, {"desktop_auto_paste", true}};
    EXPECT_EQ(rig.mirrored, expected);
}

// The settings screen answers a mirrored switch by having the tray read its switches back,
// which may end before the mirror call returns: the flip must hold on both keys.
TEST(TrayMenu, AReadBackDuringTheMirrorKeepsTheFlip) {
    DesktopRig rig;
    rig.init();
    // The task is not awaited. QCoro starts a task at once, so the reload runs inside this hook as
    // far as its first suspension.
    rig.afterMirror = [&rig] { rig.service->reloadSettings(); };
    ASSERT_TRUE(rig.tray.click("Copy to Clipboard"));
    EXPECT_EQ(ticks(rig.tray), QStringLiteral("....."));
    EXPECT_EQ(rig.settings.rows.value("quick_notes_auto_copy"), "false");
    EXPECT_EQ(rig.settings.rows.value("desktop_auto_paste"), "false");
    // Still two entries although the hook reloaded after them: reading the switches back must not
    // be mirrored again, or the two sides would keep answering each other.
    EXPECT_EQ(rig.mirrored, (QList<QPair<QString, bool>>{{"desktop_auto_paste", false}, {"quick_notes_auto_copy", false}}));
    ASSERT_TRUE(rig.tray.click("Auto-Paste (Ctrl+V)"));
    EXPECT_EQ(ticks(rig.tray), QStringLiteral("...xx"));
    EXPECT_EQ(rig.settings.rows.value("quick_notes_auto_copy"), "true");
    EXPECT_EQ(rig.settings.rows.value("desktop_auto_paste"), "true");
}

// A read of the switches that was under way when one was flipped found the old position.
TEST(TrayMenu, AReadThatOverlapsAFlipDoesNotPutTheOldPositionBack) {
    DesktopRig rig;
    rig.init();
    QTimer release;
    release.setSingleShot(true);
    // Reads begun while this pointer is set wait for the timer, which is not started yet, so the
    // reload stays suspended during the clicks.
    rig.settings.heldReads = &release;
    bool reloaded = false;
    // The service and the flag are parameters, not captures: the temporary lambda is destroyed at
    // the end of this statement, while parameters are kept in the coroutine's frame until it ends.
    auto reload = [](DesktopService* service, bool* done) -> QCoro::Task<void> {
        co_await service->reloadSettings();
        *done = true;
    }(rig.service.get(), &reloaded);
    ASSERT_TRUE(rig.tray.click("Sound Notification"));
    ASSERT_TRUE(rig.tray.click("Copy to Clipboard"));
    // Later reads no longer wait, but the suspended one still needs the timer to fire.
    rig.settings.heldReads = nullptr;
    // A zero timeout fires only once the event loop runs, which the wait below takes care of.
    release.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded; }, 5000));
    // From "...xx", sound on gives ".x.xx", and copy off takes paste with it, giving ".x...". The
    // late read must change none of the three.
    EXPECT_EQ(ticks(rig.tray), QStringLiteral(".x..."));
}

TEST(TrayMenu, StoredSettingsAreReadAtInit) {
    DesktopRig rig;
    // Paste has no row and so keeps its default of on, even beside a stored copy of "false": each
    // key is read by itself, and the pairing of the two belongs to the clicks.
    rig.settings.rows = {{"quick_notes_auto_copy", "false"}, {"desktop_sound_notification", "true"},
                         {"desktop_light_icons", "yes"}};  // only "true" switches it on
    rig.init();
    EXPECT_EQ(ticks(rig.tray), QStringLiteral(".x..x"));
}

// The window is shown by the start once the application has filled it, never here: shown
// at this point of the start it would come up empty.
TEST(MainWindow, ConfiguredCountedAsShownAndCloseOnlyHides) {
    DesktopRig rig;
    rig.init();
    EXPECT_EQ(rig.window.title, QStringLiteral("Quillora"));
    EXPECT_EQ(rig.window.size, QSize(900, 700));
    EXPECT_EQ(rig.window.minimumSize, QSize(600, 500));
    EXPECT_EQ(rig.window.shows, 0);
    EXPECT_TRUE(rig.service->isWindowVisible());
    EXPECT_EQ(rig.tray.menu.first().label, QStringLiteral("Hide Window"));
    // Stands in for the start showing the window, so that the close below has something to hide.
    rig.window.show();
    rig.window.close();
    FakeTimerScheduler::settle();
    EXPECT_FALSE(rig.window.visible);
    EXPECT_FALSE(rig.tray.destroyed);
    EXPECT_EQ(rig.tray.menu.first().label, QStringLiteral("Show Window"));
    // The exit code is still untouched, so closing did not end the program.
    EXPECT_EQ(rig.exitCode, -1);
}

TEST(MainWindow, TrayStartHidesWithoutTheHintAndShowWindowAsksTheRunner) {
    DesktopRig rig;
    rig.startInTray = true;
    rig.init();
    EXPECT_EQ(rig.window.shows, 0);
    EXPECT_FALSE(rig.service->isWindowVisible());
    EXPECT_TRUE(rig.notifications.isEmpty());
    EXPECT_EQ(rig.tray.menu.first().label, QStringLiteral("Show Window"));
    ASSERT_TRUE(rig.tray.click("Show Window"));
    EXPECT_EQ(rig.runner.count("showWindow"), 1);
    EXPECT_EQ(rig.tray.menu.first().label, QStringLiteral("Hide Window"));
    // Opening the settings asks the runner again although the window already counts as shown.
    ASSERT_TRUE(rig.tray.click("Settings..."));
    EXPECT_EQ(rig.runner.count("showWindow"), 2);
}

TEST(MainWindow, AWindowRaisedFromOutsideTurnsTheFirstEntryToHide) {
    DesktopRig rig;
    rig.startInTray = true;
    rig.init();
    EXPECT_EQ(rig.tray.menu.first().label, QStringLiteral("Show Window"));
    // Changed on the window itself, past the service, which can learn of it only through the
    // window's visibility report. Without that report the click below would ask to show a window
    // that is already visible.
    rig.window.setVisible(true);  // a second start of the program raised it
    EXPECT_TRUE(rig.service->isWindowVisible());
    EXPECT_EQ(rig.tray.menu.first().label, QStringLiteral("Hide Window"));
    rig.tray.primaryClick();
    EXPECT_FALSE(rig.window.visible) << "the click hides the window it now knows is shown";
    EXPECT_EQ(rig.tray.menu.first().label, QStringLiteral("Show Window"));
    EXPECT_EQ(rig.runner.count("showWindow"), 0);
}

// The window counts as shown after init() even though nothing called show(), so the first click
// hides and the second asks the runner to show.
TEST(MainWindow, PrimaryClickAlternates) {
    DesktopRig rig;
    rig.init();
    rig.tray.primaryClick();
    EXPECT_FALSE(rig.window.visible);
    rig.tray.primaryClick();
    FakeTimerScheduler::settle();
    EXPECT_EQ(rig.runner.count("showWindow"), 1);
    EXPECT_TRUE(rig.service->isWindowVisible());
}

TEST(TrayHint, ShownOnceAcrossRestarts) {
    // Outlives the first rig and carries its stored rows into the second, as the settings would
    // survive a restart.
    InMemoryDesktopSettings kept;
    {
        DesktopRig rig;
        rig.init();
        rig.window.close();
        FakeTimerScheduler::settle();
        // Shown again so that the second close is another real hide; the single notification then
        // proves that the hint is not repeated within one run.
        rig.service->showWindow();
        rig.window.close();
        FakeTimerScheduler::settle();
        ASSERT_EQ(rig.notifications.size(), 1);
        EXPECT_TRUE(rig.notifications.first().startsWith(QStringLiteral("Quillora is still running|The window is now hidden")));
        EXPECT_EQ(rig.settings.rows.value("tray_hint_shown"), "true");
        kept.rows = rig.settings.rows;
    }
    DesktopRig restarted;
    restarted.settings.rows = kept.rows;
    restarted.init();
    restarted.window.close();
    FakeTimerScheduler::settle();
    EXPECT_TRUE(restarted.notifications.isEmpty());
}

TEST(TrayHint, UsesLocalizedTextsAndRetriesAfterAFailure) {
    // The provider is shared by the whole process, not owned by the rig, and must be replaced
    // before the hint is built.
    trayHintLocalizationProvider() = [] { return std::optional<TrayHintStrings>({"Titel", "Text"}); };
    DesktopRig rig;
    rig.notificationsFail = true;
    rig.init();
    rig.service->hideWindow();
    FakeTimerScheduler::settle();
    // A hint that could not be delivered is not marked as shown, which is why the next hide tries
    // again.
    EXPECT_FALSE(rig.settings.rows.contains("tray_hint_shown"));
    rig.notificationsFail = false;
    rig.service->hideWindow();
    FakeTimerScheduler::settle();
    EXPECT_EQ(rig.notifications, QStringList{"Titel|Text"});
    // Takes the texts away again for tests that run later in this process. The checks above are
    // EXPECTs, which do not leave the test early, so a failure there still reaches this line.
    trayHintLocalizationProvider() = [] { return std::optional<TrayHintStrings>(); };
}

TEST(TrayState, IconsAndTooltipsFollowTheDictation) {
    DesktopRig rig;
    rig.init();
    rig.startDictation();
    EXPECT_EQ(rig.tray.icon, QStringLiteral("/opt/quillora/data/assets/desktop/icon_recording.ico"));
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Recording..."));
    // Releasing the key ends the recording and moves the service on to processing.
    rig.runner.capsUp();
    EXPECT_EQ(rig.tray.icon, QStringLiteral("/opt/quillora/data/assets/desktop/icon_processing.ico"));
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Processing..."));
}

TEST(TrayState, AMissingMicrophoneStaysInTheTooltipUntilARecordingStarts) {
    DesktopRig rig;
    rig.recorder.inputDevice = false;
    rig.init();
    const QString missing = QStringLiteral("Quillora - No microphone detected");
    EXPECT_EQ(rig.tray.toolTip, missing);
    rig.service->refreshTexts();  // the interface's language arrives after the start
    EXPECT_EQ(rig.tray.toolTip, missing);
    rig.recorder.inputDevice = true;  // plugged in later
    rig.startDictation();
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Recording..."));
    // Refreshed once while recording and once while processing: rebuilding the tooltip must not
    // bring back a warning that the recording has cleared.
    rig.service->refreshTexts();
    rig.runner.capsUp();
    rig.service->refreshTexts();
    EXPECT_NE(rig.tray.toolTip, missing);
}

// The real window: a close request stays a request, and the handler hides instead.
TEST(QtDesktopWindowTest, CloseRequestIsTurnedIntoTheHandler) {
    QWindow window;
    QtDesktopWindow desktop(&window);
    desktop.configure("Quillora", QSize(900, 700), QSize(600, 500));
    EXPECT_EQ(window.title(), QStringLiteral("Quillora"));
    EXPECT_EQ(window.minimumSize(), QSize(600, 500));
    EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
    desktop.show();
    // The count shows that the request arrived once and that hiding inside the handler did not
    // raise another close.
    int closes = 0;
    desktop.setCloseHandler([&] {
        ++closes;
        desktop.hide();
    });
    desktop.close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST(QtDesktopWindowTest, ShowsAndHidesFromOutsideReachTheVisibilityHandler) {
    QWindow window;
    QtDesktopWindow desktop(&window);
    QList<bool> seen;
    desktop.setVisibilityHandler([&](bool visible) { seen << visible; });
    // Called on the QWindow and not on the wrapper, so the handler must be fed by the window's own
    // visibility changes.
    window.show();
    window.hide();
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

}  // namespace
}  // namespace quillora::test
