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

TranscriptionException modelDownloadNeeded(const QString& message) {
    TranscriptionException::Options options;
    options.needsModelDownload = true;
    return TranscriptionException(message, options);
}

}  // namespace

OnDeviceTranscriptionEngines::OnDeviceTranscriptionEngines(TranscriptionSettings& settings,
                                                           std::shared_ptr<WhisperBridge> bridge,
                                                           ParakeetTranscriber* parakeet)
    : _settings(settings), _bridge(std::move(bridge)), _parakeet(parakeet) {}

QCoro::Task<bool> OnDeviceTranscriptionEngines::isWhisperModelAvailable() {
    try {
        const QString setting = co_await _settings.getWhisperLocalModel();
        const WhisperModel model = WhisperModels::resolve(setting);
        const QFileInfo file(_bridge->getPath(model));
        const bool usable = WhisperModels::isWholeFile(file.filePath());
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

QCoro::Task<TranscriptionResult> OnDeviceTranscriptionEngines::transcribeWhisperLocal(QString audioPath, QString language) {
    try {
        auto run = _transcribeWhisperLocal(audioPath, language);
        co_return co_await std::move(run);
    } catch (const TranscriptionException&) {
        throw;
    } catch (const std::exception& e) {
        throw TranscriptionException(QStringLiteral("Whisper chyba: ") + describe(e));
    }
}

QCoro::Task<TranscriptionResult> OnDeviceTranscriptionEngines::_transcribeWhisperLocal(QString audioPath, QString language) {
    if (!QFileInfo(audioPath).isFile()) throw TranscriptionException(QStringLiteral("Audio súbor neexistuje: ") + audioPath);

    const QString setting = co_await _settings.getWhisperLocalModel();
    if (setting.trimmed().isEmpty())
        throw TranscriptionException(QStringLiteral("Whisper model nie je nastavený. Stiahnite model v nastaveniach."));

    WhisperModel model = WhisperModel::base;
    QString modelPath;
    try {
        model = WhisperModels::resolve(setting);
        modelPath = _bridge->getPath(model);
    } catch (const std::exception& e) {
        throw TranscriptionException(QStringLiteral("Nepodarilo sa nájsť Whisper model: ") + describe(e));
    }

    const QFileInfo modelFile(modelPath);
    kLog.debug(QStringLiteral("Whisper model %1 at %2 (%3 bytes)")
                   .arg(WhisperModels::name(model), modelPath)
                   .arg(modelFile.exists() ? modelFile.size() : -1));
    if (!modelFile.isFile())
        throw modelDownloadNeeded(QStringLiteral("Whisper model \"%1\" nie je stiahnutý. Stiahnite ho v nastaveniach.")
                                      .arg(WhisperModels::name(model)));
    if (modelFile.size() < kMinimumModelBytes)
        throw modelDownloadNeeded(QStringLiteral("Whisper model je poškodený. Stiahnite ho znova v nastaveniach."));

    const QString mapped = LanguageMapper::toWhisperFormat(language);
    const QString engineLanguage = mapped == QLatin1String("auto") ? QString() : mapped;
    kLog.debug(QStringLiteral("Whisper audio %1, language \"%2\"").arg(audioPath, engineLanguage));

    QElapsedTimer stopwatch;
    stopwatch.start();
    WhisperTranscribeResult result;
    try {
        auto run = _bridge->transcribe(audioPath, engineLanguage, model);
        result = co_await std::move(run);
    } catch (const WhisperException& e) {
        bool needsDownload = false;
        const QString message = describeWhisperFailure(e, &needsDownload);
        kLog.error(QStringLiteral("Whisper run failed: ") + describe(e));
        if (needsDownload) throw modelDownloadNeeded(message);
        throw TranscriptionException(message);
    } catch (const std::exception& e) {
        bool needsDownload = false;
        const QString message = describeWhisperFailure(describe(e), &needsDownload);
        kLog.error(QStringLiteral("Whisper run failed: ") + describe(e));
        if (needsDownload) throw modelDownloadNeeded(message);
        throw TranscriptionException(message);
    }
    const qint64 elapsed = stopwatch.elapsed();
    const QString text = result.text.trimmed();
    kLog.debug(QStringLiteral("Whisper took %1 ms: %2").arg(elapsed).arg(text.left(150)));

    TranscriptionResult answer;
    answer.text = text;
    answer.language = language;
    answer.durationMs = elapsed;
    answer.provider = TranscriptionProvider::whisperLocal;
    answer.isFallback = false;
    co_return answer;
}

QString OnDeviceTranscriptionEngines::describeWhisperFailure(const QString& description, bool* needsModelDownload) {
    const QString lower = description.toLower();
    if (needsModelDownload) *needsModelDownload = false;
    if (lower.contains(QLatin1String("null")) || lower.contains(QLatin1String("nosuchmethod"))) {
        if (needsModelDownload) *needsModelDownload = true;
        return QStringLiteral("Whisper model nie je správne načítaný. Skúste ho stiahnuť znova.");
    }
    if (lower.contains(QLatin1String("memory")) || lower.contains(QLatin1String("allocation")))
        return QStringLiteral("Nedostatok pamäte pre Whisper. Skúste menší model.");
    if (lower.contains(QLatin1String("format")) || lower.contains(QLatin1String("codec")) ||
        lower.contains(QLatin1String("audio")))
        return QStringLiteral("Nepodporovaný formát audio súboru.");
    return QStringLiteral("Whisper chyba: ") + description;
}

QString OnDeviceTranscriptionEngines::describeWhisperFailure(const WhisperException& failure, bool* needsModelDownload) {
    if (needsModelDownload) *needsModelDownload = false;
    switch (failure.cause()) {
    case WhisperException::Cause::model:
        if (needsModelDownload) *needsModelDownload = true;
        return QStringLiteral("Whisper model nie je správne načítaný. Skúste ho stiahnuť znova.");
    case WhisperException::Cause::memory:
        return QStringLiteral("Nedostatok pamäte pre Whisper. Skúste menší model.");
    case WhisperException::Cause::conversion:
    case WhisperException::Cause::audio:
        return QStringLiteral("Nepodporovaný formát audio súboru.");
    case WhisperException::Cause::library:
    case WhisperException::Cause::run:
    case WhisperException::Cause::files:
        return QStringLiteral("Whisper chyba: ") + Logger::sanitize(failure.message());
    case WhisperException::Cause::other:
        break;
    }
    return describeWhisperFailure(Logger::sanitize(failure.message()), needsModelDownload);
}

QCoro::Task<TranscriptionResult> OnDeviceTranscriptionEngines::transcribeParakeet(QString audioPath, QString language) {
    if (!_parakeet)
        throw TranscriptionException(QStringLiteral("Parakeet chyba: the Parakeet engine is not part of this build"));
    QElapsedTimer stopwatch;
    stopwatch.start();
    QString text;
    try {
        auto run = _parakeet->transcribe(audioPath);
        text = co_await std::move(run);
    } catch (const ParakeetException& e) {
        throw TranscriptionException(QStringLiteral("Parakeet chyba: ") + Logger::sanitize(e.message()));
    }
    TranscriptionResult answer;
    answer.text = text.trimmed();
    answer.language = language;
    answer.durationMs = stopwatch.elapsed();
    answer.provider = TranscriptionProvider::parakeetLocal;
    answer.isFallback = false;
    kLog.debug(QStringLiteral("Parakeet took %1 ms").arg(answer.durationMs));
    co_return answer;
}

}  // namespace quillora
