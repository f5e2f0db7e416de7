#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/diagnostics/crash_report_dsn.h"
#include "core/services/diagnostics/crash_report_event.h"
#include "core/services/diagnostics/crash_report_options.h"
#include "core/services/diagnostics/crash_report_scope.h"
#include "core/utils/life_guard.h"

namespace quillora {

// Our own small crash-report client: builds events (exceptions, messages, breadcrumbs,
// contexts, user), runs the before-send hook and posts them as JSON to the DSN's service.
// With an empty or malformed DSN it is off: captures return at once and send nothing.
// Sending never throws; a failed send prints one "[CrashReport] ..." line.
class CrashReportClient : public QObject {
    Q_OBJECT
public:
    static constexpr int maxBreadcrumbs = 100;

    static CrashReportClient& instance();

    explicit CrashReportClient(QObject* parent = nullptr);
    // Sends still in flight end at once, answering an empty text.
    ~CrashReportClient() override;

    // Configures the client, installs its integrations, then runs and awaits `appRunner`.
    QCoro::Task<void> start(CrashReportOptions options, std::function<QCoro::Task<void>()> appRunner);

    bool isEnabled() const { return dsn_.has_value(); }
    const CrashReportOptions& options() const { return options_; }

    // Each answers the sent event's id, or an empty text when nothing was sent.
    QCoro::Task<QString> captureException(const QString& type, const QString& value, const QString& stackTrace,
                                          CrashReportScope scope = {});
    QCoro::Task<QString> captureMessage(const QString& message, CrashReportLevel level, CrashReportScope scope = {});
    // Sends an event built elsewhere (ids and times are filled in when missing).
    QCoro::Task<QString> captureEvent(CrashReportEvent event, CrashReportScope scope = {});
    // Blocks (with its own event loop) until a fatal error is sent or the time-out passes.
    void captureFatalNow(const QString& type, const QString& value, const QString& stackTrace);

    void addBreadcrumb(CrashReportEvent::Breadcrumb breadcrumb);
    const QList<CrashReportEvent::Breadcrumb>& breadcrumbs() const { return breadcrumbs_; }
    void setUser(std::optional<CrashReportEvent::User> user) { user_ = std::move(user); }

private:
    CrashReportEvent _prepare(CrashReportEvent event, const CrashReportScope& scope) const;
    QCoro::Task<QString> _send(CrashReportEvent event);
    void _diagnostic(CrashReportLevel level, const QString& line) const;

    CrashReportOptions options_;
    std::optional<CrashReportDsn> dsn_;
    QNetworkAccessManager network_;
    QList<CrashReportEvent::Breadcrumb> breadcrumbs_;
    std::optional<CrashReportEvent::User> user_;
    LifeGuard guard_;
};

}  // namespace quillora
