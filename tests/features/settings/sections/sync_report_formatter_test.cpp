/*
 * Checks how a sync report becomes text: the age of the last run, the summary line, the wording of
 * each failure cause and the warning about changes that could not be applied. The formatter's
 * functions are static and take the language and the current time as arguments, so the tests need
 * no fixture, event loop or real clock. Most expectations sit in tables of input and exact text. A
 * report is often changed step by step within one test, so the order of those steps matters.
 */
#include <gtest/gtest.h>

#include "features/settings/sections/sync_report_formatter.h"
#include "l10n/l10n_delegate.h"

namespace quillora::test {
namespace {

// A fixed moment passed as the current time. Run times are derived from it by subtraction, which
// keeps the results independent of when the tests run.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0, 0));

// Ages are cut down to the whole unit and never rounded up, and the unit changes exactly at 60
// seconds, 60 minutes and 24 hours.
TEST(SyncReportFormatterTest, RelativeTimesTruncateToWholeUnits) {
    struct Case {
        qint64 secondsAgo;
        const char* expected;
    };
    // 59 * 60 + 59 is 3599 seconds, one short of an hour, and still gives 59 min. 73 hours are
    // three days and one hour, so 3 d. The negative entry is a run 30 seconds in the future, as
    // after a clock change, and reads "just now" instead of a negative age.
    const Case cases[] = {{-30, "just now"},        {0, "just now"},          {59, "just now"},
                          {60, "1 min ago"},        {59 * 60 + 59, "59 min ago"}, {3600, "1 h ago"},
                          {23 * 3600 + 59 * 60, "23 h ago"}, {24 * 3600, "1 d ago"},  {73 * 3600, "3 d ago"}};
    const L10n en = lookupL10n("en");
    for (const Case& c : cases)
        EXPECT_EQ(SyncReportFormatter::relativeTime(en, kNow.addSecs(-c.secondsAgo), kNow), c.expected) << c.secondsAgo;
    // Compared with the language's own text for 2, so this checks the division, 120 seconds to 2
    // minutes, and the choice of language without repeating the Czech words here.
    EXPECT_EQ(SyncReportFormatter::relativeTime(lookupL10n("cs"), kNow.addSecs(-120), kNow),
              lookupL10n("cs").syncRelativeMinutes(2));
}

// Parts with a zero count are left out, and the rest are joined by a middle dot with the age in
// front when a run time is given.
TEST(SyncReportFormatterTest, TheLineNamesOnlyWhatHappened) {
    const L10n en = lookupL10n("en");
    SyncReport report;
    report.pushed = 3;
    report.deletedRemote = 1;
    // 90 seconds are cut to 1 minute. One remote deletion takes the singular "delete".
    EXPECT_EQ(SyncReportFormatter::format(en, report, kNow.addSecs(-90), kNow),
              "synced 1 min ago \u00B7 3 pushed \u00B7 1 delete sent");
    // An empty report with no run time has no parts to join, so a sentence of its own takes their
    // place.
    EXPECT_EQ(SyncReportFormatter::format(en, SyncReport{}, std::nullopt, kNow), "Up to date.");
    SyncReport pulled;
    pulled.pulled = 2;
    pulled.deletedLocal = 5;
    EXPECT_EQ(SyncReportFormatter::format(en, pulled, std::nullopt, kNow), "2 pulled \u00B7 5 deleted here");
    report.fail({SyncFailure::Cause::network}, "backend unreachable");
    // The report still holds 3 pushed and 1 deleted, yet neither the counts nor the time appear: a
    // failure replaces the whole line.
    EXPECT_EQ(SyncReportFormatter::format(en, report, kNow, kNow), "Last sync failed: Network error. Check your connection.");
    // The cause words the line, not the English text kept for the logs.
    report.fail({SyncFailure::Cause::database}, "backend unreachable");
    EXPECT_EQ(SyncReportFormatter::format(en, report, kNow, kNow),
              "Last sync failed: The notes database could not be read or written.");
    // A failed report without a cause (stored by an older version) is still a failure.
    report.failure.reset();
    // Resetting the optional removes the cause alone. The report keeps its failed state, and the
    // text falls back to the unknown error.
    EXPECT_EQ(SyncReportFormatter::format(lookupL10n("de"), report, kNow, kNow),
              "Letzte Synchronisierung fehlgeschlagen: Unbekannter Fehler");
}

// Two languages are compared for each cause, so a cause whose text was left in English shows up in
// the German column.
TEST(SyncReportFormatterTest, EachCauseOfAFailureIsWordedInTheInterfaceLanguage) {
    using Cause = SyncFailure::Cause;
    struct Case {
        SyncFailure failure;
        const char* english;
        const char* german;
    };
    // A backend status is named in the text when there is one, as with 500 and 429. Without a
    // number the general server error is used, so no "HTTP 0" reaches the user.
    const Case cases[] = {
        {{Cause::notSignedIn}, "Not signed in", "Nicht angemeldet"},
        {{Cause::keyUnavailable},
         "Sync is locked: the sync key is not on this device. Unlock this device with your passphrase.",
         "Die Synchronisierung ist gesperrt: Der Sync-Schl\u00FCssel ist nicht auf diesem Ger\u00E4t. Entsperre dieses "
         "Ger\u00E4t mit deiner Passphrase."},
        {{Cause::deviceDeactivated}, "Sync is locked: this device was deactivated. Unlock this device with your passphrase.",
         "Die Synchronisierung ist gesperrt: Dieses Ger\u00E4t wurde deaktiviert. Entsperre dieses Ger\u00E4t mit deiner "
         "Passphrase."},
        {{Cause::backendNotConfigured}, "Cloud login is not configured in this build.",
         "Die Cloud-Anmeldung ist in diesem Build nicht eingerichtet."},
        {{Cause::network}, "Network error. Check your connection.", "Netzwerkfehler. \u00DCberpr\u00FCfe die Verbindung."},
        {{Cause::sessionRefused}, "The server did not accept this session. Sign in again.",
         "Der Server hat diese Sitzung nicht akzeptiert. Melde dich erneut an."},
        {{Cause::backendStatus, 500}, "The sync server answered with an error (HTTP 500).",
         "Der Sync-Server hat mit einem Fehler geantwortet (HTTP 500)."},
        {{Cause::backendStatus, 429}, "The sync server answered with an error (HTTP 429).",
         "Der Sync-Server hat mit einem Fehler geantwortet (HTTP 429)."},
        {{Cause::backendStatus}, "Server error. Try again later.", "Serverfehler. Versuche es sp\u00E4ter erneut."},
        {{Cause::backendAnswer}, "The server sent an unexpected answer.", "Der Server hat eine unerwartete Antwort gesendet."},
        {{Cause::database}, "The notes database could not be read or written.",
         "Die Notizdatenbank konnte nicht gelesen oder geschrieben werden."},
        {{Cause::other}, "Unknown error", "Unbekannter Fehler"},
    };
    const L10n en = lookupL10n("en");
    const L10n de = lookupL10n("de");
    for (const Case& c : cases) {
        // The failure texts do not say which row they came from, so the trace adds the cause's
        // name and its status, which tells the three backendStatus rows apart.
        SCOPED_TRACE(c.failure.name().toStdString() + " " + std::to_string(c.failure.status));
        EXPECT_EQ(SyncReportFormatter::failure(en, c.failure), QString::fromUtf8(c.english));
        EXPECT_EQ(SyncReportFormatter::failure(de, c.failure), QString::fromUtf8(c.german));
    }
}

// Changes that were not applied make a separate warning. Its wording has to follow the plural
// rules of each language, not just one and many.
TEST(SyncReportFormatterTest, RowsThatCouldNotBeAppliedAreAWarningCountedInEveryLanguage) {
    SyncReport report;
    report.pulled = 4;
    // Pulled changes alone give no warning, only a count in notApplied does.
    EXPECT_EQ(SyncReportFormatter::warning(lookupL10n("en"), report), "");
    struct Case {
        const char* locale;
        int count;
        const char* expected;
    };
    // Slovak has separate forms for 1, for 2 to 4 and for 5 and more, hence its three rows.
    // Russian goes by the last digits: 21 ends in 1 but not in 11, so it takes the singular form.
    const Case cases[] = {
        {"en", 1, "1 change from another device could not be applied yet; it is retried at every sync."},
        {"en", 3, "3 changes from other devices could not be applied yet; they are retried at every sync."},
        {"sk", 1, "1 zmenu z iného zariadenia sa zatiaľ nepodarilo použiť; skúsi sa znova pri každej synchronizácii."},
        {"sk", 3, "3 zmeny z iných zariadení sa zatiaľ nepodarilo použiť; skúsia sa znova pri každej synchronizácii."},
        {"sk", 5, "5 zmien z iných zariadení sa zatiaľ nepodarilo použiť; skúsia sa znova pri každej synchronizácii."},
        {"pl", 5, "5 zmian z innych urządzeń nie zostało jeszcze zastosowanych; są ponawiane przy każdej synchronizacji."},
        {"ru", 21, "21 изменение с другого устройства пока не удалось применить; попытка повторяется при каждой синхронизации."},
    };
    for (const Case& c : cases) {
        report.notApplied = c.count;
        EXPECT_EQ(SyncReportFormatter::warning(lookupL10n(c.locale), report), QString::fromUtf8(c.expected))
            << c.locale << " " << c.count;
    }
    // Every language has the text, with the count in it; the run's line stays a success.
    report.notApplied = 7;
    for (const char* locale : {"cs", "de", "en", "es", "fr", "hu", "it", "ja", "pl", "pt", "ru", "sk", "uk", "zh"}) {
        const QString warning = SyncReportFormatter::warning(lookupL10n(locale), report);
        EXPECT_TRUE(warning.contains("7")) << locale;
        if (QLatin1String(locale) != QLatin1String("en")) {
            // A locale without its own translation would most likely show the English text, so
            // being different from it is taken as the sign that one exists.
            EXPECT_NE(warning, SyncReportFormatter::warning(lookupL10n("en"), report)) << locale;
        }
    }
    // The seven changes that were not applied leave this line alone: it names the 4 pulled and
    // reports no failure.
    EXPECT_EQ(SyncReportFormatter::format(lookupL10n("en"), report, std::nullopt, kNow), "4 pulled");
}

}  // namespace
}  // namespace quillora::test
