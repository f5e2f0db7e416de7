/*
 * Translates the coded errors of a failed transcription into the active language.
 * "code:vaultLocked" is cut after its five-character prefix and matched on "vaultLocked". A
 * missing payload becomes an empty text, which lacks the prefix and is returned at once.
 */
#include "l10n/localize_transcription_error.h"

namespace quillora {

QString localizeTranscriptionError(const L10n& l10n, const std::optional<QString>& payload) {
    const QString text = payload.value_or(QString());
    static const QLatin1String prefix("code:");
    if (!text.startsWith(prefix)) return text;
    const QString code = text.mid(prefix.size());
    if (code == QLatin1String("invalidApiKey")) return l10n.invalidApiKey();
    if (code == QLatin1String("tooManyRequests")) return l10n.tooManyRequests();
    if (code == QLatin1String("unsupportedFormat")) return l10n.unsupportedAudioFormat();
    if (code == QLatin1String("serverError")) return l10n.serverError();
    if (code == QLatin1String("modelDownloadRequired")) return l10n.whisperModelNotDownloaded();
    if (code == QLatin1String("vaultLocked")) return l10n.vaultProjectLocked();
    // Returns the whole payload, prefix included, so an unknown code stays recognisable.
    return text;
}

}  // namespace quillora
