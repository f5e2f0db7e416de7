#pragma once

#include <QString>

namespace quillora {

// The first-run operations watched for time-outs and failures.
enum class OnboardingAsyncOperation { demoDownload, completePersistence, skipPersistence };

// The value's name ("demoDownload"): the subject of a report.
QString onboardingAsyncOperationName(OnboardingAsyncOperation operation);

}  // namespace quillora
