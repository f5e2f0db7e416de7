/*
 * Runs one transcription from audio file to result. A call first checks the file, then reads the
 * provider and language from the settings, hands the work to the cloud or local engine chosen, and
 * falls back to local Whisper when a cloud engine fails. No result means that transcription is
 * switched off, while failures arrive as exceptions. A separate call can open the cloud connection
 * ahead of time, but transcribing doesn't depend on it. The settings and local engines are held by
 * reference, so they must outlive the service and its running coroutines.
 */
#include "core/services/transcription/unified_transcription_service.h"

#include "core/services/transcription/diarized_transcript_formatter.h"
#include "core/services/transcription/local_transcription_engines.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/services/transcription/transcription_settings.h"
#include "core/utils/logger.h"

#include <QFileInfo>
#include <exception>
#include <stdexcept>
#include "core/utils/trace_marks.h"

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("STT"));

// A WAV header alone is this long; anything not longer holds no audio.
constexpr qint64 kEmptyRecordingBytes = 44;

TranscriptionException emptyRecording() {
    return TranscriptionException::because({TranscriptionFailure::Cause::recordingEmpty, {}},
                                           QStringLiteral("Audio recording is empty or incomplete. Please record it again."));
}

// Rethrows the stored exception to get its type back, as an exception_ptr can't be inspected
// directly. Nothing escapes, so it can be used inside a catch block while another failure is being
// handled.
QString describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TranscriptionException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        // Text from other exceptions goes through the logger's sanitizer before it reaches a log
        // line; a TranscriptionException supplies its own wording.
        return Logger::sanitize(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

}  // namespace

UnifiedTranscriptionService::UnifiedTranscriptionService(TranscriptionSettings& settings,
                                                         ElevenLabsRealtimeTranscriptionService& realtime,
                                                         LocalTranscriptionEngines& local, NetworkThread* network,
                                                         SpeechToTextEndpoints endpoints)
    : _settings(settings), _local(local), _cloud(settings, realtime, network, std::move(endpoints)) {}

QString UnifiedTranscriptionService::formatDiarizedTranscript(const QJsonArray& words, const QString& label) {
    return DiarizedTranscriptFormatter::format(words, label);
}

QCoro::Task<std::optional<TranscriptionResult>> UnifiedTranscriptionService::transcribe(QString audioPath,
                                                                                        std::optional<QString> language,
                                                                                        bool forceDiarize, bool useRealtimeResult) {
    TraceMarks::mark("stt: transcribe");
    const QFileInfo file(audioPath);
    // Both file checks come before the provider is read, so a missing or empty recording throws
    // even when the provider is none, and never starts the fallback.
    if (!file.isFile()) throw TranscriptionException::audioFileMissing(audioPath);
    // The bound is inclusive: 44 bytes is refused, 45 goes on to an engine.
    if (file.size() <= kEmptyRecordingBytes) throw emptyRecording();

    const TranscriptionProvider provider = co_await _settings.getTranscriptionProvider();
    QString lang;
    // Only an absent language reads the default; one that is set but empty is passed on as it is.
    if (language) lang = *language;
    else lang = co_await _settings.getDefaultLanguage();
    kLog.info(QStringLiteral("Transcription start"));
    kLog.info(QStringLiteral("Provider: ") + transcriptionProviderName(provider));
    kLog.info(QStringLiteral("Language: ") + lang);
    kLog.info(QStringLiteral("Audio: ") + audioPath);

    if (provider == TranscriptionProvider::none) {
        kLog.info(QStringLiteral("Transcription provider is none; no engine runs"));
        co_return std::nullopt;
    }

    std::exception_ptr cloudFailure;
    try {
        // Awaited inside the try, so that a failure while the engine runs lands in the catch
        // below.
        co_return co_await _dispatch(provider, audioPath, lang, forceDiarize, useRealtimeResult);
    } catch (...) {
        // Failures of non-cloud providers go straight to the caller; a failed local Whisper run is
        // not repeated as its own fallback.
        if (!isCloudTranscriptionProvider(provider)) throw;
        // Kept for later because C++ forbids co_await inside a catch block, and the fallback has
        // to await.
        cloudFailure = std::current_exception();
    }

    // A network or key problem must not lose a dictation when the device can do the work.
    bool localUsable = false;
    try {
        localUsable = co_await _local.isWhisperModelAvailable();
    } catch (...) {
        // A failing model check counts as no model, so the caller gets the cloud failure rather
        // than the check's own.
        localUsable = false;
    }
    kLog.debug(localUsable ? QStringLiteral("Local Whisper model usable for fallback") : QStringLiteral("No usable local Whisper model"));
    if (!localUsable) std::rethrow_exception(cloudFailure);

    kLog.info(QStringLiteral("Cloud engine failed (%1); falling back to local Whisper").arg(describe(cloudFailure)));
    try {
        TranscriptionResult local = co_await _local.transcribeWhisperLocal(audioPath, lang);
        // Names the engine that did the work, not the one selected: when Groq fails, the result
        // says whisperLocal with isFallback set.
        local.provider = TranscriptionProvider::whisperLocal;
        local.isFallback = true;
        co_return local;
    } catch (...) {
        kLog.error(QStringLiteral("Local Whisper fallback failed: ") + describe(std::current_exception()));
        // The caller gets the local failure here; the cloud failure that led to it is only in the
        // log line above.
        throw;
    }
}

