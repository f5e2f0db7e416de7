/*
 * Finds a writable directory by trial and tracks down audio files whose stored path has gone
 * stale. The coroutines are thin wrappers: each hands its blocking Sync counterpart to onWorker,
 * which runs it on a pool thread and raises any failure again as StorageDirectoryError. Writing
 * accepts the first base that passes a create, sync and delete probe. Lookup tries the stored
 * folder first, then gathers hits from the other known folders, and reports a file only when the
 * hit is unique and no folder was left in doubt.
 */
#include "core/storage/app_storage_directory_resolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent>
#include <chrono>
#include <filesystem>
#include <functional>
#include <qcoro/qcorofuture.h>
#include <system_error>
#include <unistd.h>

#include "core/storage/platform_directories.h"
#include "core/storage/recordings_folder_names.h"
#include "core/storage/storage_directory_error.h"

namespace quillora {

namespace {

const QString kLogs = QStringLiteral("logs");

// An empty base must not reach QDir, which would take it as the current working directory and put
// files wherever the process was started.
QString requireBase(const QString& base, const char* what) {
    if (base.isEmpty()) throw StorageDirectoryError(QStringLiteral("The %1 directory is unknown").arg(what));
    return base;
}

QString applicationSupportBase() { return requireBase(PlatformDirectories::applicationSupport(), "application support"); }
QString documentsBase() { return requireBase(PlatformDirectories::documents(), "documents"); }

QString errorText(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

// Runs blocking file-system work off the UI thread. A worker cannot hand its own exception
// type back through QFuture, so the storage error is carried as text and raised again here.
template <typename T>
QCoro::Task<T> onWorker(std::function<T()> work) {
    struct Outcome {
        std::optional<T> value;
        QString error;
    };
    // Named, not a temporary of the co_await expression: g++ 12 destroys those twice.
    QFuture<Outcome> future = QtConcurrent::run([work]() -> Outcome {
        try {
            return {work(), {}};
        } catch (const std::exception& e) {
            return {std::nullopt, errorText(e)};
        }
    });
    const Outcome outcome = co_await future;
    // No value means that work threw; its text then sits in error.
    if (!outcome.value) throw StorageDirectoryError(outcome.error);
    co_return *outcome.value;
}

}  // namespace

QString existingAudioStatusText(ExistingAudioStatus status) {
    switch (status) {
    case ExistingAudioStatus::found: return QStringLiteral("ExistingAudioStatus.found");
    case ExistingAudioStatus::missing: return QStringLiteral("ExistingAudioStatus.missing");
    case ExistingAudioStatus::ambiguous: return QStringLiteral("ExistingAudioStatus.ambiguous");
    case ExistingAudioStatus::unavailable: return QStringLiteral("ExistingAudioStatus.unavailable");
    }
    return {};
}

AppStorageDirectoryResolver& AppStorageDirectoryResolver::instance() {
    static AppStorageDirectoryResolver resolver;
    return resolver;
}

QCoro::Task<QString> AppStorageDirectoryResolver::audioDirectory() const {
    auto task = onWorker<QString>([this] { return resolveWritableDirectorySync(RecordingsFolderNames::current); });
    co_return co_await task;
}

QCoro::Task<QString> AppStorageDirectoryResolver::crashLogDirectory() const {
    auto task = onWorker<QString>([this] { return resolveWritableDirectorySync(kLogs); });
    co_return co_await task;
}

QCoro::Task<ExistingAudioResolution> AppStorageDirectoryResolver::resolveExistingAudio(
    const QString& storedPath) const {
    // The lambda copies the path because the worker runs while this coroutine is suspended, and
    // storedPath is only a reference to the caller's string.
    auto task = onWorker<ExistingAudioResolution>([this, storedPath] { return resolveExistingAudioSync(storedPath); });
    co_return co_await task;
}

QString AppStorageDirectoryResolver::resolveWritableDirectorySync(const QString& name) const {
    // Kept as functions, not ready paths, so that an unknown base throws inside the try below and
    // the next one still gets its turn. The order is the preference, and the final message carries
    // only the last base's error.
    const std::function<QString()> bases[] = {applicationSupportBase, documentsBase};
    QString lastError;
    for (const auto& base : bases) {
        try {
            const QString directory = QDir(base()).filePath(name);
            _ensureWritable(directory);
            return directory;
        } catch (const std::exception& e) {
            lastError = errorText(e);
        }
    }
    throw StorageDirectoryError(QStringLiteral("No writable Quillora application directory is available: ") +
                                lastError);
}

void AppStorageDirectoryResolver::_ensureWritable(const QString& directory) {
    if (!QDir().mkpath(directory))
        throw StorageDirectoryError(QStringLiteral("Cannot create directory %1").arg(directory));
    // Process id and microseconds keep probes of concurrent processes or successive calls from
    // sharing a name.
    const QString probe =
        QDir(directory).filePath(QStringLiteral(".quillora_write_probe_%1_%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count()));
    QFile file(probe);
    QString failure;
    // Each step runs only if the one before succeeded. flush empties Qt's buffer into the system
    // and fsync pushes it to the device, so an error that a buffered write would hide, such as a
    // full disk, shows up here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QByteArray(1, '\0')) != 1 ||
        !file.flush() || ::fsync(file.handle()) != 0) {
        // The error text has to be taken before close(), which resets it.
        failure = QStringLiteral("Cannot write to %1: %2").arg(directory, file.errorString());
    }
    file.close();
    if (failure.isEmpty() && !QFile::remove(probe))
        failure = QStringLiteral("Cannot delete the write probe in %1").arg(directory);
    if (!failure.isEmpty()) {
        // Best effort to leave no probe behind; its result is ignored because the first failure is
        // the one to report.
        if (QFile::exists(probe)) QFile::remove(probe);
        throw StorageDirectoryError(failure);
    }
}

// Searches one folder without descending, ignoring case, and returns the first match under its
// spelling on disk. Symbolic links are not followed, so a link to an audio file is no match. The
// incomplete flag tells "not there" from "could not look".
AppStorageDirectoryResolver::FolderSearch AppStorageDirectoryResolver::_findFile(const QString& folder,
                                                                                  const QString& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(QFile::encodeName(folder).toStdString()), ec);
    const auto failed = [&ec] {
        // A folder that does not exist is no reason for doubt; anything else may hide the file.
        const bool absent = ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
        return FolderSearch{std::nullopt, !absent};
    };
    if (ec) return failed();
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return failed();
        std::error_code statusError;
        if (it->symlink_status(statusError).type() != fs::file_type::regular) continue;
        const QString entryName = QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
        if (entryName.compare(name, Qt::CaseInsensitive) == 0)
            return {QFile::decodeName(QByteArray::fromStdString(it->path().string())), false};
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // has to be caught after it; otherwise a half-read folder would count as fully searched.
    if (ec) return failed();
    return {};
}

ExistingAudioResolution AppStorageDirectoryResolver::resolveExistingAudioSync(const QString& storedPath) const {
    // Both separators count, so a path written on another platform still gives its file name. For
    // "/old/rec/a.wav" the separator is at 8, the name is "a.wav" and the folder "/old/rec".
    const qsizetype separator = std::max(storedPath.lastIndexOf(QLatin1Char('/')), storedPath.lastIndexOf(QLatin1Char('\\')));
    const QString name = storedPath.mid(separator + 1);
    if (name.isEmpty()) return {ExistingAudioStatus::missing, {}};

    // A bare name is looked up in the working directory; for "/a.wav" the part before the
    // separator is empty and stands for the root.
    const QString ownFolder = separator >= 0 ? storedPath.left(separator) : QStringLiteral(".");
    const FolderSearch own = _findFile(ownFolder.isEmpty() ? QStringLiteral("/") : ownFolder, name);
    if (own.file) return {ExistingAudioStatus::found, *own.file};

    bool incomplete = own.incomplete;
    QStringList candidates;
    // Each lookup fails on its own: an unknown base costs only its own folders and marks the
    // search incomplete. The first one also creates and probes the directory, and usually names a
    // folder that a later lookup lists again.
    const std::function<QStringList()> lookups[] = {
        [this] { return QStringList{resolveWritableDirectorySync(RecordingsFolderNames::current)}; },
        [] {
            const QDir documents(documentsBase());
            return QStringList{documents.path(), documents.filePath(RecordingsFolderNames::legacy),
                               documents.filePath(RecordingsFolderNames::current)};
        },
        [] { return QStringList{QDir(applicationSupportBase()).filePath(RecordingsFolderNames::current)}; },
    };
    for (const auto& lookup : lookups) {
        try {
            candidates += lookup();
        } catch (const std::exception&) {
            incomplete = true;
        }
    }

    QSet<QString> seen;
    QString firstHit;
    for (const QString& folder : candidates) {
        const FolderSearch search = _findFile(folder, name);
        incomplete = incomplete || search.incomplete;
        if (!search.file) continue;
        // The normalised, lower-case path makes one file reached through two candidates count
        // once. The result keeps the original spelling, from the earliest candidate.
        const QString key = QDir::cleanPath(QFileInfo(*search.file).absoluteFilePath()).toLower();
        if (seen.isEmpty()) firstHit = *search.file;
        seen.insert(key);
    }
    // The order matters. Two distinct hits stay ambiguous whatever an unread folder holds, whereas
    // a single hit or none proves nothing while a folder is in doubt, since a second copy could be
    // there.
    if (seen.size() > 1) return {ExistingAudioStatus::ambiguous, {}};
    if (incomplete) return {ExistingAudioStatus::unavailable, {}};
    if (seen.size() == 1) return {ExistingAudioStatus::found, firstHit};
    return {ExistingAudioStatus::missing, {}};
}

}  // namespace quillora
