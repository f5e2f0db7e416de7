// A caught failure as the user reads it: chosen by its type and cause, in the interface's
// language, never carrying the service's own English words.
#include <gtest/gtest.h>

#include <QStringList>
#include <QUnhandledException>
#include <functional>
#include <stdexcept>

#include "core/database/file_system_exception.h"
#include "core/database/invalid_data_exception.h"
#include "core/helpers/share_exception.h"
#include "core/services/audio/audio_converter_exception.h"
#include "core/services/audio/recorder_platform_error.h"
#include "core/services/backup/database_backup_exception.h"
#include "core/services/cloud/cloud_auth_exception.h"
#include "core/services/export/project_archive_exception.h"
#include "core/services/llm/llm_exception.h"
#include "core/services/llm/llm_reply_format_exception.h"
#include "core/services/merge/merge_exception.h"
#include "core/services/security/crypto_error.h"
#include "core/services/security/local_authentication.h"
#include "core/services/security/secure_storage.h"
#include "core/services/settings/settings_exception.h"
#include "core/services/sync/backend_exception.h"
#include "core/services/sync/sync_master_key_error.h"
#include "core/services/transcription/parakeet_exception.h"
#include "core/services/transcription/speech_to_text_uploader.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/services/transcription/whisper/checksum_mismatch_exception.h"
#include "core/services/transcription/whisper/model_download_exception.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/services/audio/recorder_failure_error.h"
#include "core/services/notes/task_response_parser.h"
#include "l10n/l10n_delegate.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora::test {
namespace {

// Packs an error the way a catch block would receive it, without a throw in the test. The
// parameter is taken by value under its own type E, so the pointer holds exactly that type, and
// the text under test is chosen by type. Passing an object through a reference to its base class
// would cut it down to the base and select another sentence. E need not be an exception class: the
// table also passes the int 42.
template <typename E>
std::exception_ptr thrown(E error) {
    // make_exception_ptr takes its argument by value as well, so moving spares a copy of the
    // message strings.
    return std::make_exception_ptr(std::move(error));
}

// One failure and the text expected for it in both languages. The name describes the situation and
// is used only to label a failing row, so it may be reworded freely.
struct Case {
    const char* name;
    // May be null, as in the last row. Rethrowing a null exception_ptr is undefined, so code that
    // looks inside must check it first.
    std::exception_ptr error;
    const char* english;
    const char* german;
};

// Builds the table anew on each call, so the exceptions are created while the test runs and not
// during static initialisation, where a throwing constructor would end the program before any test
// could report it.
std::vector<Case> cases() {
    using Download = ModelDownloadException::Cause;
    using Failure = TranscriptionFailure::Cause;
    // The raw message in a row usually differs from the expected text, which shows that type and
    // cause decide: DatabaseException("database is locked", 5) becomes a general sentence about
    // the notes database. Only chosen arguments survive, as in the download cut short, where {"5",
    // "9"} gives "5 of 9 bytes". One type can lead to several texts: SecureStorageError with true
    // reports a missing keyring, with false a refusal. A QUnhandledException is told by the error
    // it wraps, so the worker row has the same text as the merge row.
    return {
        {"network failure of the model", thrown(LLMException(LLMErrorType::networkError, "Connection refused")),
         "Network error. Check your connection.", "Netzwerkfehler. Überprüfe die Verbindung."},
        {"model time-out", thrown(LLMException(LLMErrorType::timeout, "Request timed out after 60 s")),
         "The request took too long. Try again.", "Die Anfrage hat zu lange gedauert. Versuche es erneut."},
        {"unreadable model reply", thrown(LLMReplyFormatException("Missing choices in the reply")),
         "The AI service sent an answer that could not be read.",
         "Der KI-Dienst hat eine Antwort gesendet, die nicht gelesen werden konnte."},
        {"wrongly typed task answer", thrown(TaskResponseTypeError("hasTask is not a boolean")),
         "The AI service sent an answer that could not be read.",
         "Der KI-Dienst hat eine Antwort gesendet, die nicht gelesen werden konnte."},
        {"transcription by its cause",
         thrown(TranscriptionException::because(TranscriptionFailure{Failure::apiKeyMissing, {"OpenAI"}},
                                                "The OpenAI key is missing")),
         "OpenAI API key is not set", "OpenAI-API-Schlüssel ist nicht festgelegt"},
        {"transcription by its code",
         thrown(TranscriptionException("Unauthorized request",
                                       {.code = TranscriptionErrorCode::invalidApiKey, .statusCode = 401})),
         "Invalid API key. Check settings.", "Ungültiger API-Schlüssel. Prüfe die Einstellungen."},
        {"speech-to-text transport", thrown(SpeechToTextTransportError("Connection reset by peer")),
         "Network error. Check your connection.", "Netzwerkfehler. Überprüfe die Verbindung."},
        {"backup", thrown(DatabaseBackupException(DatabaseBackupException::Reason::invalidFile,
                                                  DatabaseBackupException::Cause::damaged, "integrity check failed")),
         "The database file is damaged", "Die Datenbankdatei ist beschädigt"},
        {"sharing", thrown(ShareException(ShareFailure::noAudioFiles)), "No audio files to share",
         "Keine Audiodateien zum Teilen"},
        {"a shared copy not saved", thrown(ShareException::notSaved("/home/me/x/backup.db", "No such file or directory")),
         "Cannot write /home/me/x/backup.db", "/home/me/x/backup.db kann nicht geschrieben werden"},
        {"a shared text with no clipboard", thrown(ShareException(ShareFailure::clipboardUnavailable)),
         "The clipboard is not available", "Die Zwischenablage ist nicht verfügbar"},
        {"merge", thrown(MergeException(MergeFailure::noNotes)), "No notes to merge", "Keine Notizen zum Zusammenführen"},
        {"a failure a worker's future carried", thrown(QUnhandledException(thrown(MergeException(MergeFailure::noNotes)))),
         "No notes to merge", "Keine Notizen zum Zusammenführen"},
        {"project archive", thrown(ProjectArchiveException::unsafeMember("../etc/passwd")),
         "Invalid archive - unsafe entry: ../etc/passwd", "Ungültiges Archiv - unsicherer Eintrag: ../etc/passwd"},
        {"refused row", thrown(InvalidDataException("title", "The field title is required")),
         "The data is incomplete, so it was not saved.",
         "Die Daten sind unvollständig und wurden deshalb nicht gespeichert."},
        {"database", thrown(DatabaseException("database is locked", 5)), "The notes database could not be read or written.",
         "Die Notizdatenbank konnte nicht gelesen oder geschrieben werden."},
        {"file system", thrown(FileSystemException("Cannot write a file: No space left on device")),
         "A file in the app's storage could not be read or written.",
         "Eine Datei im Speicher der App konnte nicht gelesen oder geschrieben werden."},
        {"setting", thrown(SettingsException("Cannot save the setting \"x\": the settings store is not attached")),
         "The setting could not be saved.", "Die Einstellung konnte nicht gespeichert werden."},
        {"model download refused", thrown(ModelDownloadException("HTTP 404 while downloading the model", QUrl(), 404)),
         "HTTP 404 while downloading the model", "HTTP 404 beim Herunterladen des Modells"},
        {"model download cut short",
         thrown(ModelDownloadException(Download::incomplete, "Download incomplete: received 5 of 9 bytes", QUrl(),
                                       {"5", "9"})),
         "The download ended after 5 of 9 bytes", "Der Download endete nach 5 von 9 Bytes"},
        {"model download stalled",
         thrown(ModelDownloadException(Download::stalled, "Download stalled: no data received for 30 s", QUrl(), {"30"})),
         "The server did not answer within 30 s", "Der Server hat nicht innerhalb von 30 s geantwortet"},
        {"model file not written",
         thrown(ModelDownloadException(Download::saveFailed, "Could not write the model file: disk full", QUrl())),
         "The download could not be saved", "Der Download konnte nicht gespeichert werden"},
        {"model checksum", thrown(ChecksumMismatchException("aa11", "bb22", "ggml-base")),
         "Download finished, but the model could not be verified",
         "Download abgeschlossen, aber das Modell konnte nicht geprüft werden"},
        {"Parakeet server exited",
         thrown(ParakeetException(ParakeetException::Cause::serverExited, "Server exited before startup (code 3)", "3")),
         "The Parakeet server stopped before it was ready (code 3)",
         "Der Parakeet-Server wurde beendet, bevor er bereit war (Code 3)"},
        {"Parakeet folder not written",
         thrown(ParakeetException(ParakeetException::Cause::writeFailed, "Cannot create folder /p/_md_tmp", "/p/_md_tmp")),
         "Cannot write /p/_md_tmp", "/p/_md_tmp kann nicht geschrieben werden"},
        {"sign-in refused", thrown(CloudAuthException(CloudAuthException::Kind::rejected, "Email rate limit exceeded", 429)),
         "The sign-in server refused the request.", "Der Anmeldeserver hat die Anfrage abgelehnt."},
        {"sign-in unreachable", thrown(CloudAuthException(CloudAuthException::Kind::network, "Host unreachable")),
         "Network error. Check your connection.", "Netzwerkfehler. Überprüfe die Verbindung."},
        {"sign-in not in this build",
         thrown(CloudAuthException(CloudAuthException::Kind::notConfigured, "CloudAuthService not initialized")),
         "Cloud login is not configured in this build.", "Die Cloud-Anmeldung ist in diesem Build nicht eingerichtet."},
        {"backend session refused",
         thrown(BackendException(BackendException::Kind::unauthorized, "backend error (HTTP 401): JWT expired", 401)),
         "The server did not accept this session. Sign in again.",
         "Der Server hat diese Sitzung nicht akzeptiert. Melde dich erneut an."},
        {"backend failure", thrown(BackendException(BackendException::Kind::http, "backend error (HTTP 500): disk full", 500)),
         "Server error. Try again later.", "Serverfehler. Versuche es später erneut."},
        {"sync key", thrown(SyncMasterKeyException(SyncMasterKeyError::wrongPassphrase, "tag mismatch")),
         "Wrong passphrase.", "Falsche Passphrase."},
        {"decryption", thrown(CryptoAuthenticationError("authentication tag mismatch")),
         "The data could not be decrypted: the key is wrong or the data was changed.",
         "Die Daten konnten nicht entschlüsselt werden: Der Schlüssel ist falsch oder die Daten wurden verändert."},
        {"no keyring", thrown(SecureStorageError("The name org.freedesktop.secrets was not provided", true)),
         "No secure storage (keyring) is available on this computer.",
         "Auf diesem Computer ist kein sicherer Speicher (Schlüsselbund) verfügbar."},
        {"keyring refused", thrown(SecureStorageError("Access denied by the keyring", false)),
         "The secure storage refused the operation.", "Der sichere Speicher hat den Vorgang abgelehnt."},
        {"platform authentication", thrown(LocalAuthenticationError("NotAvailable", "biometricOnly is not supported")),
         "Authentication failed", "Authentifizierung fehlgeschlagen"},
        {"audio converter", thrown(AudioConverterException("No channel audio_converter for the method convert")),
         "The audio could not be converted.", "Die Audiodatei konnte nicht umgewandelt werden."},
        {"recording file not written",
         thrown(RecorderFailureError(RecorderFailure::notSaved, "Cannot write /tmp/a.wav: No space left on device")),
         "A file in the app's storage could not be read or written.",
         "Eine Datei im Speicher der App konnte nicht gelesen oder geschrieben werden."},
        {"microphone held by the level test",
         thrown(RecorderFailureError(RecorderFailure::microphoneNotReleased,
                                     "Could not release the microphone: busy; cancel failed: busy")),
         "Quillora recording failed", "Quillora-Aufnahme fehlgeschlagen"},
        {"recorder start refused by the platform",
         thrown(RecorderPlatformError("Record", "Failed to start recording", "Device or resource busy")),
         "Quillora recording failed", "Quillora-Aufnahme fehlgeschlagen"},
        {"any other exception", thrown(std::runtime_error("Something odd happened")), "Unknown error", "Unbekannter Fehler"},
        {"not an exception", thrown(42), "Unknown error", "Unbekannter Fehler"},
        {"nothing thrown", std::exception_ptr(), "Unknown error", "Unbekannter Fehler"},
    };
}

// Runs each row through shownErrorText in English and German and then makes sure the German text
// does not contain the raw message. The checks are EXPECTs, so one wrong row does not hide the
// rows after it. A new exception type needs a row in cases() to be covered here; a type the
// function does not recognise ends in the unknown-error sentence, as the std::runtime_error row
// shows.
TEST(ShownErrorTextTest, EachKindOfFailureIsToldByItsCauseInTheInterfaceLanguage) {
    const L10n en = lookupL10n("en");
    const L10n de = lookupL10n("de");
    // The vector returned by cases() lives until the loop ends, so the reference to its element
    // stays valid.
    for (const Case& c : cases()) {
        // Several rows expect the same sentence, so a mismatch could not be traced to its row
        // without the name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownErrorText(en, c.error), QString::fromUtf8(c.english));
        // Kept in a variable because the text is needed again for the check against the raw
        // message.
        const QString german = shownErrorText(de, c.error);
        EXPECT_EQ(german, QString::fromUtf8(c.german));
        // The service's own words are for the log only.
        if (c.error) {
            // Asked only for a real error; the row with nothing thrown has no message to look for.
            const QString raw = exceptionText(c.error);
            // Checked on the German text because an English one can rightly equal the raw message:
            // the refused download reads "HTTP 404 while downloading the model" in both. Only the
            // whole raw message is forbidden, so a path or a number taken from it may still
            // appear, such as /p/_md_tmp in the row of the folder that was not written. A raw
            // message that came out empty would count as contained and fail here.
            EXPECT_FALSE(german.contains(raw)) << raw.toStdString();
        }
    }
}

// loggedErrorText has two results from one error: it returns the sentence for the user and sends a
// line with the raw message to the Logger. The test catches both and checks that the language
// passed in affects the first and not the second.
TEST(ShownErrorTextTest, TheLoggedFormKeepsTheRawMessageForDiagnosis) {
    QStringList lines;
    // The printer is shared by the whole program and this one holds a reference to the local list,
    // so it must be taken out again before the list goes out of scope.
    Logger::setPrinter([&lines](const QString& line) { lines << line; });
    // The raw message is English while the language requested below is German, so the two forms
    // cannot be mistaken for one another.
    const std::exception_ptr error = thrown(DatabaseException("disk I/O error", 10));
    const QString shown = loggedErrorText(lookupL10n("de"), error, QStringLiteral("[Test] Saving"));
    // Comes before the assertions on purpose of order: a failing ASSERT_EQ leaves the test at
    // once, and a reset placed after it would be skipped, leaving a printer that refers to a
    // destroyed list.
    Logger::resetPrinter();
    // The returned text is the same one shownErrorText gives, so logging does not alter what the
    // user reads.
    EXPECT_EQ(shown, shownErrorText(lookupL10n("de"), error));
    // Must stop the test on failure, since first() on an empty list is not allowed. It also fixes
    // the number of lines at one per error.
    ASSERT_EQ(lines.size(), 1);
    // The line is the caller's context, then " failed: ", then the raw message, so "[Test] Saving"
    // is to be passed without a verb of failure of its own.
    EXPECT_EQ(lines.first(), "[Test] Saving failed: disk I/O error");
}

}  // namespace
}  // namespace quillora::test
