#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

class MethodChannel;

// The application's side of "com.quillora/audio_converter": the runner decodes audio
// files to 16 kHz mono 16-bit WAV for the local engines and joins recordings for a note
// merge. Holds no state besides the channel, which the start-up wiring attaches.
class AudioConverterService {
public:
    static constexpr const char* channelName = "com.quillora/audio_converter";
    static constexpr int sampleRate = 16000;
    static constexpr int channels = 1;

    // The channel the operations use (not owned); null detaches it.
    static void setChannel(MethodChannel* channel);
    static MethodChannel* channel();

    // Decodes `inputPath` to WAV at `outputPath`, by default `defaultOutputPath(inputPath)`.
    // Answers the output path, or nothing when the runner reports a failed conversion.
    // Throws AudioConverterException when the channel cannot be used at all.
    static QCoro::Task<std::optional<QString>> convertToWav(QString inputPath,
                                                            std::optional<QString> outputPath = std::nullopt);
    // The input's name without extension and "_whisper.wav", in the temporary directory.
    static QString defaultOutputPath(const QString& inputPath);
    // Deletes a temporary file this service named; files the caller named are left alone.
    static void cleanupTempFile(const QString& path);
    // Joins the inputs into `outputPath`: one input answers itself without a call, none
    // answers nothing. A failed join answers nothing; a runner without the method throws.
    static QCoro::Task<std::optional<QString>> mergeAudioFiles(QStringList inputPaths, QString outputPath);
};

}  // namespace quillora
