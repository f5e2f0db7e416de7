#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

class AppStorageDirectoryResolver;
class AudioFilePicker;
class L10n;

// Brings audio files picked by the user into the recordings folder under new names and
// proposes a note title from each picked file's name.
class AudioImportService {
public:
    static const QStringList& audioExtensions();

    AudioImportService(const AppStorageDirectoryResolver& directories, AudioFilePicker& picker);

    // The picked files that exist; nothing when cancelled, when none exists or the dialog fails.
    QCoro::Task<std::optional<QStringList>> pickAudioFiles();
    // Copies `file` into the recordings folder as a new UUID with its lower-case extension;
    // answers the new path. Throws when the copy fails.
    QCoro::Task<QString> copyToAppDirectory(QString file);
    // A title for the imported note, in the language of `texts` (the note keeps it): a date
    // from voice-message names ("PTT-20240105-..."), a generic title for "voice_" and
    // "audio_" names, else the name without extension.
    static QString getFileNameWithoutExtension(const QString& file, const L10n& texts);

private:
    const AppStorageDirectoryResolver& directories_;
    AudioFilePicker& picker_;
};

}  // namespace quillora
