#pragma once

#include <QString>

namespace quillora {

// One error handed to the process-wide error hooks.
struct ErrorDetails {
    QString type;        // e.g. "std::runtime_error", "QtCriticalMsg", "SIGSEGV"
    QString error;       // the error's text
    QString stackTrace;  // null when unknown
    // The process is about to end: handlers must finish their work before they return.
    bool fatal = false;
    // Called from a signal handler: only the barest work is safe.
    bool inSignalHandler = false;
};

}  // namespace quillora
