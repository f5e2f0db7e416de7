/*
 * Lets the crash report client post to an HTTP server on the loopback interface and inspects the
 * JSON that arrives there. A test fills in the options, waits for start(), captures something and
 * then reads the recorded requests. The id a capture returns tells the outcome: it matches the
 * event that was sent, or is empty when nothing was delivered. The Logger's printer is shared by
 * the whole process, so tests that replace it depend on TearDown() to reset it. The DSN parser is
 * tested on its own, without a server.
 */
#include "core/services/diagnostics/crash_report_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/diagnostics/crash_report_dsn.h"
#include "core/services/diagnostics/debug_printer_breadcrumbs_integration.h"
#include "core/utils/logger.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

using quillora::CrashReportClient;
using quillora::CrashReportDsn;
using quillora::CrashReportLevel;
using quillora::CrashReportOptions;
using quillora::Logger;
using quillora::test::LoopbackHttpServer;
using quillora::test::TaskWaiter;

namespace {

const QString kPublicKey = QStringLiteral("0123456789abcdef0123456789abcdef");

TEST(CrashReportDsn, ParsesTheProjectAndRejectsMalformedOnes) {
    const auto dsn = CrashReportDsn::parse(QStringLiteral("https://") + kPublicKey + QStringLiteral("@reports.example.com/4242"));
    ASSERT_TRUE(dsn.has_value());
    EXPECT_EQ(dsn->publicKey, kPublicKey);
    EXPECT_EQ(dsn->projectId, QStringLiteral("4242"));
    EXPECT_EQ(dsn->storeUrl.toString(), QStringLiteral("https://reports.example.com/api/4242/store/"));
    // Apart from the first two, each entry spoils one part of an otherwise sound DSN: the key is
    // absent, the key is too short, the scheme is not HTTP, or the project is not a number.
    const char* bad[] = {"", "not a url", "https://reports.example.com/1", "https://short@reports.example.com/1",
                         "ftp://0123456789abcdef0123456789abcdef@h/1", "https://0123456789abcdef0123456789abcdef@h/abc"};
    for (const char* text : bad) EXPECT_FALSE(CrashReportDsn::parse(QString::fromLatin1(text))) << text;
}

class CrashReportClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        // The default answer for each test. A later respondAlways() call replaces it, as the
        // failure and stalled tests do.
        server.respondAlways(LoopbackHttpServer::Response::json(200, R"({"id":"x"})"));
    }
    // The printers installed by the tests capture a list local to the test body, so none may stay
    // behind for the next test.
    void TearDown() override { Logger::resetPrinter(); }
    QString dsn() const {
        // The port is known only once the server listens, so call this after SetUp(). The trailing
        // 7 is the project id that shows up in the request path.
        return QStringLiteral("http://%1@127.0.0.1:%2/7").arg(kPublicKey).arg(server.port());
    }
    void start(CrashReportOptions options) { TaskWaiter::wait(client.start(std::move(options), nullptr)); }
    // at() needs a valid index, so the tests assert the number of requests before they call this.
    QJsonObject body(int i) const { return QJsonDocument::fromJson(server.requests().at(i).body).object(); }

    // Declared before the client, so the client is destroyed first and the server outlives its
    // connections.
    LoopbackHttpServer server;
    CrashReportClient client;
};

TEST_F(CrashReportClientTest, SendsAnExceptionThroughTheBeforeSendHook) {
    CrashReportOptions options;
    options.dsn = dsn();
    options.environment = QStringLiteral("release");
    // The hook gets the event by value and returns the one to send. The added tag proves that the
    // returned event, not the original, goes out.
    options.beforeSend = [](quillora::CrashReportEvent e) {
        e.tags.insert(QStringLiteral("scrubbed"), QStringLiteral("yes"));
        return e;
    };
    start(std::move(options));
    // Added before the capture, because an event carries the breadcrumbs collected up to then.
    client.addBreadcrumb({QStringLiteral("opened settings"), QStringLiteral("ui"), {}, CrashReportLevel::info, {}, {}});
    const QString id = TaskWaiter::wait(
        client.captureException(QStringLiteral("BootstrapError"), QStringLiteral("db failed"), QStringLiteral("#0 a\n#1 b")));

    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path(), QByteArray("/api/7/store/"));
    EXPECT_TRUE(request.header("x-crash-report-auth").contains(kPublicKey.toLatin1()));
    const QJsonObject event = body(0);
    EXPECT_EQ(event.value("event_id").toString(), id);
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(event.value("environment").toString(), QStringLiteral("release"));
    EXPECT_EQ(event.value("level").toString(), QStringLiteral("error"));
    const QJsonObject exception = event.value("exception").toObject().value("values").toArray().at(0).toObject();
    EXPECT_EQ(exception.value("type").toString(), QStringLiteral("BootstrapError"));
    EXPECT_EQ(exception.value("value").toString(), QStringLiteral("db failed"));
    // Outermost frame first.
    EXPECT_EQ(exception.value("stacktrace").toObject().value("frames").toArray().at(0).toObject().value("function").toString(),
              QStringLiteral("#1 b"));
    EXPECT_EQ(event.value("breadcrumbs").toObject().value("values").toArray().at(0).toObject().value("message").toString(),
              QStringLiteral("opened settings"));
    EXPECT_EQ(event.value("tags").toObject().value("scrubbed").toString(), QStringLiteral("yes"));
    // Nothing in the test sets this context; the client adds it by itself.
    EXPECT_TRUE(event.value("contexts").toObject().contains("os"));
}

