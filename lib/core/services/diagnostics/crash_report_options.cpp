/*
 * Creates the standard integrations, new objects on each call. The integrations list in the
 * options starts empty, so a caller has to assign this result to get them.
 */
#include "core/services/diagnostics/crash_report_options.h"

#include "core/services/diagnostics/debug_printer_breadcrumbs_integration.h"
#include "core/services/diagnostics/error_hooks_integration.h"

namespace quillora {

std::vector<std::shared_ptr<CrashReportIntegration>> CrashReportOptions::defaultIntegrations() {
    return {std::make_shared<ErrorHooksIntegration>(), std::make_shared<DebugPrinterBreadcrumbsIntegration>()};
}

}  // namespace quillora
