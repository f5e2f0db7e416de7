// What the crash-report service receives for first-run findings.
#include "features/onboarding/diagnostics/crash_report_onboarding_sink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/diagnostics/crash_report_client.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

namespace quillora::test {

namespace {

// Sends findings through the sink and a started client to a loopback server, then checks the JSON
// that arrives. The server has to listen before the client starts, because its port is part of the
// address the client is given. Warnings and errors are read back one request at a time, while
// breadcrumbs are read from the client itself. The last test leaves this fixture aside and uses a
// client that was never started.
class CrashReportOnboardingSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        // Every request gets the same success answer, so no test has to queue replies of its own.
        server.respondAlways(LoopbackHttpServer::Response::json(200, R"({"id":"x"})"));
        CrashReportOptions options;
        options.dsn = QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:%1/7").arg(server.port());
        TaskWaiter::wait(client.start(std::move(options), nullptr));
    }
    // Polls for up to 500 times 10 ms, about five seconds, while the event loop runs and lets the
    // request arrive. On a time-out it returns an empty object, which callers must check before
    // they read fields.
    QJsonObject nextEvent() {
        for (int i = 0; i < 500 && server.requests().size() <= seen; ++i) QTest::qWait(10);
        if (server.requests().size() <= seen) return {};
        return QJsonDocument::fromJson(server.requests().at(seen++).body).object();
    }

    LoopbackHttpServer server;
    CrashReportClient client;
    // The clock is fixed, so a breadcrumb's time can be compared exactly. The sink is constructed
    // with the client and must stay declared after it.
    CrashReportOnboardingSink sink{client, [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC); }};
    // Number of requests already read; each event handed out moves it on by one, so a second call
    // waits for a new request.
    int seen = 0;
};

}  // namespace

TEST_F(CrashReportOnboardingSinkTest, APressLeavesABreadcrumbOnly) {
    sink.addActionBreadcrumb(OnboardingAction::saveGroqKey, 3);
    ASSERT_EQ(client.breadcrumbs().size(), 1);
    const auto& crumb = client.breadcrumbs().first();
    EXPECT_EQ(crumb.message, QStringLiteral("interaction"));
    EXPECT_EQ(crumb.category, "onboarding.action");
    EXPECT_EQ(crumb.level, CrashReportLevel::info);
    EXPECT_EQ(crumb.data, (QVariantMap{{"action", "saveGroqKey"}, {"page", 3}}));
    EXPECT_EQ(crumb.timestamp, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // Nothing can be awaited when nothing should come, so the event loop gets 50 ms in which a
    // wrongly sent request would show up.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CrashReportOnboardingSinkTest, AWarningCarriesItsScope) {
    sink.captureWarning("rage_click", "skip", 2, {{"click_count", 4}, {"window_ms", 2000}});
    const QJsonObject event = nextEvent();
    ASSERT_FALSE(event.isEmpty());
    EXPECT_EQ(event.value("level").toString(), "warning");
    EXPECT_EQ(event.value("message").toObject().value("formatted").toString(), "onboarding.rage_click");
    // Kind and subject together form the fingerprint, so the same kind of warning on another
    // button gets a different one.
    EXPECT_EQ(event.value("fingerprint").toArray(), (QJsonArray{"onboarding.rage_click", "skip"}));
    const QJsonObject tags = event.value("tags").toObject();
    EXPECT_EQ(tags.value("onboarding_issue").toString(), "rage_click");
    EXPECT_EQ(tags.value("onboarding_subject").toString(), "skip");
    // The caller's data ends up beside the page in one context object: click_count and window_ms
    // sit next to page.
    const QJsonObject context = event.value("contexts").toObject().value("onboarding_diagnostics").toObject();
    EXPECT_EQ(context.value("platform").toString(), "windows");
    EXPECT_EQ(context.value("page").toInt(), 2);
    EXPECT_EQ(context.value("click_count").toInt(), 4);
    EXPECT_EQ(context.value("window_ms").toInt(), 2000);
}

TEST_F(CrashReportOnboardingSinkTest, AnAsyncErrorNamesOnlyTheErrorType) {
    // The sink takes the name of the error's type as text and never sees the error itself, so it
    // has no message to pass on.
    sink.captureAsyncError(OnboardingAsyncOperation::demoDownload, 1, "quillora::DownloadError");
    const QJsonObject event = nextEvent();
    ASSERT_FALSE(event.isEmpty());
    EXPECT_EQ(event.value("level").toString(), "error");
    EXPECT_EQ(event.value("message").toObject().value("formatted").toString(), "onboarding.async_error");
    EXPECT_EQ(event.value("fingerprint").toArray(), (QJsonArray{"onboarding.async_error", "demoDownload"}));
    EXPECT_EQ(event.value("tags").toObject().value("onboarding_issue").toString(), "async_error");
    EXPECT_EQ(event.value("tags").toObject().value("onboarding_subject").toString(), "demoDownload");
    const QJsonObject context = event.value("contexts").toObject().value("onboarding_diagnostics").toObject();
    EXPECT_EQ(context.value("error_type").toString(), "quillora::DownloadError");
    EXPECT_EQ(context.value("page").toInt(), 1);
}

TEST(CrashReportOnboardingSinkOff, AClientWithoutAServiceTakesEverythingQuietly) {
    // Never started, so it has no service address; both kinds of report must still return without
    // throwing.
    CrashReportClient off;
    CrashReportOnboardingSink sink(off);
    EXPECT_NO_THROW(sink.captureWarning("async_timeout", "demoDownload", 0, {{"threshold_ms", 30000}}));
    EXPECT_NO_THROW(sink.captureAsyncError(OnboardingAsyncOperation::skipPersistence, 0, "std::runtime_error"));
}

}  // namespace quillora::test
