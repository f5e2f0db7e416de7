#pragma once

#include "core/services/diagnostics/crash_report_event.h"

namespace quillora {

// The before-send hook: every report leaves without its user and with keys and tokens
// redacted from exception values, the message and breadcrumb messages. Nothing else changes.
class CrashReportScrubber {
public:
    static CrashReportEvent scrubCrashReportEvent(CrashReportEvent event);
};

}  // namespace quillora
