#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

class L10n;

// Why speaking failed, so that the screen can say it in the interface's language while
// the English text stays for the log.
enum class TtsFailureCause {
    engineMissing,  // no system synthesiser, or not the one asked for
    engineFailed,   // the system synthesiser would not speak
    unreachable,    // the provider's server did not answer at all
    timedOut,       // it did not answer in time
    noSpeech,       // it answered without audio (a refused key or voice, an empty answer)
    invalidVoice,   // the chosen voice id cannot be sent
    notSaved,       // the audio could not be written for the player
    closed,         // the service was shut down meanwhile; nobody is waiting any more
    other,          // anything else (the player's own failures among them)
};

// A speech failure with its cause; `what()` is the English text for the log.
class TtsError : public std::runtime_error {
public:
    TtsError(TtsFailureCause cause, const QString& logText, QString provider = {}, int seconds = 0);

    TtsFailureCause cause() const { return cause_; }
    // The provider's name where the cause is about one ("OpenAI"); empty otherwise.
    const QString& provider() const { return provider_; }
    // What a person reads, in `texts`' language.
    QString text(const L10n& texts) const { return textOf(cause_, texts, provider_, seconds_); }

    static QString textOf(TtsFailureCause cause, const L10n& texts, const QString& provider = {}, int seconds = 0);

private:
    TtsFailureCause cause_;
    QString provider_;
    int seconds_;
};

}  // namespace quillora
