/*
 * Brings audio files from elsewhere into the recordings folder through separate steps for the
 * caller to combine: choosing files, copying one, and deriving a title from a file name. A failed
 * dialog is logged and answered like a cancelled one, whereas a failed copy throws. The copy gets
 * a random name, so a title has to be derived from the source path.
 */
#include "core/services/audio/audio_import_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <exception>
#include <stdexcept>

#include "core/database/file_system_exception.h"
#include "core/services/audio/audio_file_picker.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"
#include "l10n/l10n.h"

namespace quillora {

namespace {

void print(const QString& message) { Logger::print(QStringLiteral("[AUDIO_IMPORT] ") + message); }

}  // namespace

const QStringList& AudioImportService::audioExtensions() {
    static const QStringList extensions{"mp3", "wav",  "ogg", "opus", "m4a", "aac",
                                        "flac", "wma", "amr", "3gp",  "mp4", "webm"};
    return extensions;
}

AudioImportService::AudioImportService(const AppStorageDirectoryResolver& directories, AudioFilePicker& picker)
    : directories_(directories), picker_(picker) {}

QCoro::Task<std::optional<QStringList>> AudioImportService::pickAudioFiles() {
    std::optional<QStringList> chosen;
    try {
        chosen = co_await picker_.pickFiles(audioExtensions());
    } catch (const std::exception& e) {
        print(QStringLiteral("File dialog failed: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    } catch (...) {
        print(QStringLiteral("File dialog failed"));
        co_return std::nullopt;
    }
    if (!chosen) co_return std::nullopt;
    // Entries that are not existing files are dropped. If none remains the answer is the same as
    // for a cancelled dialog, so a returned list holds at least one file.
    QStringList existing;
    for (const QString& file : *chosen)
        if (QFileInfo(file).isFile()) existing << file;
    if (existing.isEmpty()) co_return std::nullopt;
    co_return existing;
}

QCoro::Task<QString> AudioImportService::copyToAppDirectory(QString file) {
    const QString directory = co_await directories_.audioDirectory();
    const QString suffix = QFileInfo(file).suffix().toLower();
    // A fresh UUID keeps repeated imports of one file apart, which matters because QFile::copy
    // does not overwrite an existing target. "Song.MP3" gets a UUID ending in ".mp3"; a file
    // without a suffix gets no trailing dot. Such a name cannot start with "quillora_", so the
    // audio audit does not take it for an orphan.
    const QString name =
        QUuid::createUuid().toString(QUuid::WithoutBraces) + (suffix.isEmpty() ? QString() : "." + suffix);
    const QString target = QDir(directory).filePath(name);
    QFile source(file);
    if (!source.copy(target)) {
        throw FileSystemException(QStringLiteral("Cannot copy %1 to %2: %3").arg(file, target, source.errorString()));
    }
    print(QStringLiteral("Copied %1 -> %2").arg(file, target));
    co_return target;
}

QString AudioImportService::getFileNameWithoutExtension(const QString& file, const L10n& texts) {
    const QString name = QFileInfo(file).completeBaseName();
    // The prefixes are matched with their case, so "ptt-1.opus" falls through and keeps its name
    // "ptt-1".
    if (name.startsWith(QStringLiteral("PTT-")) || name.startsWith(QStringLiteral("AUD-"))) {
        static const QRegularExpression eightDigits(QStringLiteral("[0-9]{8}"));
        const QRegularExpressionMatch match = eightDigits.match(name);
        if (!match.hasMatch()) return texts.importedRecordingTitle();
        const QString digits = match.captured();
        // The digits are read as year, month, day and turned round: "PTT-20240315-WA0007" yields
        // 20240315 and then "15.03.2024".
        return texts.importedRecordingDatedTitle(QStringLiteral("%1.%2.%3").arg(digits.mid(6, 2), digits.mid(4, 2), digits.left(4)));
    }
    // These names get the undated title even when digits follow the prefix, as in
    // "voice_20240315".
    if (name.startsWith(QStringLiteral("voice_")) || name.startsWith(QStringLiteral("audio_"))) return texts.importedRecordingTitle();
    return name;
}

}  // namespace quillora
