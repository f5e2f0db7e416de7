/*
 * Runs Whisper and Parakeet on this machine and turns their failures into TranscriptionException.
 * A Whisper run passes through a wrapper that converts stray errors, then through checks of the
 * audio file, the model setting and the model file, and only then reaches the bridge. A failed run
 * is sorted by the engine's own cause where that is specific, otherwise by words in its message.
 * Parakeet takes a shorter path with no model checks here. Both fill the same result type, with
 * trimmed text, the requested language and the elapsed time.
 */
#include "core/services/transcription/on_device_transcription_engines.h"

#include "core/services/transcription/parakeet_exception.h"
#include "core/services/transcription/parakeet_transcriber.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/services/transcription/transcription_settings.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/transcription/whisper/whisper_exception.h"
#include "core/utils/language_mapper.h"
#include "core/utils/logger.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <exception>

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("STT"));

QString describe(const std::exception& e) { return Logger::sanitize(QString::fromUtf8(e.what())); }

using Cause = TranscriptionFailure::Cause;

const QString kWhisper = QStringLiteral("Whisper");

// Told by the code, whatever the wording: the message is for the logs.
TranscriptionException modelDownloadNeeded(const QString& message) {
    TranscriptionException::Options options;
    options.needsModelDownload = true;
    return TranscriptionException(message, options);
}

// For a model that is present but did not load; it carries the download flag, like a missing or
// damaged file.
TranscriptionException modelNotLoaded() {
    return modelDownloadNeeded(QStringLiteral("Whisper model is not loaded correctly. Try downloading it again."));
}

TranscriptionException modelNotChosen() {
    return TranscriptionException::because({Cause::whisperModelNotChosen, {}},
                                           QStringLiteral("Whisper model is not set. Download a model in the settings."));
}

// The description goes in twice: as the argument of the cause and at the end of the message.
TranscriptionException modelNotFound(const QString& description) {
    return TranscriptionException::because({Cause::whisperModelNotFound, {description}},
                                           QStringLiteral("Could not find the Whisper model: ") + description);
}

TranscriptionException outOfMemory() {
    return TranscriptionException::because({Cause::whisperOutOfMemory, {}},
                                           QStringLiteral("Not enough memory for Whisper. Try a smaller model."));
}

TranscriptionException unreadableAudio() {
    return TranscriptionException::because({Cause::audioFormatUnreadable, {}}, QStringLiteral("Unsupported audio file format."));
}

}  // namespace

// Settings and the Parakeet transcriber are not owned and must outlive this object; the bridge is
// shared.
OnDeviceTranscriptionEngines::OnDeviceTranscriptionEngines(TranscriptionSettings& settings,
                                                           std::shared_ptr<WhisperBridge> bridge,
                                                           ParakeetTranscriber* parakeet)
    : _settings(settings), _bridge(std::move(bridge)), _parakeet(parakeet) {}

// Goes from setting to model to path to file check, and answers false when any of these throws a
// standard exception, so a caller can treat an unreadable setting like a missing model.
QCoro::Task<bool> OnDeviceTranscriptionEngines::isWhisperModelAvailable() {
    try {
        const QString setting = co_await _settings.getWhisperLocalModel();
        const WhisperModel model = WhisperModels::resolve(setting);
        const QFileInfo file(_bridge->getPath(model));
        const bool usable = WhisperModels::isWholeFile(file.filePath());
        // A size of -1 in the log means the file does not exist, which sets it apart from an empty
        // file of 0 bytes.
        kLog.debug(QStringLiteral("Local model %1 at %2: %3 bytes, %4")
                       .arg(WhisperModels::name(model), file.filePath())
                       .arg(file.exists() ? file.size() : -1)
                       .arg(usable ? QStringLiteral("usable") : QStringLiteral("not usable")));
        co_return usable;
    } catch (const std::exception& e) {
        kLog.debug(QStringLiteral("Local model check failed: ") + describe(e));
    }
    co_return false;
}

// Does the work in _transcribeWhisperLocal and makes sure that standard exceptions leave here as
// TranscriptionException.
QCoro::Task<TranscriptionResult> OnDeviceTranscriptionEngines::transcribeWhisperLocal(QString audioPath, QString language) {
    try {
        auto run = _transcribeWhisperLocal(audioPath, language);
        co_return co_await std::move(run);
    } catch (const TranscriptionException&) {
        // Passed on unchanged to keep its cause and download flag. This handler must stay ahead of
        // the general one, which would wrap the error again as a plain engine failure.
        throw;
    } catch (const std::exception& e) {
        throw TranscriptionException::engineFailed(kWhisper, describe(e));
    }
}

