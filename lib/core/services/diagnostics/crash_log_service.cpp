/*
 * Appends timestamped errors and events to one text file and cuts that file down when it grows too
 * large. init finds the directory and sets file_; until then entries are dropped. logError and
 * logEvent go through _append, which serializes them on lock_, while logErrorNow writes directly.
 * All of them end in _write, which throws on failure, and its callers report that on stderr.
 */
#include "core/services/diagnostics/crash_log_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/secret_redactor.h"

namespace quillora {

namespace {

void printFailure(const char* what, const QString& error) {
    std::fprintf(stderr, "[CrashLog] %s: %s\n", what, qPrintable(error));
    std::fflush(stderr);
}

qint64 nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString trimmedEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

}  // namespace

CrashLogService& CrashLogService::instance() {
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static auto* service = new CrashLogService(AppStorageDirectoryResolver::instance());
    return *service;
}

CrashLogService::CrashLogService(const AppStorageDirectoryResolver& resolver, QObject* parent)
    : QObject(parent), resolver_(resolver) {}

QString CrashLogService::timeStamp(qint64 microsecondsSinceEpoch) {
    const qint64 millis = microsecondsSinceEpoch / 1000;
    // The microseconds left over after whole milliseconds: 1700000000123456 gives 1700000000123 ms
    // and 456, so the text ends in .123456. A remainder of 7 is padded to 007, and one of 0 leaves
    // just the three millisecond digits.
    const int micros = static_cast<int>(microsecondsSinceEpoch % 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QString CrashLogService::lifecycleName(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive: return QStringLiteral("active");
    case Qt::ApplicationInactive: return QStringLiteral("inactive");
    case Qt::ApplicationHidden: return QStringLiteral("hidden");
    case Qt::ApplicationSuspended: return QStringLiteral("suspended");
    }
    return QStringLiteral("unknown");
}

QCoro::Task<void> CrashLogService::init() {
    if (opening_) co_return;
    // Set before the first suspension, so an overlapping second call returns at once, possibly
    // before file_ is set. A failure clears it again, which allows another attempt.
    opening_ = true;
    try {
        auto resolving = resolver_.crashLogDirectory();
        const QString directory = co_await resolving;
        file_ = QDir(directory).filePath(QStringLiteral("crash_log.txt"));
        // Without a GUI application the cast gives null and no lifecycle lines are written.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                logEvent(QStringLiteral("lifecycle=") + lifecycleName(state));
            });
        }
        auto started = _append(QStringLiteral("=== app start (pid=%1) ===").arg(QCoreApplication::applicationPid()));
        co_await started;
    } catch (const std::exception& e) {
        opening_ = false;
        printFailure("init failed", QString::fromLocal8Bit(e.what()));
    }
}

QString CrashLogService::_errorText(const QString& error, const QString& stackTrace, const QString& source) {
    // A null trace is written as "null"; an empty one leaves only a line break, which the trimming
    // removes.
    const QString trace = stackTrace.isNull() ? QStringLiteral("null") : stackTrace;
    const QString text = QStringLiteral("--- ") + source + QStringLiteral(" error ---\n") + error +
                         QLatin1Char('\n') + trace;
    return SecretRedactor::redactSecrets(trimmedEnd(text));
}

QCoro::Task<void> CrashLogService::logError(const QString& error, const QString& stackTrace,
                                            const QString& source) {
    // The entry is built before anything suspends, so the reference parameters need not outlive
    // the call, even if the caller does not await the task.
    auto appending = _append(_errorText(error, stackTrace, source));
    co_await appending;
}

QCoro::Task<void> CrashLogService::logEvent(const QString& text) {
    auto appending = _append(QStringLiteral("[event] ") + SecretRedactor::redactSecrets(text));
    co_await appending;
}

// Writes before it returns, without waiting for lock_ or needing the event loop to run again.
void CrashLogService::logErrorNow(const QString& error, const QString& stackTrace, const QString& source) {
    if (file_.isEmpty()) return;
    try {
        _write(_errorText(error, stackTrace, source));
    } catch (const std::exception& e) {
        printFailure("append failed", QString::fromLocal8Bit(e.what()));
    }
}

QCoro::Task<void> CrashLogService::_append(QString text) {
    if (file_.isEmpty()) co_return;
    // The text is captured by copy because the body may run later, once the lock is free. Write
    // errors are handled inside, so they do not reach whoever awaits the entry.
    auto task = lock_.synchronized<void>([this, text]() -> QCoro::Task<void> {
        try {
            _write(text);
        } catch (const std::exception& e) {
            printFailure("append failed", QString::fromLocal8Bit(e.what()));
        }
        co_return;
    });
    co_await task;
}

void CrashLogService::_write(const QString& text) const {
    QFile file(file_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray entry = (timeStamp(nowMicros()) + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8();
    // A short write counts as a failure too, and flushing makes the size read below include this
    // entry.
    if (file.write(entry) != entry.size() || !file.flush())
        throw std::runtime_error(file.errorString().toStdString());
    const qint64 size = file.size();
    file.close();
    if (size <= maxFileSize) return;

    // Keep the newer half, starting at a whole line.
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    const QString all = QString::fromUtf8(file.readAll());
    file.close();
    // Half is counted in characters, not bytes, and the cut may fall inside a line, so everything
    // through the next line break goes as well. With "aaa", "bbb" and "ccc" on three lines, 12
    // characters, the cut at 6 leaves "b", a break and "ccc", and only the "ccc" line stays.
    QString rest = all.mid(all.size() / 2);
    const qsizetype lineEnd = rest.indexOf(QLatin1Char('\n'));
    if (lineEnd >= 0) rest = rest.mid(lineEnd + 1);
    const QByteArray truncated = (QStringLiteral("--- log truncated ---\n") + rest).toUtf8();
    // Written beside and renamed over, so a failure leaves the file as it was.
    const QString temporary = file_ + QStringLiteral(".tmp");
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(truncated) != truncated.size() ||
        !out.flush()) {
        out.close();
        QFile::remove(temporary);
        throw std::runtime_error(out.errorString().toStdString());
    }
    out.close();
    std::error_code ec;
    // std::filesystem::rename replaces an existing target, whereas QFile::rename refuses to.
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(file_).toStdString(), ec);
    if (ec) {
        QFile::remove(temporary);
        // The new entry is already in the log by now, so only the shortening is lost; the next
        // write finds the file still too large and tries again.
        throw std::runtime_error("cannot replace the log with its truncated form: " + ec.message());
    }
}

}  // namespace quillora
