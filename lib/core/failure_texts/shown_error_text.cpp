/*
 * Maps a caught exception to a translated message by rethrowing it and letting the catch clauses
 * sort it by type. Some types give one fixed text, some are asked for their own text, and others
 * are split further by kind, cause or error. Transcription and recorder failures are handed to
 * their own text functions, so their wording stays the same wherever it is shown. What matches
 * nothing ends in the general unknown-error text. loggedErrorText adds a log line in front of the
 * same mapping.
 */
#include "core/failure_texts/shown_error_text.h"

#include <QUnhandledException>

#include "core/database/database_exception.h"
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
#include "l10n/l10n.h"
#include "core/failure_texts/localize_transcription_error.h"
#include "core/failure_texts/recorder_failure_text.h"

namespace quillora {

QString shownErrorText(const L10n& l10n, std::exception_ptr error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered before the try
    // block.
    if (!error) return l10n.unknownError();
    try {
        // The type inside an exception_ptr can only be examined by throwing it again. Clauses are
        // tried from top to bottom and the first match wins, so a class derived from another one
        // listed here must stand above its base. The final catch (...) covers only this rethrow:
        // an exception thrown inside a handler leaves the function.
        std::rethrow_exception(error);
    } catch (const QUnhandledException& wrapped) {
        // A failure raised on a worker arrives wrapped by the future that carried it.
        if (wrapped.exception()) return shownErrorText(l10n, wrapped.exception());
    } catch (const LLMException& e) {
        // The exception gets the catalogue and words its own message, so new cases of this type
        // are added in its class and not here.
        return e.userMessage(l10n);
    } catch (const LLMReplyFormatException&) {
        return l10n.errorReplyUnreadable();
    } catch (const TaskResponseTypeError&) {
        return l10n.errorReplyUnreadable();
    } catch (const TranscriptionException& e) {
        // The payload is in the stored form that jobs use, "code:", "failure:" or free text, so
        // free text from a provider can reach the screen untranslated through this branch.
        return localizeTranscriptionError(l10n, e.errorPayload());
    } catch (const SpeechToTextTransportError&) {
        // Network failures of speech upload, cloud sign-in and the sync backend share this one
        // text.
        return l10n.llmErrorNetwork();
    } catch (const DatabaseBackupException& e) {
        return e.text(l10n);
    } catch (const ShareException& e) {
        return e.text(l10n);
    } catch (const MergeException& e) {
        return e.text(l10n);
    } catch (const ProjectArchiveException& e) {
        return e.text(l10n);
    } catch (const InvalidDataException&) {
        return l10n.errorInvalidData();
    } catch (const DatabaseException&) {
        return l10n.errorDatabase();
    } catch (const FileSystemException&) {
        return l10n.errorFileSystem();
    } catch (const SettingsException&) {
        return l10n.errorSettingNotSaved();
    } catch (const ModelDownloadException& e) {
        return e.text(l10n);
    } catch (const ParakeetException& e) {
        return e.text(l10n);
    } catch (const ChecksumMismatchException&) {
        return l10n.whisperManagerNotVerified();
    } catch (const CloudAuthException& e) {
        // There is no default label, which lets a compiler warn when a new kind has no text. A
        // value outside the listed kinds leaves the switch and reaches the unknown-error text at
        // the end.
        switch (e.kind()) {
        case CloudAuthException::Kind::network: return l10n.llmErrorNetwork();
        case CloudAuthException::Kind::rejected: return l10n.errorSignInRejected();
        case CloudAuthException::Kind::malformed: return l10n.errorServerAnswer();
        case CloudAuthException::Kind::notConfigured: return l10n.loginCloudNotConfigured();
        }
    } catch (const BackendException& e) {
        // notConfigured, network and malformed give the same texts as in the cloud sign-in case
        // above. A missing sign-in and a refused session are kept apart, as the user is told
        // different things.
        switch (e.kind()) {
        case BackendException::Kind::notSignedIn: return l10n.syncAccountSignedOutTitle();
        case BackendException::Kind::notConfigured: return l10n.loginCloudNotConfigured();
        case BackendException::Kind::network: return l10n.llmErrorNetwork();
        case BackendException::Kind::unauthorized: return l10n.errorSessionRefused();
        case BackendException::Kind::http: return l10n.llmErrorServer();
        case BackendException::Kind::malformed: return l10n.errorServerAnswer();
        }
    } catch (const SyncMasterKeyException& e) {
        // Only a wrong passphrase speaks of what the user typed; the other two report whether a
        // key already exists on the remote side.
        switch (e.error()) {
        case SyncMasterKeyError::noRemoteKey: return l10n.errorNoSyncKey();
        case SyncMasterKeyError::wrongPassphrase: return l10n.syncWrongPassphrase();
        case SyncMasterKeyError::remoteKeyExists: return l10n.syncSetupKeyExists();
        }
    } catch (const CryptoAuthenticationError&) {
        return l10n.errorDecryption();
    } catch (const SecureStorageError& e) {
        // Storage that is not there at all is told apart from storage that is there but failed.
        return e.unavailable() ? l10n.errorSecureStorageMissing() : l10n.errorSecureStorage();
    } catch (const AudioConverterException&) {
        return l10n.errorAudioConversion();
    } catch (const RecorderFailureError& e) {
        return recorderFailureText(l10n, e.cause());
    } catch (const RecorderPlatformError&) {
        // The platform error's own details are not used for the screen. It is shown as
        // captureFailed, which recorderFailureText turns into the general text of a failed
        // recording.
        return recorderFailureText(l10n, RecorderFailure::captureFailed);
    } catch (const LocalAuthenticationError&) {
        return l10n.appLockAuthFailed();
    } catch (...) {
    }
    // Reached from catch (...), from a worker's wrapper that holds no inner exception, and from a
    // switch that matched no label.
    return l10n.unknownError();
}

// Use this where the failure is not logged elsewhere, or the log will hold it twice.
QString loggedErrorText(const L10n& l10n, std::exception_ptr error, const QString& what) {
    // The raw message is logged before the translation, since the returned text no longer tells
    // which exception it came from.
    Logger::print(what + QStringLiteral(" failed: ") + exceptionText(error));
    return shownErrorText(l10n, error);
}

}  // namespace quillora