// The checks run from the audio file to the model file, so the first problem found decides the
// error and the bridge is never started with a missing or too short model.
QCoro::Task<TranscriptionResult> OnDeviceTranscriptionEngines::_transcribeWhisperLocal(QString audioPath, QString language) {
    if (!QFileInfo(audioPath).isFile()) throw TranscriptionException::audioFileMissing(audioPath);

    const QString setting = co_await _settings.getWhisperLocalModel();
    // A blank setting, or one of spaces only, is reported as no model chosen before anything tries
    // to resolve it.
    if (setting.trimmed().isEmpty()) throw modelNotChosen();

    // Only a starting value: resolve either replaces it or throws.
    WhisperModel model = WhisperModel::base;
    QString modelPath;
    try {
        model = WhisperModels::resolve(setting);
        modelPath = _bridge->getPath(model);
    } catch (const std::exception& e) {
        // Covers both an unknown setting and a path that cannot be determined. A known path
        // without a file is a different case, handled below with the download flag.
        throw modelNotFound(describe(e));
    }

    const QFileInfo modelFile(modelPath);
    kLog.debug(QStringLiteral("Whisper model %1 at %2 (%3 bytes)")
                   .arg(WhisperModels::name(model), modelPath)
                   .arg(modelFile.exists() ? modelFile.size() : -1));
    if (!modelFile.isFile())
        throw modelDownloadNeeded(QStringLiteral("Whisper model \"%1\" is not downloaded. Download it in the settings.")
                                      .arg(WhisperModels::name(model)));
    // Checked after existence, so a short file is called damaged rather than not downloaded.
    if (modelFile.size() < kMinimumModelBytes)
        throw modelDownloadNeeded(QStringLiteral("Whisper model is damaged. Download it again in the settings."));

    const QString mapped = LanguageMapper::toWhisperFormat(language);
    // Automatic detection is passed to the bridge as an empty language; other mapped values go
    // through as they are.
    const QString engineLanguage = mapped == QLatin1String("auto") ? QString() : mapped;
    kLog.debug(QStringLiteral("Whisper audio %1, language \"%2\"").arg(audioPath, engineLanguage));

    // Started after the checks, so the reported duration covers the bridge's run and not the
    // settings or file lookups.
    QElapsedTimer stopwatch;
    stopwatch.start();
    WhisperTranscribeResult result;
    try {
        auto run = _bridge->transcribe(audioPath, engineLanguage, model);
        result = co_await std::move(run);
    } catch (const WhisperException& e) {
        kLog.error(QStringLiteral("Whisper run failed: ") + describe(e));
        // The typed exception is caught first because it knows its cause; the handler below has
        // only a description to judge by.
        throw whisperFailure(e);
    } catch (const std::exception& e) {
        kLog.error(QStringLiteral("Whisper run failed: ") + describe(e));
        throw whisperFailure(describe(e));
    }
    const qint64 elapsed = stopwatch.elapsed();
    const QString text = result.text.trimmed();
    // Only the first 150 characters of the transcript go to the log.
    kLog.debug(QStringLiteral("Whisper took %1 ms: %2").arg(elapsed).arg(text.left(150)));

    TranscriptionResult answer;
    answer.text = text;
    // This is the language the caller asked for, not the mapped one, so a request for "auto" is
    // answered with "auto".
    answer.language = language;
    answer.durationMs = elapsed;
    answer.provider = TranscriptionProvider::whisperLocal;
    answer.isFallback = false;
    co_return answer;
}

// Looks for keywords in the lowercased text, and the first group that matches wins. "Null result
// for audio" therefore counts as a model that is not loaded, although it also contains "audio",
// while "Memory allocation failed" counts as out of memory. Text without a keyword becomes a
// general engine failure that keeps the description.
TranscriptionException OnDeviceTranscriptionEngines::whisperFailure(const QString& description) {
    const QString lower = description.toLower();
    if (lower.contains(QLatin1String("null")) || lower.contains(QLatin1String("nosuchmethod"))) return modelNotLoaded();
    if (lower.contains(QLatin1String("memory")) || lower.contains(QLatin1String("allocation"))) return outOfMemory();
    if (lower.contains(QLatin1String("format")) || lower.contains(QLatin1String("codec")) ||
        lower.contains(QLatin1String("audio")))
        return unreadableAudio();
    return TranscriptionException::engineFailed(kWhisper, description);
}

// Maps the engine's own cause directly and uses the keyword search only when the cause is
// unspecific.
TranscriptionException OnDeviceTranscriptionEngines::whisperFailure(const WhisperException& failure) {
    switch (failure.cause()) {
    case WhisperException::Cause::model: return modelNotLoaded();
    case WhisperException::Cause::memory: return outOfMemory();
    case WhisperException::Cause::conversion:
    case WhisperException::Cause::audio: return unreadableAudio();
    // These causes are known but have no error of their own. They return here so that a word such
    // as "memory" in the message cannot move them to another kind.
    case WhisperException::Cause::library:
    case WhisperException::Cause::run:
    case WhisperException::Cause::files: return TranscriptionException::engineFailed(kWhisper, Logger::sanitize(failure.message()));
    case WhisperException::Cause::other: break;
    }
    // Reached for the cause "other", where the message is the only clue left.
    return whisperFailure(Logger::sanitize(failure.message()));
}

// The language is not passed to the transcriber; it is only copied into the answer.
QCoro::Task<TranscriptionResult> OnDeviceTranscriptionEngines::transcribeParakeet(QString audioPath, QString language) {
    // The pointer may be null, so this check must come before any use of it.
    if (!_parakeet)
        throw TranscriptionException::engineUnavailable(ParakeetException::engineName());
    QElapsedTimer stopwatch;
    stopwatch.start();
    QString text;
    try {
        auto run = _parakeet->transcribe(audioPath);
        // Only ParakeetException is translated below; other exceptions reach the caller unchanged,
        // unlike in the Whisper path.
        text = co_await std::move(run);
    } catch (const ParakeetException& e) {
        // The message, for the log, as before; the user is told by the cause when shown.
        throw TranscriptionException::because(
            {TranscriptionFailure::Cause::parakeetFailed,
             {ParakeetException::causeName(e.cause()), Logger::sanitize(e.argument())}},
            ParakeetException::engineName() + QStringLiteral(" error: ") + Logger::sanitize(e.message()));
    }
    TranscriptionResult answer;
    answer.text = text.trimmed();
    answer.language = language;
    // Read after the transcription has finished, so it includes the whole wait.
    answer.durationMs = stopwatch.elapsed();
    answer.provider = TranscriptionProvider::parakeetLocal;
    answer.isFallback = false;
    kLog.debug(QStringLiteral("Parakeet took %1 ms").arg(answer.durationMs));
    co_return answer;
}

}  // namespace quillora
