/*
 * Builds crash events, fills in the data shared by the whole client and posts them as JSON to the
 * DSN's store URL. The capture methods meet in captureEvent, which stops while no DSN is parsed
 * and otherwise passes the event through _prepare and then _send. start() has to run first, since
 * it sets the options and the DSN that those steps read. Breadcrumbs and the user are kept between
 * captures, can be set while the client is off, and are copied into an event when it is prepared.
 */
#include "core/services/diagnostics/crash_report_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>
#include <qcoro/qcoronetworkreply.h>

#include "core/utils/logger.h"
#include "core/utils/stack_trace.h"

namespace quillora {

CrashReportClient& CrashReportClient::instance() {
    // Allocated and not deleted, so code that runs during static destruction can still reach the
    // client.
    static auto* client = new CrashReportClient;
    return *client;
}

CrashReportClient::CrashReportClient(QObject* parent) : QObject(parent) {}

CrashReportClient::~CrashReportClient() {
    // Must come before the aborts: abort() resumes a waiting _send at once, and that send checks
    // its token before it touches a member.
    guard_.end();
    // The manager deletes its replies unfinished, which would leave each send suspended
    // for good: aborted, a reply finishes, and its send sees the client gone and ends.
    for (QNetworkReply* reply : network_.findChildren<QNetworkReply*>()) reply->abort();
}

QCoro::Task<void> CrashReportClient::start(CrashReportOptions options, std::function<QCoro::Task<void>()> appRunner) {
    // Stored before anything else, because _diagnostic and the integrations may read the options.
    options_ = std::move(options);
    dsn_ = CrashReportDsn::parse(options_.dsn);
    // An empty DSN is the normal way to switch reporting off and stays silent; only a non-empty
    // one that fails to parse prints a line.
    if (!options_.dsn.isEmpty() && !dsn_)
        _diagnostic(CrashReportLevel::warning, QStringLiteral("[CrashReport] malformed DSN, crash reporting off"));
    // Runs even when the DSN is missing, and before the app runner, so the hooks are in place for
    // errors during its start.
    for (const auto& integration : options_.integrations) integration->install(*this);
    if (appRunner) {
        auto running = appRunner();
        co_await running;
    }
}

void CrashReportClient::_diagnostic(CrashReportLevel level, const QString& line) const {
    // Levels compare by their order in the enum: with diagnosticLevel at warning (2), a debug line
    // (0) is dropped and a warning line (2) is printed.
    if (static_cast<int>(level) >= static_cast<int>(options_.diagnosticLevel)) Logger::print(line);
}

void CrashReportClient::addBreadcrumb(CrashReportEvent::Breadcrumb breadcrumb) {
    if (!breadcrumb.timestamp.isValid()) breadcrumb.timestamp = QDateTime::currentDateTimeUtc();
    // With 100 breadcrumbs stored, this makes 101 and the loop drops the oldest.
    breadcrumbs_.append(std::move(breadcrumb));
    while (breadcrumbs_.size() > maxBreadcrumbs) breadcrumbs_.removeFirst();
}

// Id and time are filled in only when missing, while environment and release replace whatever the
// event carried. A user set on the client replaces the event's own; without sendDefaultPii only
// its id is copied, and email and IP address stay empty.
CrashReportEvent CrashReportClient::_prepare(CrashReportEvent event, const CrashReportScope& scope) const {
    // Id128 leaves out braces and dashes, which gives the 32 digits eventId needs.
    if (event.eventId.isEmpty()) event.eventId = QUuid::createUuid().toString(QUuid::Id128);
    if (!event.timestamp.isValid()) event.timestamp = QDateTime::currentDateTimeUtc();
    event.environment = options_.environment;
    event.release = !options_.release.isEmpty()
                        ? options_.release
                        : QCoreApplication::applicationName() + QLatin1Char('@') +
                              QCoreApplication::applicationVersion();
    if (!breadcrumbs_.isEmpty()) event.breadcrumbs = breadcrumbs_;
    event.contexts.insert(QStringLiteral("os"), {{"name", QSysInfo::productType()},
                                                 {"version", QSysInfo::productVersion()},
                                                 {"kernel_version", QSysInfo::kernelVersion()}});
    event.contexts.insert(QStringLiteral("app"), {{"app_version", QCoreApplication::applicationVersion()}});
    // The scope goes in last, so it wins on equal keys. A scope context named "os" replaces the
    // whole map inserted above; the two are not merged.
    for (auto it = scope.contexts.cbegin(); it != scope.contexts.cend(); ++it) event.contexts.insert(it.key(), it.value());
    for (auto it = scope.tags.cbegin(); it != scope.tags.cend(); ++it) event.tags.insert(it.key(), it.value());
    for (auto it = scope.extra.cbegin(); it != scope.extra.cend(); ++it) event.extra.insert(it.key(), it.value());
    if (!scope.fingerprint.isEmpty()) event.fingerprint = scope.fingerprint;
    // Without consent to personal data only a user the app set explicitly goes along.
    if (user_ && !options_.sendDefaultPii) event.user = CrashReportEvent::User{user_->id, {}, {}};
    else if (user_) event.user = user_;
    return event;
}

QCoro::Task<QString> CrashReportClient::captureException(const QString& type, const QString& value,
                                                         const QString& stackTrace, CrashReportScope scope) {
    CrashReportEvent event;
    event.level = CrashReportLevel::error;
    event.exceptions = QList<CrashReportEvent::Exception>{{type, value, stackTrace}};
    auto capture = captureEvent(std::move(event), std::move(scope));
    co_return co_await capture;
}

QCoro::Task<QString> CrashReportClient::captureMessage(const QString& message, CrashReportLevel level,
                                                       CrashReportScope scope) {
    CrashReportEvent event;
    event.level = level;
    event.message = CrashReportEvent::Message{message};
    // A message has no trace of its own, so the stack is taken here, while the caller is still on
    // it.
    if (options_.attachStacktrace) event.stackTrace = StackTrace::current(1);
    auto capture = captureEvent(std::move(event), std::move(scope));
    co_return co_await capture;
}

QCoro::Task<QString> CrashReportClient::captureEvent(CrashReportEvent event, CrashReportScope scope) {
    // Also protects _send, which dereferences dsn_ without a check.
    if (!isEnabled()) co_return QString();
    // _prepare runs before the first suspension, so the event holds the breadcrumbs as they were
    // at the time of the capture.
    auto sending = _send(_prepare(std::move(event), scope));
    co_return co_await sending;
}

void CrashReportClient::captureFatalNow(const QString& type, const QString& value, const QString& stackTrace) {
    if (!isEnabled()) return;
    CrashReportEvent event;
    event.level = CrashReportLevel::fatal;
    event.exceptions = QList<CrashReportEvent::Exception>{{type, value, stackTrace}};
    bool done = false;
    QEventLoop loop;
    auto task = captureEvent(std::move(event));
    task.then([&done, &loop](const QString&) {
        done = true;
        loop.quit();
    });
    // The task starts running when it is created and may finish without suspending. Its quit()
    // would then come before exec() and have no effect, so the flag decides whether to enter the
    // loop at all.
    if (!done) {
        QTimer::singleShot(options_.timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QCoro::Task<QString> CrashReportClient::_send(CrashReportEvent event) {
    // The hook sees the finished event, after _prepare, and what it returns is what gets posted.
    // If it changes the id, the changed id is the one answered below.
    if (options_.beforeSend) event = options_.beforeSend(std::move(event));
    QNetworkRequest request(dsn_->storeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Crash-Report-Auth",
                        QByteArrayLiteral("key=") + dsn_->publicKey.toLatin1() + QByteArrayLiteral(", client=quillora/1"));
    request.setTransferTimeout(options_.timeoutMs);
    const QByteArray body = QJsonDocument(event.toJson()).toJson(QJsonDocument::Compact);
    // Taken before the wait and kept in the coroutine's own frame, so it can be read after the
    // client is gone.
    const LifeToken alive = guard_.token();
    QNetworkReply* posted = network_.post(request, body);
    // Deleted later: an abort by the destructor resumes this inside the reply's own signal.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(co_await posted,
                                                                        [](QNetworkReply* r) { r->deleteLater(); });
    // Has to stay ahead of every use of a member, including _diagnostic.
    if (!alive) co_return QString();
    // Without an HTTP answer the attribute is invalid and converts to 0, which the range check
    // below treats as a failure; 200 and 204 pass.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        // The reply's text may name the URL, which holds the public key: print codes only.
        _diagnostic(CrashReportLevel::warning,
                    QStringLiteral("[CrashReport] send failed (network error %1, HTTP %2)")
                        .arg(static_cast<int>(reply->error()))
                        .arg(status));
        co_return QString();
    }
    _diagnostic(CrashReportLevel::debug, QStringLiteral("[CrashReport] sent event ") + event.eventId);
    co_return event.eventId;
}

}  // namespace quillora
