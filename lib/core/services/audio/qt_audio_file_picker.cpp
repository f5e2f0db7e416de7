/*
 * Asks for audio files with a modal dialog and answers the chosen paths, or nothing when it is
 * cancelled.
 */
#include "core/services/audio/qt_audio_file_picker.h"

#include <QFileDialog>
#include <stdexcept>

namespace quillora {

QCoro::Task<std::optional<QStringList>> QtAudioFilePicker::pickFiles(QStringList extensions) {
    QStringList patterns;
    for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
    // The extensions "mp3" and "wav" give the filter "Audio (*.mp3 *.wav)".
    const QString filter = QStringLiteral("Audio (%1)").arg(patterns.join(QLatin1Char(' ')));
    const QStringList chosen = QFileDialog::getOpenFileNames(nullptr, QString(), QString(), filter);
    if (chosen.isEmpty()) co_return std::nullopt;
    co_return chosen;
}

}  // namespace quillora
