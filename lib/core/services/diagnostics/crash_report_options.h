#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/services/diagnostics/crash_report_event.h"
#include "core/services/diagnostics/crash_report_integration.h"

namespace quillora {

struct CrashReportOptions {
    QString dsn;  // empty: reporting off
    QString environment = QStringLiteral("production");
    QString release;  // empty: application name, "@" and its version
    double tracesSampleRate = 0.0;
    CrashReportLevel diagnosticLevel = CrashReportLevel::debug;  // the client's own lines
    bool attachStacktrace = true;
    bool sendDefaultPii = false;
    int timeoutMs = 10000;
    std::function<CrashReportEvent(CrashReportEvent)> beforeSend;
    std::vector<std::shared_ptr<CrashReportIntegration>> integrations;

    // The client's own integrations: its error hooks and the debug-printer breadcrumbs.
    static std::vector<std::shared_ptr<CrashReportIntegration>> defaultIntegrations();
};

}  // namespace quillora
