#pragma once

#include <QString>
#include <QVariantMap>

#include "features/onboarding/diagnostics/onboarding_action.h"
#include "features/onboarding/diagnostics/onboarding_async_operation.h"

namespace quillora {

// Where the first-run diagnostics send what they find. Each call starts the sending and
// returns at once; the caller ignores whatever it throws.
class OnboardingDiagnosticsSink {
public:
    virtual ~OnboardingDiagnosticsSink() = default;
    virtual void addActionBreadcrumb(OnboardingAction action, int pageIndex) = 0;
    virtual void captureWarning(const QString& kind, const QString& subject, int pageIndex,
                                const QVariantMap& data) = 0;
    // Only the name of the error's type travels, never its text.
    virtual void captureAsyncError(OnboardingAsyncOperation operation, int pageIndex, const QString& errorType) = 0;
};

}  // namespace quillora
