/*
 * Builds crash-report events by hand, passes them through
 * CrashReportScrubber::scrubCrashReportEvent and checks the event it returns. The first test puts
 * one key-shaped text into free text and structured fields alike, so the assertions show where
 * redaction stops: exception values and messages are rewritten, while data, tags and contexts keep
 * the key. The second checks that absent optional parts stay absent instead of turning into empty
 * ones. The user is dropped in both.
 */
#include "main/crash_report_scrubber.h"

#include <gtest/gtest.h>

using quillora::CrashReportEvent;
using quillora::CrashReportScrubber;

namespace {

// The same constant goes into fields that are redacted and fields that are not, so a difference in
// the result comes from the field and not from the text.
const QString kKey = QStringLiteral("sk-proj-abcdefghijklmnopqrst");

TEST(CrashReportScrubber, RedactsTextsAndDropsTheUserButKeepsEverythingElse) {
    CrashReportEvent event;
    event.user = CrashReportEvent::User{QStringLiteral("u1"), QStringLiteral("a@b.c"), QStringLiteral("1.2.3.4")};
    event.exceptions = QList<CrashReportEvent::Exception>{
        {QStringLiteral("LLMException"), QStringLiteral("401 for ") + kKey, QStringLiteral("#0 f")},
        {QStringLiteral("NoValue"), std::nullopt, QString()},
    };
    event.message = CrashReportEvent::Message{QStringLiteral("Authorization: Bearer abcdefghijklmnop")};
    CrashReportEvent::Breadcrumb crumb;
    // The whole text, label included, comes back as [REDACTED], whereas the Authorization text
    // above keeps its label.
    crumb.message = QStringLiteral("api_key=") + QString(20, 'k');
    crumb.category = QStringLiteral("http");
    crumb.data = {{"url", kKey}};
    // No message here, like the exception without a value: a missing text must stay nullopt and
    // not become an empty or redacted one.
    CrashReportEvent::Breadcrumb silent;
    silent.category = QStringLiteral("nav");
    event.breadcrumbs = QList<CrashReportEvent::Breadcrumb>{crumb, silent};
    event.tags = {{"t", kKey}};
    event.contexts = {{"c", {{"k", kKey}}}};

    const CrashReportEvent out = CrashReportScrubber::scrubCrashReportEvent(event);
    EXPECT_FALSE(out.user.has_value());
    ASSERT_EQ(out.exceptions->size(), 2);
    EXPECT_EQ((*out.exceptions)[0].value, QStringLiteral("401 for [REDACTED]"));
    EXPECT_EQ((*out.exceptions)[0].type, QStringLiteral("LLMException"));
    EXPECT_EQ((*out.exceptions)[0].stackTrace, QStringLiteral("#0 f"));
    EXPECT_FALSE((*out.exceptions)[1].value.has_value());
    EXPECT_EQ(out.message->formatted, QStringLiteral("Authorization: [REDACTED]"));
    EXPECT_EQ((*out.breadcrumbs)[0].message, QStringLiteral("[REDACTED]"));
    EXPECT_EQ((*out.breadcrumbs)[0].category, QStringLiteral("http"));
    // Data, tags and contexts are not the scrubber's business and pass unchanged.
    EXPECT_EQ((*out.breadcrumbs)[0].data.value("url").toString(), kKey);
    EXPECT_FALSE((*out.breadcrumbs)[1].message.has_value());
    EXPECT_EQ(out.tags.value("t"), kKey);
    EXPECT_EQ(out.contexts.value("c").value("k").toString(), kKey);
}

TEST(CrashReportScrubber, AnEmptyEventOnlyLosesItsUser) {
    CrashReportEvent event;
    event.eventId = QStringLiteral("abc");
    event.user = CrashReportEvent::User{QStringLiteral("u1"), {}, {}};
    const CrashReportEvent out = CrashReportScrubber::scrubCrashReportEvent(event);
    EXPECT_FALSE(out.user.has_value());
    EXPECT_FALSE(out.exceptions.has_value());
    EXPECT_FALSE(out.message.has_value());
    EXPECT_FALSE(out.breadcrumbs.has_value());
    EXPECT_EQ(out.eventId, QStringLiteral("abc"));
}

}  // namespace
