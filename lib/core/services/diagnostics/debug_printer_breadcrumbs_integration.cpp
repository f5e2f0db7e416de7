/*
 * Wraps the Logger's printer so that a printed line also becomes a breadcrumb of the client.
 */
#include "core/services/diagnostics/debug_printer_breadcrumbs_integration.h"

#include "core/services/diagnostics/crash_report_client.h"
#include "core/utils/logger.h"

namespace quillora {

void DebugPrinterBreadcrumbsIntegration::install(CrashReportClient& client) {
    // The earlier printer is kept and called first, so output goes on as before. The client is
    // held by reference and must outlive this printer; installing twice would record each line
    // twice.
    Logger::setPrinter([&client, previous = Logger::printer()](const QString& line) {
        if (previous) previous(line);
        CrashReportEvent::Breadcrumb crumb;
        crumb.message = line;
        crumb.category = QStringLiteral("console");
        crumb.type = QStringLiteral("debug");
        crumb.level = CrashReportLevel::debug;
        client.addBreadcrumb(std::move(crumb));
    });
}

}  // namespace quillora
