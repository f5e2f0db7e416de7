/*
 * Checks how a stored transcription error turns into the text a user reads in English, Slovak or
 * German. A payload comes in one of three forms: "code:" with a known name, the string that
 * TranscriptionFailure::payload() writes, or free text, which passes through unchanged. The
 * language table is an argument of each call, so one stored payload can be told in any of the
 * languages at any time.
 */
#include "core/services/transcription/transcription_failure.h"
#include "l10n/l10n_delegate.h"
#include "core/failure_texts/localize_transcription_error.h"

#include "l10n/l10n_fixtures.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

TEST(LocalizeTranscriptionErrorTest, EveryCodeHasItsMessage) {
    const L10n en = lookupL10n("en");
    // The expected texts come from the same language table the function uses, so this loop checks
    // which message a code selects, not how the message is worded.
    const std::pair<const char*, QString> cases[] = {
        {"code:invalidApiKey", en.invalidApiKey()},
        {"code:tooManyRequests", en.tooManyRequests()},
        {"code:unsupportedFormat", en.unsupportedAudioFormat()},
        {"code:serverError", en.serverError()},
        {"code:modelDownloadRequired", en.whisperModelNotDownloaded()},
    };
    for (const auto& [payload, expected] : cases) EXPECT_EQ(localizeTranscriptionError(en, QString(payload)), expected);
    // One literal sentence pins the wording too, which a comparison with the table's own getter
    // cannot do.
    EXPECT_EQ(localizeTranscriptionError(en, QString("code:invalidApiKey")), "Invalid API key. Check settings.");
}

