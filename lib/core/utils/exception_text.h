#pragma once

#include <QString>
#include <exception>

namespace quillora {

// The message of a caught exception, for log lines of background work.
inline QString exceptionText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace quillora
