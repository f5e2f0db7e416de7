#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include "core/utils/async_lock.h"

namespace quillora {

class AppStorageDirectoryResolver;

// The plain-text log of start-up failures, uncaught errors, lifecycle changes and selected
// events: "crash_log.txt" in the writable "logs" directory. Nothing here ever throws to the
// caller; a failure prints one "[CrashLog] ..." line and the entry may be lost.
class CrashLogService : public QObject {
    Q_OBJECT
public:
    // Past this size only the newer half of the file is kept.
    static constexpr qint64 maxFileSize = 262144;

    static CrashLogService& instance();

    explicit CrashLogService(const AppStorageDirectoryResolver& resolver, QObject* parent = nullptr);

    // Opens the log and writes the start entry; later calls do nothing once it is open.
    QCoro::Task<void> init();
    // An error entry: "--- <source> error ---", the error and its stack trace (a null trace
    // is written as "null"). Secrets in the text are redacted.
    QCoro::Task<void> logError(const QString& error, const QString& stackTrace, const QString& source);
    // An "[event] " entry.
    QCoro::Task<void> logEvent(const QString& text);
    // Writes an error entry at once, outside the queue: for a process that is about to die
    // and cannot wait for the event loop.
    void logErrorNow(const QString& error, const QString& stackTrace, const QString& source);

    // The log file's path, empty while the log is closed.
    QString filePath() const { return file_; }

    // Local ISO-8601 time without zone, milliseconds and, when not zero, microseconds.
    static QString timeStamp(qint64 microsecondsSinceEpoch);
    static QString lifecycleName(Qt::ApplicationState state);

private:
    static QString _errorText(const QString& error, const QString& stackTrace, const QString& source);
    QCoro::Task<void> _append(QString text);
    void _write(const QString& text) const;

    const AppStorageDirectoryResolver& resolver_;
    QString file_;
    bool opening_ = false;
    AsyncLock lock_;
};

}  // namespace quillora
