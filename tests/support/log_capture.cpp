/*
 * Redirects the logger's process-wide printer into a list and resets it on destruction, before
 * that list is gone.
 */
#include "support/log_capture.h"

#include "core/utils/logger.h"

namespace quillora::test {

LogCapture::LogCapture() {
    Logger::setPrinter([this](const QString& line) { lines << line; });
}

LogCapture::~LogCapture() { Logger::resetPrinter(); }

// Counts matching lines, not occurrences: a line containing `part` twice adds one.
int LogCapture::count(const QString& part) const {
    int n = 0;
    for (const auto& l : lines)
        if (l.contains(part)) ++n;
    return n;
}

}  // namespace quillora::test
