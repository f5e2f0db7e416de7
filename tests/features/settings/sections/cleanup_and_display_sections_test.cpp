// The clean-up, reminder, language and export rows: what they show for a stored value
// and what a change stores.
#include <QSignalSpy>
#include <QTest>

#include "features/settings/sections/cleanup_sections_controller.h"
#include "features/settings/sections/display_sections_controller.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "support/loaded_settings_fixture.h"

namespace quillora::test {

namespace {

// Drives two section controllers over one shared settings controller. A test either stores a value
// and reads the label, entries or index built from it, or calls a setter and waits for the stored
// row. Where a pick must be ignored there is no change to wait for, so the test pauses 20 ms and
// checks that the row kept its value. The helpers flatten entry maps into plain lists, and
// switches records what the display controller passes to its language callback.
class SectionsTest : public LoadedSettingsFixture {
protected:
    static QStringList labels(const QVariantList& entries) {
        QStringList out;
        for (const QVariant& e : entries) out << e.toMap().value("label").toString();
        return out;
    }
    static QList<int> values(const QVariantList& entries) {
        QList<int> out;
        for (const QVariant& e : entries) out << e.toMap().value("value").toInt();
        return out;
    }
    static QStringList selected(const QVariantList& entries) {
        QStringList out;
        for (const QVariant& e : entries)
            if (e.toMap().value("selected").toBool()) out << e.toMap().value("label").toString();
        return out;
    }

