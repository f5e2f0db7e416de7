/*
 * Turns an audio file into text as a coroutine, with the long engine run handed to a worker
 * thread. transcribe() works out the model path, converts the audio when needsConversion() asks
 * for it, runs runWhisper() through QtConcurrent and then removes the converted file. A failure in
 * the worker travels back as data in RunOutcome and is thrown only after that cleanup. The
 * directory lookup and the converter are replaceable functions, with defaults filled in by the
 * constructor.
 */
#include "core/services/transcription/whisper/whisper_bridge.h"

#include "core/services/audio/audio_converter_service.h"
#include "core/services/audio/wav_format.h"
#include "core/services/transcription/whisper/whisper.h"
#include "core/services/transcription/whisper/whisper_exception.h"
#include "core/services/transcription/whisper/whisper_library.h"
#include "core/storage/platform_directories.h"
#include "core/utils/logger.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <exception>

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("STT"));

// What a worker run answers: the text, or the failure to throw on the caller's side.
struct RunOutcome {
    QString text;
    QString language;
    // When this is set, text and language are empty and must not be used as a result.
    std::optional<WhisperException> failure;
};

// Takes the library as a shared_ptr by value, so it stays loaded for the whole run whoever else
// lets go of it. The handlers go from specific to general: WhisperException is itself a
// std::exception, so catching the general type first would lose its cause.
RunOutcome runWhisper(std::shared_ptr<WhisperLibrary> library, QString modelPath, QString wavPath, QString language) {
    try {
        Whisper whisper(*library, modelPath);
        QString text = whisper.infer(wavPath, language);
        return {std::move(text), whisper.language(), std::nullopt};
    } catch (const WhisperException& e) {
        return {{}, {}, e};
    } catch (const std::bad_alloc&) {
        return {{}, {}, WhisperException(QStringLiteral("out of memory during the Whisper run"), WhisperException::Cause::memory)};
    } catch (const std::exception& e) {
        return {{}, {}, WhisperException(QString::fromUtf8(e.what()))};
    }
}

}  // namespace

// The converter is replaced as a pair: without a convert function the default takes over both
// halves, even if a cleanup was given. A convert without a cleanup is accepted, and its output is
// then left in place.
WhisperBridge::WhisperBridge(std::shared_ptr<WhisperLibrary> library, DirectoryLocator directory, WavConverter converter)
    : _library(std::move(library)), _locator(std::move(directory)), _converter(std::move(converter)) {
    if (!_locator) _locator = [] { return PlatformDirectories::applicationSupport(); };
    if (!_converter.convert) _converter = defaultConverter();
}

QString WhisperBridge::modelDirectory() {
    // Only a non-empty answer is kept, so after a failure the next call asks the locator again.
    if (!_directory) {
        const QString found = _locator();
        if (found.isEmpty()) throw WhisperException(QStringLiteral("the application-support directory is unavailable"));
        _directory = found;
    }
    return *_directory;
}

QString WhisperBridge::getPath(WhisperModel model) { return WhisperModels::getPath(model, modelDirectory()); }

bool WhisperBridge::runtimeAvailable() { return _library && _library->available(); }

// The parameters are taken by value because the coroutine outlives the call that started it.
// Members are read again after each co_await, so the bridge must stay alive until the task ends.
QCoro::Task<WhisperTranscribeResult> WhisperBridge::transcribe(QString audioPath, QString language, WhisperModel model) {
    // Resolved first, so that a missing directory fails before any time goes into decoding.
    const QString modelPath = getPath(model);
    QString wavPath = audioPath;
    std::optional<QString> converted;
    if (needsConversion(audioPath)) {
        if (!QFileInfo::exists(audioPath))
            throw WhisperException(QStringLiteral("Input audio file not found: ") + audioPath, WhisperException::Cause::audio);
        std::optional<QString> output;
        try {
            auto conversion = _converter.convert(audioPath);
            output = co_await std::move(conversion);
        } catch (const std::exception& e) {
            // A converter that throws ends up like one that answers nothing: the detail goes to
            // the log and the caller gets the conversion cause below.
            kLog.warning(QStringLiteral("WAV conversion could not run: ") + QString::fromUtf8(e.what()));
        }
        if (!output)
            throw WhisperException(QStringLiteral("Failed to convert audio to WAV. Is FFmpeg available?"),
                                   WhisperException::Cause::conversion);
        // Set only for a file the converter made, which keeps the cleanup away from the caller's
        // own WAV.
        converted = output;
        wavPath = *output;
        const QFileInfo info(wavPath);
        kLog.debug(QStringLiteral("Converted WAV %1: exists=%2 size=%3")
                       .arg(wavPath, info.exists() ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(info.size()));
    }

    RunOutcome outcome;
    if (!_library) {
        // Recorded rather than thrown, so that a converted file is still removed below.
        outcome.failure = WhisperException(QStringLiteral("libwhisper is not loaded!"), WhisperException::Cause::library);
    } else {
        const QString engineLanguage = language.isEmpty() ? QStringLiteral("auto") : language;
        auto future = QtConcurrent::run(runWhisper, _library, modelPath, wavPath, engineLanguage);
        outcome = co_await future;
    }
    // Must come before the throw, or a failed run would leave its temporary file behind.
    if (converted && _converter.cleanup) _converter.cleanup(*converted);
    if (outcome.failure) throw *outcome.failure;
    // Each segment text ends in a line break, so the joined text is trimmed at both ends.
    co_return WhisperTranscribeResult{outcome.text.trimmed(), outcome.language};
}

// The name decides first, in any letter case: "talk.mp3" is converted without a look at its
// header. For a ".WAV" the header decides, so a readable one that isSpeechPcm() turns down is
// converted as well.
bool WhisperBridge::needsConversion(const QString& audioPath) {
    if (!audioPath.toLower().endsWith(QLatin1String(".wav"))) return true;
    // A WAV whose header cannot be read goes to whisper.cpp's reader as it is, which names
    // what is wrong with it; only a readable header of another format is decoded.
    const std::optional<WavFormat> format = WavFormat::read(audioPath);
    if (!format || format->isSpeechPcm()) return false;
    kLog.info(QStringLiteral("%1 is %2 Hz, %3 channel(s), %4-bit (format %5): converting it first")
                  .arg(audioPath)
                  .arg(format->sampleRate)
                  .arg(format->channels)
                  .arg(format->bitsPerSample)
                  .arg(format->formatTag));
    return true;
}

WhisperBridge::WavConverter WhisperBridge::defaultConverter() {
    WavConverter converter;
    converter.convert = [](QString audioPath) { return AudioConverterService::convertToWav(audioPath); };
    converter.cleanup = [](const QString& path) { AudioConverterService::cleanupTempFile(path); };
    return converter;
}

}  // namespace quillora
