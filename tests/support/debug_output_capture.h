#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace quillora::test {

// Collects the Qt debug/info/warning lines printed while it lives (the bracketed
// diagnostic lines such as "[CRYPTO] ..."), and restores the previous handler after.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    QStringList lines() const;
    // The lines that start with `prefix`.
    QStringList linesStartingWith(const QString& prefix) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    mutable QMutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace quillora::test