    L10nScope l10n{QStringLiteral("en")};
    CleanupSectionsController cleanup{controller, l10n};
    QStringList switches;
    DisplaySectionsController display{controller, l10n,
                                      [this](const std::optional<QString>& c) { switches << c.value_or("<system>"); }};
};

}  // namespace

TEST_F(SectionsTest, AudioHoursShowAsNeverHoursOrDays) {
    struct Case {
        int hours;
        QString label;
        QString subtitle;
        QStringList chip;
    };
    // The subtitle counts whole days, so 12 hours give 12 / 24 = 0 while the label keeps 12 hr. A
    // value that fits no preset leaves no chip selected. A chip may word its span differently from
    // the label: 48 hr against 2 days.
    const QList<Case> cases{
        {0, "Never", "Delete audio after transcription (after 0 days)", {"Never"}},
        {48, "2 days", "Delete audio after transcription (after 2 days)", {"48 hr"}},
        {24, "1 day", "Delete audio after transcription (after 1 day)", {"24 hr"}},
        {12, "12 hr", "Delete audio after transcription (after 0 days)", {}},
        {168, "7 days", "Delete audio after transcription (after 7 days)", {"7 days"}},
    };
    for (const Case& c : cases) {
        TaskWaiter::wait(controller.setAutoDeleteAudioHours(c.hours));
        EXPECT_EQ(cleanup.audioLabel(), c.label) << c.hours;
        EXPECT_EQ(cleanup.audioSubtitle(), c.subtitle) << c.hours;
        EXPECT_EQ(selected(cleanup.audioPresets()), c.chip) << c.hours;
    }
    EXPECT_EQ(labels(cleanup.audioPresets()), (QStringList{"Never", "24 hr", "48 hr", "3 days", "7 days"}));
    // Another language writes the spans in its own units.
    const L10n fr = lookupL10n("fr"), pl = lookupL10n("pl");
    // The escape is a narrow no-break space between number and unit; an ordinary space looks much
    // the same but would not compare equal.
    EXPECT_EQ(labels(CleanupSectionsController::audioPresetsFor(24, fr)),
              (QStringList{fr.never(), "24\u202fh", "48\u202fh", "3\u202fj", "7\u202fj"}));
    EXPECT_EQ(CleanupSectionsController::audioHoursText(72, pl), QString::fromUtf8("3 doby"));
}

TEST_F(SectionsTest, TheAudioSliderStoresOnlyWholeDays) {
    TaskWaiter::wait(controller.setAutoDeleteAudioHours(0));
    // Each position goes to the nearest multiple of 24: 11.9 gives 0, 12.1 gives 24, 40 gives 48,
    // 100 gives 96 and 170 gives 168. The calls follow one another without a wait, so the last one
    // has to win.
    for (double position : {3.0, 11.9, 12.1, 40.0, 100.0, 170.0}) cleanup.setAudioHours(position);
    waitForRow("auto_delete_audio_hours", "168");
    EXPECT_EQ(cleanup.audioHours(), 168);
    for (int stop : {0, 24, 48, 96, 168}) EXPECT_EQ(CleanupSectionsController::snap(stop, 24, 168), stop);
    // 35.9 / 24 is just under 1.5, so it rounds down to one day.
    EXPECT_EQ(CleanupSectionsController::snap(35.9, 24, 168), 24);
    EXPECT_EQ(CleanupSectionsController::snap(-5, 24, 168), 0);
}

TEST_F(SectionsTest, TheDropDownsOfferTheirEntriesAndTheStoredOddValue) {
    EXPECT_EQ(values(cleanup.trashEntries()), (QList<int>{0, 1, 6, 12, 24, 72, 168, 720}));
    EXPECT_EQ(labels(cleanup.trashEntries()).last(), "30 days");
    EXPECT_EQ(labels(cleanup.trashEntries()).at(1), "1 hour");
    EXPECT_EQ(values(cleanup.scratchpadEntries()), (QList<int>{0, 6, 12, 24, 48, 72}));
    EXPECT_EQ(labels(cleanup.scratchpadEntries()).first(), "Disabled");
    EXPECT_EQ(cleanup.trashIndex(), 4) << "24 hours by default";

    // 48 is not one of the fixed entries, so it is slotted in between 24 and 72 and gets index 5.
    // Without it the drop-down would have no entry for the stored value.
    TaskWaiter::wait(controller.setTrashRetentionHours(48));
    EXPECT_EQ(values(cleanup.trashEntries()), (QList<int>{0, 1, 6, 12, 24, 48, 72, 168, 720}));
    EXPECT_EQ(cleanup.trashIndex(), 5);
    EXPECT_EQ(labels(cleanup.trashEntries()).at(5), "2 days");

    cleanup.setScratchpadHours(72);
    waitForRow("scratchpad_auto_delete_hours", "72");
    // Scratchpad spans stay in hours, where the trash list words the same 72 as 3 days.
    EXPECT_EQ(cleanup.scratchpadValueText(), "72 hours");
    cleanup.setScratchpadHours(0);
    waitForRow("scratchpad_auto_delete_hours", "0");
    EXPECT_EQ(cleanup.scratchpadValueText(), "Disabled");
    cleanup.setTrashHours(-1);
    QTest::qWait(20);
    EXPECT_EQ(row("trash_retention_hours"), "48") << "a pick without a value is ignored";
}

// Counts take the language's plural form: one day is "1 Tag", never "1 Tage".
TEST_F(SectionsTest, TheStorageEntriesUseEachLanguagesPluralForms) {
    // The lists leave out the first entry, the one for zero. In Russian the last digit counts as
    // well: 24 and 72 take часа, but 48 takes часов. The Czech subtitle says 1 dni where the list
    // says 1 den, so the two cannot share one string.
    const struct {
        const char* language;
        QStringList trash;
        QStringList scratchpad;
        QString oneDaySubtitle;
    } cases[] = {
        {"en", {"1 hour", "6 hours", "12 hours", "1 day", "3 days", "7 days", "30 days"},
         {"6 hours", "12 hours", "24 hours", "48 hours", "72 hours"}, "Delete audio after transcription (after 1 day)"},
        {"de", {"1 Stunde", "6 Stunden", "12 Stunden", "1 Tag", "3 Tage", "7 Tage", "30 Tage"},
         {"6 Stunden", "12 Stunden", "24 Stunden", "48 Stunden", "72 Stunden"},
         "Audio nach der Transkription löschen (nach 1 Tag)"},
        {"cs", {"1 hodina", "6 hodin", "12 hodin", "1 den", "3 dny", "7 dní", "30 dní"},
         {"6 hodin", "12 hodin", "24 hodin", "48 hodin", "72 hodin"}, "Smazat zvuk po přepisu (po 1 dni)"},
        {"ru", {"1 час", "6 часов", "12 часов", "1 день", "3 дня", "7 дней", "30 дней"},
         {"6 часов", "12 часов", "24 часа", "48 часов", "72 часа"}, "Удалять аудио после транскрипции (через 1 день)"},
    };
    TaskWaiter::wait(controller.setAutoDeleteAudioHours(24));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The controllers are not rebuilt here, so their texts have to follow the scope's new
        // locale when they are asked for again.
        l10n.setLocale(QString::fromLatin1(c.language));
        EXPECT_EQ(labels(cleanup.trashEntries()).mid(1), c.trash);
        EXPECT_EQ(labels(cleanup.scratchpadEntries()).mid(1), c.scratchpad);
        EXPECT_EQ(cleanup.audioSubtitle(), QString::fromUtf8(c.oneDaySubtitle.toUtf8()));
    }
}

