/*
 * Carries a failure's cause from where speaking broke to the screen, and maps that cause to a
 * localized message.
 */
#include "core/services/tts/tts_error.h"

#include "l10n/l10n.h"

namespace quillora {

TtsError::TtsError(TtsFailureCause cause, const QString& logText, QString provider, int seconds)
    : std::runtime_error(logText.toStdString()), cause_(cause), provider_(std::move(provider)), seconds_(seconds) {}

QString TtsError::textOf(TtsFailureCause cause, const L10n& texts, const QString& provider, int seconds) {
    // There is no default label, so a compiler that checks enum switches can point out a cause
    // added without a text.
    switch (cause) {
    case TtsFailureCause::engineMissing: return texts.ttsFailureEngineMissing();
    case TtsFailureCause::engineFailed: return texts.ttsFailureEngineFailed();
    case TtsFailureCause::unreachable: return texts.ttsFailureNetwork(provider);
    // The one text that uses seconds; "OpenAI" and 30 are passed as "OpenAI" and "30".
    case TtsFailureCause::timedOut: return texts.ttsFailureTimedOut(provider, QString::number(seconds));
    case TtsFailureCause::noSpeech: return texts.ttsFailureRejected(provider);
    case TtsFailureCause::invalidVoice: return texts.ttsFailureInvalidVoice();
    case TtsFailureCause::notSaved: return texts.ttsFailureNotSaved();
    // These two have no text of their own and share the general one below.
    case TtsFailureCause::closed:
    case TtsFailureCause::other: break;
    }
    return texts.ttsVoicePreviewFailed();
}

}  // namespace quillora