// An uncoded failure is worded by its cause in the language of the moment it is shown, with
// its arguments in their places.
TEST(LocalizeTranscriptionErrorTest, AFailureIsToldByItsCauseInTheLanguageShown) {
    using Cause = TranscriptionFailure::Cause;
    // Each row holds a cause with its arguments in order, then the three sentences. With
    // providerError the arguments "Groq" and "413" become "Groq API error 413" in English and
    // "Groq-API-Fehler 413" in German. Arguments are not translated, so "timed out" stands the
    // same in all three. For parakeetFailed the first argument is itself the name of a narrower
    // cause and picks the sentence, and the second fills it.
    const struct {
        TranscriptionFailure failure;
        const char* english;
        const char* slovak;
        const char* german;
    } cases[] = {
        {{Cause::audioFileMissing, {"/a/b.m4a"}}, "Audio file does not exist: /a/b.m4a", "Audio súbor neexistuje: /a/b.m4a",
         "Audiodatei existiert nicht: /a/b.m4a"},
        {{Cause::recordingEmpty, {}}, "Audio recording is empty or incomplete. Please record it again.",
         "Zvukový záznam je prázdny alebo neúplný. Nahrajte ho znova.",
         "Die Audioaufnahme ist leer oder unvollständig. Bitte nimm sie erneut auf."},
        {{Cause::apiKeyMissing, {"OpenAI"}}, "OpenAI API key is not set", "OpenAI API kľúč nie je nastavený",
         "OpenAI-API-Schlüssel ist nicht festgelegt"},
        {{Cause::providerError, {"Groq", "413"}}, "Groq API error 413", "Groq API chyba 413", "Groq-API-Fehler 413"},
        {{Cause::connectionFailed, {"timed out"}}, "Connection error: timed out", "Chyba pripojenia: timed out",
         "Verbindungsfehler: timed out"},
        {{Cause::engineUnavailable, {"Whisper"}}, "Whisper error: local transcription is not available in this version",
         "Whisper chyba: lokálny prepis nie je v tejto verzii dostupný",
         "Whisper-Fehler: Die lokale Transkription ist in dieser Version nicht verfügbar"},
        {{Cause::engineFailed, {"Parakeet", "no runtime"}}, "Parakeet error: no runtime", "Parakeet chyba: no runtime",
         "Parakeet-Fehler: no runtime"},
        {{Cause::parakeetFailed, {"modelFileMissing", "tokens.txt"}}, "Parakeet error: The model archive does not contain tokens.txt",
         "Parakeet chyba: Archív modelu neobsahuje tokens.txt", "Parakeet-Fehler: Im Modellarchiv fehlt tokens.txt"},
        {{Cause::parakeetFailed, {"serverExited", "1"}}, "Parakeet error: The Parakeet server stopped before it was ready (code 1)",
         "Parakeet chyba: Server Parakeet skončil skôr, než bol pripravený (kód 1)",
         "Parakeet-Fehler: Der Parakeet-Server wurde beendet, bevor er bereit war (Code 1)"},
        // A Parakeet cause that a later version stored is told as the engine's failure in general.
        {{Cause::parakeetFailed, {"gpuMissing", "cuda"}}, "Parakeet error: The Parakeet engine failed",
         "Parakeet chyba: V module Parakeet nastala chyba", "Parakeet-Fehler: In der Parakeet-Engine ist ein Fehler aufgetreten"},
        {{Cause::whisperModelNotChosen, {}}, "Whisper model is not set. Download a model in the settings.",
         "Whisper model nie je nastavený. Stiahnite model v nastaveniach.",
         "Kein Whisper-Modell festgelegt. Lade ein Modell in den Einstellungen herunter."},
        {{Cause::whisperModelNotFound, {"no folder"}}, "Could not find the Whisper model: no folder",
         "Nepodarilo sa nájsť Whisper model: no folder", "Whisper-Modell nicht gefunden: no folder"},
        {{Cause::whisperOutOfMemory, {}}, "Not enough memory for Whisper. Try a smaller model.",
         "Nedostatok pamäte pre Whisper. Skúste menší model.", "Nicht genug Speicher für Whisper. Versuche ein kleineres Modell."},
        {{Cause::audioFormatUnreadable, {}}, "Unsupported audio file format.", "Nepodporovaný formát audio súboru.",
         "Nicht unterstütztes Audiodateiformat."},
    };
    const L10n en = lookupL10n("en"), sk = lookupL10n("sk"), de = lookupL10n("de");
    for (const auto& c : cases) {
        // Written once without reference to a language and then read three times, as a stored
        // failure would be after the user switches the interface language.
        const QString payload = c.failure.payload();
        // The literals hold accented letters in UTF-8, hence the explicit conversion. The payload
        // is printed on a mismatch because the rows have no name.
        EXPECT_EQ(localizeTranscriptionError(en, payload), QString::fromUtf8(c.english)) << payload.toStdString();
        EXPECT_EQ(localizeTranscriptionError(sk, payload), QString::fromUtf8(c.slovak)) << payload.toStdString();
        EXPECT_EQ(localizeTranscriptionError(de, payload), QString::fromUtf8(c.german)) << payload.toStdString();
    }
    // A payload that names no failure of ours is shown as it stands.
    EXPECT_EQ(localizeTranscriptionError(en, QString("failure:[\"apiKeyMissing\"]")), "failure:[\"apiKeyMissing\"]");
}

TEST(LocalizeTranscriptionErrorTest, OtherPayloadsAreShownUnchanged) {
    const L10n en = lookupL10n("en");
    // The match is exact. An unknown code, an empty code, a prefix in capitals and a space before
    // or after an otherwise valid code each make the payload free text.
    const char* unchanged[] = {"Connection reset", "code:networkError", "code:", "CODE:invalidApiKey",
                               " code:serverError", "code:serverError "};
    for (const char* payload : unchanged) EXPECT_EQ(localizeTranscriptionError(en, QString(payload)), payload);
    // A job without an error gives an empty text, not a general failure message.
    EXPECT_EQ(localizeTranscriptionError(en, std::nullopt), "");
}

TEST(LocalizeTranscriptionErrorTest, UsesTheLanguagePassedIn) {
    const L10n sk = lookupL10n("sk");
    // A coded payload follows the language table passed in, while the free text on the next line
    // stays as it was stored.
    EXPECT_EQ(localizeTranscriptionError(sk, QString("code:serverError")), QString::fromUtf8("Chyba servera. Skús to neskôr."));
    EXPECT_EQ(localizeTranscriptionError(sk, QString("Spojenie zlyhalo")), QString::fromUtf8("Spojenie zlyhalo"));
}

}  // namespace
}  // namespace quillora::test
