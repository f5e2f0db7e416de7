#pragma once

#include "core/services/diagnostics/crash_report_integration.h"

namespace quillora {

// The client's own handlers on the two error hooks: every toolkit error and every
// uncaught error becomes an exception event. They chain to the handlers installed before.
class ErrorHooksIntegration : public CrashReportIntegration {
public:
    void install(CrashReportClient& client) override;
};

}  // namespace quillora