// Failures, including one from reading the settings, end in a debug log line, so awaiting this
// never throws them to the caller.
QCoro::Task<void> UnifiedTranscriptionService::openConnection() {
    // Only a head start: the upload opens its own connection whenever this one fails.
    try {
        const TranscriptionProvider provider = co_await _settings.getTranscriptionProvider();
        _cloud.openConnection(provider);
    } catch (...) {
        kLog.debug(QStringLiteral("No connection opened ahead: ") + describe(std::current_exception()));
    }
}

QCoro::Task<TranscriptionResult> UnifiedTranscriptionService::_dispatch(TranscriptionProvider provider, QString audioPath,
                                                                        QString language, bool forceDiarize, bool useRealtimeResult) {
    switch (provider) {
    case TranscriptionProvider::openai:
        kLog.info(QStringLiteral("Engine: OpenAI"));
        co_return co_await _cloud.transcribeOpenAI(audioPath, language);
    case TranscriptionProvider::groq:
        kLog.info(QStringLiteral("Engine: Groq"));
        co_return co_await _cloud.transcribeGroq(audioPath, language);
    case TranscriptionProvider::elevenlabs: {
        kLog.info(QStringLiteral("Engine: ElevenLabs"));
        const bool setting = co_await _settings.getDiarize();
        // Either source is enough: a job that forces diarization gets it with the setting off, but
        // can't turn it off when the setting is on.
        const bool diarize = forceDiarize || setting;
        kLog.info(QStringLiteral("[DIARIZE] forceDiarize=%1 setting=%2 realtime=%3")
                      .arg(forceDiarize ? "true" : "false", setting ? "true" : "false", useRealtimeResult ? "true" : "false"));
        co_return co_await _cloud.transcribeElevenLabs(audioPath, language, diarize, useRealtimeResult);
    }
    case TranscriptionProvider::whisperLocal:
        kLog.info(QStringLiteral("Engine: local Whisper"));
        co_return co_await _local.transcribeWhisperLocal(audioPath, language);
    case TranscriptionProvider::parakeetLocal:
        kLog.info(QStringLiteral("Engine: Parakeet"));
        co_return co_await _local.transcribeParakeet(audioPath, language);
    case TranscriptionProvider::none: break;
    }
    // transcribe() returns before dispatching none, so getting here means a broken caller or a
    // provider without a case.
    throw std::logic_error("TranscriptionProvider.none should be handled before this point");
}

}  // namespace quillora
