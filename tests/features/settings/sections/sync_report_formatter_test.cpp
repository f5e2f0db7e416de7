#include <gtest/gtest.h>

#include "features/settings/sections/sync_report_formatter.h"
#include "l10n/l10n_delegate.h"

namespace quillora::test {
namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0, 0));

TEST(SyncReportFormatterTest, RelativeTimesTruncateToWholeUnits) {
    struct Case {
        qint64 secondsAgo;
        const char* expected;
    };
    const Case cases[] = {{-30, "just now"},        {0, "just now"},          {59, "just now"},
                          {60, "1 min ago"},        {59 * 60 + 59, "59 min ago"}, {3600, "1 h ago"},
                          {23 * 3600 + 59 * 60, "23 h ago"}, {24 * 3600, "1 d ago"},  {73 * 3600, "3 d ago"}};
    const L10n en = lookupL10n("en");
    for (const Case& c : cases)
        EXPECT_EQ(SyncReportFormatter::relativeTime(en, kNow.addSecs(-c.secondsAgo), kNow), c.expected) << c.secondsAgo;
    EXPECT_EQ(SyncReportFormatter::relativeTime(lookupL10n("cs"), kNow.addSecs(-120), kNow),
              lookupL10n("cs").syncRelativeMinutes(2));
}

TEST(SyncReportFormatterTest, TheLineNamesOnlyWhatHappened) {
    const L10n en = lookupL10n("en");
    SyncReport report;
    report.pushed = 3;
    report.deletedRemote = 1;
    EXPECT_EQ(SyncReportFormatter::format(en, report, kNow.addSecs(-90), kNow),
              "synced 1 min ago \u00B7 3 pushed \u00B7 1 deletes sent");
    EXPECT_EQ(SyncReportFormatter::format(en, SyncReport{}, std::nullopt, kNow), "Up to date.");
    SyncReport pulled;
    pulled.pulled = 2;
    pulled.deletedLocal = 5;
    EXPECT_EQ(SyncReportFormatter::format(en, pulled, std::nullopt, kNow), "2 pulled \u00B7 5 deleted here");
    report.error = "backend unreachable";
    EXPECT_EQ(SyncReportFormatter::format(en, report, kNow, kNow), "Last sync failed: backend unreachable");
}

}  // namespace
}  // namespace quillora::test
