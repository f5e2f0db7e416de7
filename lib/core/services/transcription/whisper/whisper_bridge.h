#pragma once

#include "core/services/transcription/whisper/whisper_model.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class WhisperLibrary;

struct WhisperTranscribeResult {
    QString text;
    // The language whisper.cpp transcribed in (the detected one when none was given).
    QString language;
};

// Finds the model files and turns any audio file into Whisper text: a file that is not
// already 16 kHz mono 16-bit PCM WAV (by its header, not its name) is first decoded to a
// temporary one, the run itself happens on a worker thread so the window stays
// responsive, and the temporary WAV is removed whatever happens.
class WhisperBridge {
public:
    // Turns an audio file into a 16 kHz mono 16-bit WAV and answers its path (nothing on
    // failure); `cleanup` removes what `convert` made.
    struct WavConverter {
        std::function<QCoro::Task<std::optional<QString>>(QString audioPath)> convert;
        std::function<void(const QString& wavPath)> cleanup;
    };
    // The model directory; empty or a throw means it cannot be determined.
    using DirectoryLocator = std::function<QString()>;

    // A bridge without a library answers paths only (the settings screens' use).
    explicit WhisperBridge(std::shared_ptr<WhisperLibrary> library = nullptr, DirectoryLocator directory = {},
                           WavConverter converter = {});

    // The application-support directory by default; looked up once and kept.
    QString modelDirectory();
    // Full path of the model's file; throws WhisperException when there is no directory.
    QString getPath(WhisperModel model);
    // Whether whisper.cpp itself can run here: the library is found, of the bound release
    // and complete. A bridge without a library cannot run.
    bool runtimeAvailable();

    // `language` is a two-letter code, or empty for detection by the engine.
    QCoro::Task<WhisperTranscribeResult> transcribe(QString audioPath, QString language, WhisperModel model);

    // The runner's audio converter channel.
    static WavConverter defaultConverter();
    // Whether the file must be decoded before whisper.cpp can read its samples.
    static bool needsConversion(const QString& audioPath);

private:
    std::shared_ptr<WhisperLibrary> _library;
    DirectoryLocator _locator;
    WavConverter _converter;
    std::optional<QString> _directory;
};

}  // namespace quillora
