#pragma once

#include <QString>

namespace quillora {

class CrashReportClient;

// A piece of the crash-report client that hooks into the application when the client
// starts. Integrations are told apart by the run-time name of their type.
class CrashReportIntegration {
public:
    virtual ~CrashReportIntegration() = default;
    virtual void install(CrashReportClient& client) = 0;
    // The demangled run-time name of the integration's type ("quillora::...").
    QString typeName() const;
};

}  // namespace quillora
