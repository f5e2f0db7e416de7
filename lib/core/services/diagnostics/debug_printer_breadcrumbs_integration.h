#pragma once

#include "core/services/diagnostics/crash_report_integration.h"

namespace quillora {

// Turns every line of the debug printer (Logger lines and plain diagnostic lines) into a
// breadcrumb of the next report.
class DebugPrinterBreadcrumbsIntegration : public CrashReportIntegration {
public:
    void install(CrashReportClient& client) override;
};

}  // namespace quillora
