#pragma once

#include <functional>

#include <QDateTime>

#include "core/services/diagnostics/crash_report_event.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics_sink.h"

namespace quillora {

class CrashReportClient;

// Turns first-run findings into breadcrumbs and messages of the crash-report client.
// Stateless; sending runs on without the caller, and its outcome is ignored.
class CrashReportOnboardingSink : public OnboardingDiagnosticsSink {
public:
    using UtcClock = std::function<QDateTime()>;

    explicit CrashReportOnboardingSink(CrashReportClient& client, UtcClock clock = {});

    void addActionBreadcrumb(OnboardingAction action, int pageIndex) override;
    void captureWarning(const QString& kind, const QString& subject, int pageIndex,
                        const QVariantMap& data) override;
    void captureAsyncError(OnboardingAsyncOperation operation, int pageIndex, const QString& errorType) override;

private:
    void capture(const QString& message, CrashReportLevel level, const QString& issue, const QString& subject,
                 QVariantMap context);

    CrashReportClient& client_;
    UtcClock clock_;
};

}  // namespace quillora
