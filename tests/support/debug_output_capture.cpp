/*
 * Swaps in a process-wide Qt message handler that stores messages instead of passing them on,
 * until destruction puts the previous one back.
 */
#include "support/debug_output_capture.h"

namespace quillora::test {

namespace {
// Qt's handler is a plain function without a user pointer, so it finds its capture here; one
// capture can collect at a time.
DebugOutputCapture* g_active = nullptr;
}

DebugOutputCapture::DebugOutputCapture() {
    g_active = this;
    previous_ = qInstallMessageHandler(&DebugOutputCapture::handler);
}

DebugOutputCapture::~DebugOutputCapture() {
    qInstallMessageHandler(previous_);
    g_active = nullptr;
}

QStringList DebugOutputCapture::lines() const {
    QMutexLocker lock(&mutex_);
    return lines_;
}

QStringList DebugOutputCapture::linesStartingWith(const QString& prefix) const {
    QStringList out;
    for (const QString& line : lines()) {
        if (line.startsWith(prefix)) out << line;
    }
    return out;
}

void DebugOutputCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (DebugOutputCapture* self = g_active) {
        // Qt calls the handler on whichever thread logs.
        QMutexLocker lock(&self->mutex_);
        self->lines_ << message;
    }
}

}  // namespace quillora::test