TEST_F(SectionsTest, TheReminderTimeIsTwoDigitsAndSurvivesSwitchingOff) {
    cleanup.setReminderTime(7, 5);
    // Waits for the minute and then reads the hour directly, so the hour has to be stored no later
    // than the minute. The rows hold plain numbers; only the shown text is padded to 07:05.
    waitForRow("task_reminder_minute", "5");
    EXPECT_EQ(cleanup.reminderTimeText(), "07:05");
    EXPECT_EQ(row("task_reminder_hour"), "7");
    cleanup.setRemindersEnabled(false);
    waitForRow("task_reminders_enabled", "false");
    EXPECT_FALSE(cleanup.remindersEnabled());
    EXPECT_EQ(row("task_reminder_hour"), "7") << "the stored time stays";
    cleanup.setReminderTime(24, 0);
    QTest::qWait(20);
    EXPECT_EQ(row("task_reminder_hour"), "7") << "no such time";
}

TEST_F(SectionsTest, TheMinuteSlidersStepByFiveAndNameZero) {
    EXPECT_EQ(cleanup.autoTranscribeLimitLabel(), "15 min");
    // 1.4 is nearer to 0 than to 5, and a stored 0 means no limit, not a limit of no minutes. In
    // the same way 23 goes up to 25 below.
    cleanup.setAutoTranscribeMaxMinutes(1.4);
    waitForRow("auto_transcribe_max_minutes", "0");
    EXPECT_EQ(cleanup.autoTranscribeLimitLabel(), "No limit");
    cleanup.setProtectMinutes(0);
    waitForRow("auto_delete_protect_minutes", "0");
    EXPECT_EQ(cleanup.protectLabel(), "No protection");
    cleanup.setProtectMinutes(23.0);
    waitForRow("auto_delete_protect_minutes", "25");
    EXPECT_EQ(cleanup.protectLabel(), "25 min");
}

TEST_F(SectionsTest, TheLanguageRowAndItsPicker) {
    EXPECT_EQ(display.languageFlag(), "🌐");
    EXPECT_EQ(display.languageName(), "System default");
    const QVariantList languages = display.languages();
    ASSERT_EQ(languages.size(), 15);
    EXPECT_TRUE(languages.first().toMap().value("current").toBool());
    EXPECT_EQ(languages.at(4).toMap().value("name"), "Deutsch");
    EXPECT_EQ(languages.at(10).toMap().value("code"), "hu");

    display.chooseLanguage("de");
    waitForRow("app_language", "de");
    EXPECT_EQ(switches, QStringList{"de"}) << "applied at once";
    EXPECT_EQ(display.languageName(), "Deutsch");
    display.chooseLanguage("de");
    EXPECT_EQ(switches, QStringList{"de"}) << "the current entry again does nothing";
    EXPECT_FALSE(controller.hasUnsavedChanges());

    // The system entry reaches the callback as an empty optional, which the fixture records under
    // a word of its own, and the stored language goes away.
    display.chooseLanguage("");
    waitForRow("app_language", "<none>");
    EXPECT_EQ(switches, (QStringList{"de", "<system>"}));
}

TEST_F(SectionsTest, AStoredUnknownLanguageShowsAsTheSystemEntryAndCanBeCleared) {
    // Written past the controller, which sees the value only after loadSettings().
    putRawRow("app_language", "xx");
    TaskWaiter::wait(controller.loadSettings());
    EXPECT_EQ(display.languageName(), "System default");
    // The system entry is already shown, but xx is still stored. Skipping this pick as the current
    // one, as happens with a repeated de in the test above, would leave the unknown code in place.
    display.chooseLanguage("");
    waitForRow("app_language", "<none>");
    EXPECT_EQ(switches, QStringList{"<system>"});
}

TEST_F(SectionsTest, ExportContentTypeOffersTranscriptAndSummary) {
    // These are the shown labels; the stored value is a separate key such as summary.
    EXPECT_EQ(labels(display.exportContentTypes()), (QStringList{"Transcript", "AI Summary"}));
    display.chooseExportContentType("summary");
    waitForRow("export_content_type", "summary");
    EXPECT_EQ(display.exportContentType(), "summary");
    display.chooseExportContentType("");
    QTest::qWait(20);
    EXPECT_EQ(row("export_content_type"), "summary");
}

}  // namespace quillora::test
