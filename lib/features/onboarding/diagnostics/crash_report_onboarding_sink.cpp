/*
 * Translates onboarding findings into the crash-report client's own types. Button presses become
 * breadcrumbs, while warnings and failed operations both go through `capture`, which adds
 * fingerprint, tags and context before sending. The client is held by reference and must outlive
 * the sink.
 */
#include "features/onboarding/diagnostics/crash_report_onboarding_sink.h"

#include "core/services/diagnostics/crash_report_client.h"

namespace quillora {

CrashReportOnboardingSink::CrashReportOnboardingSink(CrashReportClient& client, UtcClock clock)
    : client_(client), clock_(std::move(clock)) {}

void CrashReportOnboardingSink::addActionBreadcrumb(OnboardingAction action, int pageIndex) {
    CrashReportEvent::Breadcrumb crumb;
    crumb.message = QStringLiteral("interaction");
    crumb.category = QStringLiteral("onboarding.action");
    crumb.level = CrashReportLevel::info;
    crumb.data = {{QStringLiteral("action"), onboardingActionName(action)}, {QStringLiteral("page"), pageIndex}};
    // Without an injected clock the system's UTC time is used.
    crumb.timestamp = clock_ ? clock_() : QDateTime::currentDateTimeUtc();
    client_.addBreadcrumb(std::move(crumb));
}

void CrashReportOnboardingSink::captureWarning(const QString& kind, const QString& subject, int pageIndex,
                                               const QVariantMap& data) {
    QVariantMap context{{QStringLiteral("platform"), QStringLiteral("windows")}, {QStringLiteral("page"), pageIndex}};
    // Inserted after the defaults, so an entry in `data` named "platform" or "page" replaces the
    // one set here.
    for (auto it = data.cbegin(); it != data.cend(); ++it) context.insert(it.key(), it.value());
    capture(QStringLiteral("onboarding.") + kind, CrashReportLevel::warning, kind, subject,
            std::move(context));
}

void CrashReportOnboardingSink::captureAsyncError(OnboardingAsyncOperation operation, int pageIndex,
                                                  const QString& errorType) {
    // Only the type of the error is passed on, beside platform and page; the signature has no room
    // for its message.
    const QVariantMap context{{QStringLiteral("platform"), QStringLiteral("windows")},
                              {QStringLiteral("page"), pageIndex},
                              {QStringLiteral("error_type"), errorType}};
    capture(QStringLiteral("onboarding.async_error"), CrashReportLevel::error,
            QStringLiteral("async_error"), onboardingAsyncOperationName(operation), context);
}

void CrashReportOnboardingSink::capture(const QString& message, CrashReportLevel level, const QString& issue,
                                        const QString& subject, QVariantMap context) {
    CrashReportScope scope;
    // A rage click on the skip button gives {"onboarding.rage_click", "skip"}. The page is only in
    // the context, so the same finding on another page has the same fingerprint.
    scope.fingerprint = {message, subject};
    scope.tags.insert(QStringLiteral("onboarding_issue"), issue);
    scope.tags.insert(QStringLiteral("onboarding_subject"), subject);
    scope.contexts.insert(QStringLiteral("onboarding_diagnostics"), std::move(context));
    // The task runs on by itself once dropped; its answer is not needed.
    auto sending = client_.captureMessage(message, level, std::move(scope));
    Q_UNUSED(sending);
}

}  // namespace quillora
