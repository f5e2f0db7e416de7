// The tray's menu, tooltips and the microphone warnings in the interface's language, and
// again in the new one when the language changes while the tray is up.
#include <gtest/gtest.h>

#include "desktop_test_rig.h"

namespace quillora::test {
namespace {

// Leaves the separators out, so the comparisons cover the entries' texts and their order but would
// not notice a separator that moved or went missing.
QStringList labels(const QList<TrayMenuItem>& menu) {
    QStringList out;
    for (const auto& item : menu)
        if (item.kind != TrayMenuItem::Kind::separator) out << item.label;
    return out;
}

// One row of expected texts per language, held against two starts of the service: one with a
// microphone (menu and readyTip) and one without (the notice and its tooltip).
struct LanguageCase {
    const char* language;
    QStringList menu;  // the entries without the separators, window shown
    const char* readyTip;
    const char* noMicrophoneNotice;  // "title|message"
    const char* noMicrophoneTip;
};

// The order matters: other tests take the English row as index 0 and the German one as index 1, so
// a new language belongs at the end.
const LanguageCase languageCases[] = {
    {"en",
     {"Hide Window", "Use Light Icons (for dark taskbar)", "Sound Notification", "Tag Audio Events (noise, laughter...)",
      "Copy to Clipboard", "Auto-Paste (Ctrl+V)", "Import Audio...", "Settings...", "Quit"},
     "Quillora - Ready",
     "No Microphone|No microphone detected. Please connect a microphone before recording.",
     "Quillora - No microphone detected"},
    {"de",
     {"Fenster ausblenden", "Helle Symbole (für dunkle Taskleiste)", "Tonbenachrichtigung",
      "Audio-Ereignisse markieren (Geräusche, Lachen...)", "In die Zwischenablage kopieren",
      "Automatisch einfügen (Strg+V)", "Audio importieren...", "Einstellungen...", "Beenden"},
     "Quillora - Bereit",
     "Kein Mikrofon|Kein Mikrofon erkannt. Bitte schließe vor der Aufnahme ein Mikrofon an.",
     "Quillora - Kein Mikrofon erkannt"},
    {"sk",
     {"Skryť okno", "Svetlé ikony (pre tmavý panel úloh)", "Zvukové upozornenie",
      "Označovať zvukové udalosti (hluk, smiech...)", "Kopírovať do schránky", "Automaticky vložiť (Ctrl+V)",
      "Importovať audio...", "Nastavenia...", "Ukončiť"},
     "Quillora - Pripravené",
     "Žiadny mikrofón|Nenašiel sa žiadny mikrofón. Pred nahrávaním pripojte mikrofón.",
     "Quillora - Nenašiel sa žiadny mikrofón"},
};

TEST(DesktopTexts, MenuTooltipAndMicrophoneNoticeInTheInterfacesLanguage) {
    for (const LanguageCase& c : languageCases) {
        SCOPED_TRACE(c.language);
        {
            // The language is set before init(), because the menu and the tooltip are compared
            // straight after it with no refresh in between. The inner scope ends this rig before
            // the second one is built.
            DesktopRig rig;
            rig.language = QString::fromLatin1(c.language);
            rig.init();
            EXPECT_EQ(labels(rig.tray.menu), c.menu);
            EXPECT_EQ(rig.tray.toolTip, QString::fromUtf8(c.readyTip));
        }
        DesktopRig rig;
        rig.language = QString::fromLatin1(c.language);
        rig.recorder.inputDevice = false;
        rig.init();
        // Comparing the whole list also proves that the warning was raised exactly once.
        EXPECT_EQ(rig.notifications, QStringList{QString::fromUtf8(c.noMicrophoneNotice)});
        EXPECT_EQ(rig.tray.toolTip, QString::fromUtf8(c.noMicrophoneTip));
    }
}

TEST(DesktopTexts, WithoutACatalogueTheTraySpeaksEnglish) {
    DesktopRig rig;
    // No language is set on the rig before this, which is the case under test; the expected menu
    // is the English row.
    rig.init();
    EXPECT_EQ(labels(rig.tray.menu), languageCases[0].menu);
}

TEST(DesktopTexts, ALanguageChangeRebuildsTheMenuAndTheStatesTooltip) {
    DesktopRig rig;
    rig.language = QStringLiteral("en");
    rig.init();
    // A recording is under way, so the refresh has to work out the tooltip from the current state;
    // falling back to the ready text would fail below.
    rig.startDictation();
    ASSERT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Recording..."));
    rig.language = QStringLiteral("de");
    rig.service->refreshTexts();
    EXPECT_EQ(labels(rig.tray.menu), languageCases[1].menu);
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Aufnahme läuft..."));
    // The German entry does what the English one did.
    ASSERT_TRUE(rig.tray.click(QStringLiteral("Fenster ausblenden")));
    EXPECT_FALSE(rig.window.visible);
    // Hiding the window turns the same entry into its opposite, and that label must come out in
    // the new language too.
    ASSERT_TRUE(rig.tray.item(QStringLiteral("Fenster anzeigen")));
}

TEST(DesktopTexts, MutedMicrophoneWarningsInGerman) {
    {
        SCOPED_TRACE("a silent dictation");
        DesktopRig rig;
        rig.language = QStringLiteral("de");
        rig.init();
        rig.startDictation();
        // Set after the start and before the release, because the peak is judged when the
        // dictation stops. 0.003 counts as silence here.
        rig.recorder.peak = 0.003;
        rig.runner.capsUp();
        EXPECT_EQ(rig.errors, QStringList{QStringLiteral("Mikrofon stummgeschaltet?|In der Aufnahme wurde kein Ton "
                                                         "erkannt. Prüfe, ob dein Mikrofon stummgeschaltet ist.")});
        EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Kein Ton erkannt"));
        // The warning's tooltip is temporary: once this time has passed, the text of the ready
        // state returns.
        rig.timers.advance(DesktopService::warningTooltipMs);
        EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Bereit"));
    }
    SCOPED_TRACE("silence from the start");
    DesktopRig rig;
    rig.language = QStringLiteral("de");
    // The amplitude is what the early check reads while recording, unlike the peak used above, and
    // this path ends in a notification with a shorter message instead of an error.
    rig.recorder.amplitude = 0.001;
    rig.init();
    rig.startDictation();
    // The key stays down throughout. The first reading comes after the early delay and the others
    // follow one gap apart, so this span covers all the readings needed to call the microphone
    // muted.
    rig.timers.advance(DesktopService::earlySilenceDelayMs + 3 * DesktopService::levelReadingGapMs);
    rig.timers.advance(DesktopService::capsLockRecheckMs);
    EXPECT_EQ(rig.notifications, QStringList{QStringLiteral("Mikrofon stummgeschaltet?|Kein Ton erkannt. Prüfe, ob "
                                                            "dein Mikrofon stummgeschaltet ist.")});
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Mikrofon stummgeschaltet?"));
}

TEST(DesktopTexts, CopiedTooltipInGerman) {
    DesktopRig rig;
    rig.language = QStringLiteral("de");
    rig.transcripts.insert(QStringLiteral("note-1"), QStringLiteral("diktiert"));
    rig.init();
    rig.startDictation();
    rig.runner.capsUp();
    rig.service->onTranscriptionStatus(QStringLiteral("note-1"), QueueJobOutcome::completed);
    // Runs the waiting coroutines without moving the clock, so the tooltip is seen before its
    // display time can run out.
    FakeTimerScheduler::settle();
    EXPECT_EQ(rig.clipboard, QStringList{QStringLiteral("diktiert")});
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - In die Zwischenablage kopiert"));
}

}  // namespace
}  // namespace quillora::test
