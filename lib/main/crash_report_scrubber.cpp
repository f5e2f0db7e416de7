/*
 * Edits a crash report in place on its way out, passing its free text through the secret redactor
 * and leaving absent fields absent.
 */
#include "main/crash_report_scrubber.h"

#include "core/utils/secret_redactor.h"

namespace quillora {

CrashReportEvent CrashReportScrubber::scrubCrashReportEvent(CrashReportEvent event) {
    // The user is dropped whole, not redacted, so no field of it remains.
    event.user.reset();
    if (event.exceptions) {
        for (auto& exception : *event.exceptions)
            if (exception.value) exception.value = SecretRedactor::redactSecrets(*exception.value);
    }
    if (event.message) event.message->formatted = SecretRedactor::redactSecrets(event.message->formatted);
    if (event.breadcrumbs) {
        for (auto& crumb : *event.breadcrumbs)
            if (crumb.message) crumb.message = SecretRedactor::redactSecrets(*crumb.message);
    }
    return event;
}

}  // namespace quillora
