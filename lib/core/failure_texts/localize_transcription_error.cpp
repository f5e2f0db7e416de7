/*
 * Turns the stored error payload of a transcription into a message in the user's language. The
 * payload is first parsed as a structured failure, whose cause picks the message in failureText;
 * if that does not succeed, it is tried as a "code:" payload. Text that fits neither form comes
 * back unchanged, so the order runs from the most specific form to the least.
 */
#include "core/failure_texts/localize_transcription_error.h"

#include "core/services/transcription/parakeet_exception.h"
#include "core/services/transcription/transcription_failure.h"

namespace quillora {

namespace {

// Indexes the arguments without checking their number, so the failure must come from
// TranscriptionFailure::fromPayload or be built with the same count, for example two for
// providerError and one for connectionFailed.
QString failureText(const L10n& l10n, const TranscriptionFailure& failure) {
    using Cause = TranscriptionFailure::Cause;
    // The payload was read with as many arguments as its cause takes.
    const QStringList& a = failure.arguments;
    switch (failure.cause) {
    case Cause::audioFileMissing: return l10n.transcriptionAudioFileMissing(a[0]);
    case Cause::recordingEmpty: return l10n.transcriptionRecordingEmpty();
    case Cause::apiKeyMissing: return l10n.transcriptionApiKeyMissing(a[0]);
    case Cause::providerError: return l10n.transcriptionProviderError(a[0], a[1]);
    case Cause::connectionFailed: return l10n.transcriptionConnectionError(a[0]);
    case Cause::engineUnavailable: return l10n.transcriptionEngineUnavailable(a[0]);
    case Cause::engineFailed: return l10n.transcriptionEngineError(a[0], a[1]);
    case Cause::whisperModelNotChosen: return l10n.whisperModelNotChosen();
    case Cause::whisperModelNotFound: return l10n.whisperModelNotFound(a[0]);
    case Cause::whisperOutOfMemory: return l10n.whisperOutOfMemory();
    case Cause::audioFormatUnreadable: return l10n.transcriptionAudioFormatUnreadable();
    // Here a[0] is the name of a Parakeet cause and a[1] its detail. The translated cause text
    // becomes the second argument of the general engine message.
    case Cause::parakeetFailed:
        // A cause stored by a later version is told as the engine's failure in general.
        return l10n.transcriptionEngineError(
            ParakeetException::engineName(), ParakeetException::causeText(l10n, ParakeetException::causeNamed(a[0]), a[1]));
    // This cause has no catalogue message here and ends in the empty string below.
    case Cause::described: break;
    }
    return {};
}

}  // namespace

QString localizeTranscriptionError(const L10n& l10n, const std::optional<QString>& payload) {
    const QString text = payload.value_or(QString());
    if (const std::optional<TranscriptionFailure> failure = TranscriptionFailure::fromPayload(text))
        return failureText(l10n, *failure);
    static const QLatin1String prefix("code:");
    if (!text.startsWith(prefix)) return text;
    // "code:serverError" leaves "serverError" after the five prefix characters. The comparisons
    // are case-sensitive.
    const QString code = text.mid(prefix.size());
    if (code == QLatin1String("invalidApiKey")) return l10n.invalidApiKey();
    if (code == QLatin1String("tooManyRequests")) return l10n.tooManyRequests();
    if (code == QLatin1String("unsupportedFormat")) return l10n.unsupportedAudioFormat();
    if (code == QLatin1String("serverError")) return l10n.serverError();
    if (code == QLatin1String("modelDownloadRequired")) return l10n.whisperModelNotDownloaded();
    if (code == QLatin1String("vaultLocked")) return l10n.vaultProjectLocked();
    // An unknown code is returned whole, prefix included.
    return text;
}

}  // namespace quillora
