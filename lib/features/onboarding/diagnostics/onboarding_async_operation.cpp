/*
 * Gives each watched first-run operation the fixed name used in reports and their keys.
 */
#include "features/onboarding/diagnostics/onboarding_async_operation.h"

namespace quillora {

QString onboardingAsyncOperationName(OnboardingAsyncOperation operation) {
    switch (operation) {
    case OnboardingAsyncOperation::demoDownload: return QStringLiteral("demoDownload");
    case OnboardingAsyncOperation::completePersistence: return QStringLiteral("completePersistence");
    case OnboardingAsyncOperation::skipPersistence: return QStringLiteral("skipPersistence");
    }
    // Only a value outside the enum gets here and yields an empty name.
    return QString();
}

}  // namespace quillora