TEST_F(CrashReportClientTest, MessagesCarryScopeAndAStackTrace) {
    CrashReportOptions options;
    options.dsn = dsn();
    start(std::move(options));
    quillora::CrashReportScope scope;
    scope.fingerprint = {QStringLiteral("onboarding.rage_click"), QStringLiteral("skip")};
    scope.tags = {{QStringLiteral("onboarding_issue"), QStringLiteral("rage_click")}};
    // Maps a context name to a JSON object, which must arrive under contexts with its number
    // intact.
    scope.contexts = {{QStringLiteral("onboarding_diagnostics"), {{"page", 2}}}};
    TaskWaiter::wait(client.captureMessage(QStringLiteral("onboarding.rage_click"), CrashReportLevel::warning, scope));
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject event = body(0);
    EXPECT_EQ(event.value("message").toObject().value("formatted").toString(), QStringLiteral("onboarding.rage_click"));
    EXPECT_EQ(event.value("level").toString(), QStringLiteral("warning"));
    EXPECT_EQ(event.value("fingerprint").toArray().size(), 2);
    EXPECT_EQ(event.value("tags").toObject().value("onboarding_issue").toString(), QStringLiteral("rage_click"));
    EXPECT_EQ(event.value("contexts").toObject().value("onboarding_diagnostics").toObject().value("page").toInt(), 2);
    // The caller passed no trace, so the client takes one itself. For a message it sits at the top
    // level of the event, not inside an exception.
    EXPECT_FALSE(event.value("stacktrace").toObject().value("frames").toArray().isEmpty());
}

TEST_F(CrashReportClientTest, OffWithoutADsnAndQuietWhenTheServiceFails) {
    start(CrashReportOptions{});
    EXPECT_FALSE(client.isEnabled());
    EXPECT_TRUE(TaskWaiter::wait(client.captureMessage(QStringLiteral("m"), CrashReportLevel::error)).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    QStringList printed;
    Logger::setPrinter([&printed](const QString& line) { printed << line; });
    CrashReportOptions options;
    options.dsn = dsn();
    options.diagnosticLevel = CrashReportLevel::warning;
    // The same client is started a second time, now with a DSN, and has to go from off to sending.
    start(std::move(options));
    server.respondAlways(LoopbackHttpServer::Response::json(500, "{}"));
    EXPECT_TRUE(TaskWaiter::wait(client.captureMessage(QStringLiteral("m"), CrashReportLevel::error)).isEmpty());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith(QStringLiteral("[CrashReport] send failed"))) << printed[0].toStdString();
    // The DSN and the auth header both contain the key, so a failure text that quoted either would
    // put it in the log.
    EXPECT_FALSE(printed[0].contains(kPublicKey));
}

// Awaits `sending` and keeps its answer; `ended` turns true when it has one.
QCoro::Task<void> keepAnswer(QCoro::Task<QString> sending, bool& ended, QString& answer) {
    // The task is a by-value parameter and lives in this coroutine's frame. The other two are
    // references, so the caller's variables must outlive the wait.
    answer = co_await std::move(sending);
    ended = true;
}

TEST_F(CrashReportClientTest, ASendInFlightEndsWithTheClientAndPrintsNothing) {
    server.respondAlways(LoopbackHttpServer::Response::stalled());
    QStringList printed;
    Logger::setPrinter([&printed](const QString& line) { printed << line; });
    // Held by pointer so that the test can destroy the client in the middle of a send; the
    // fixture's own client lives until the test is over.
    auto owner = std::make_unique<CrashReportClient>();
    CrashReportOptions options;
    options.dsn = dsn();
    options.diagnosticLevel = CrashReportLevel::debug;
    TaskWaiter::wait(owner->start(std::move(options), nullptr));
    bool ended = false;
    // A starting text that no capture returns, so an empty answer later shows that the coroutine
    // really assigned one.
    QString answer = QStringLiteral("none yet");
    auto following = keepAnswer(owner->captureMessage(QStringLiteral("m"), CrashReportLevel::error), ended, answer);
    // Runs the event loop until the request has reached the server, for at most 5000 ms. From then
    // on the send is waiting for a reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    EXPECT_FALSE(ended);

    owner.reset();
    // No event loop runs between the reset and this check, so the client's destruction itself must
    // resume the waiting coroutine.
    EXPECT_TRUE(ended) << "the send stayed suspended on a reply its client took along";
    EXPECT_EQ(answer, QString());
    EXPECT_TRUE(printed.isEmpty()) << printed.join('\n').toStdString();
}

TEST_F(CrashReportClientTest, DebugPrinterLinesBecomeBreadcrumbsOnlyWithThatIntegration) {
    QStringList printed;
    // Set before start(), so the integration finds this printer in place and must keep passing
    // lines on to it. No DSN is given: breadcrumbs are collected even when nothing can be sent.
    Logger::setPrinter([&printed](const QString& line) { printed << line; });
    CrashReportOptions options;
    options.integrations = {std::make_shared<quillora::DebugPrinterBreadcrumbsIntegration>()};
    start(std::move(options));
    Logger::print(QStringLiteral("[BOOTSTRAP] hello"));
    EXPECT_EQ(printed, QStringList{QStringLiteral("[BOOTSTRAP] hello")});  // still printed
    ASSERT_EQ(client.breadcrumbs().size(), 1);
    EXPECT_EQ(client.breadcrumbs()[0].message, QStringLiteral("[BOOTSTRAP] hello"));
    EXPECT_EQ(quillora::DebugPrinterBreadcrumbsIntegration().typeName(),
              QStringLiteral("quillora::DebugPrinterBreadcrumbsIntegration"));
}

}  // namespace
