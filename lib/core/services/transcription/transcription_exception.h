#pragma once

#include "core/services/transcription/transcription_failure.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace quillora {

// What the user can do about a failed transcription; the screens pick their message by it.
// `vaultLocked`: the note lies in a locked project and the vault is closed, so its texts
// may be neither read nor written.
enum class TranscriptionErrorCode {
    generic,
    invalidApiKey,
    tooManyRequests,
    unsupportedFormat,
    serverError,
    modelDownloadRequired,
    vaultLocked
};

QString transcriptionErrorCodeName(TranscriptionErrorCode code);

// The error of every transcription step. Its message never carries a key or a URL. The user
// is told a coded error by its code and an uncoded one by its failure's cause, in the
// interface's language; the message itself is shown only when the failure has no cause of
// ours (a provider's own words), and is otherwise the English wording for the logs.
class TranscriptionException : public std::exception {
public:
    struct Options {
        std::optional<TranscriptionErrorCode> code{};  // derived from the others when absent
        QByteArray details{};                            // the provider's body, read only to derive the code
        bool needsModelDownload = false;
        std::optional<int> statusCode{};
        TranscriptionFailure failure{};
    };

    explicit TranscriptionException(QString message);
    TranscriptionException(QString message, const Options& options);
    // A failure told by `failure`'s cause; `message` is its English wording for the logs.
    static TranscriptionException because(TranscriptionFailure failure, QString message);
    static TranscriptionException because(TranscriptionFailure failure, QString message, Options options);

    // A local engine (`engine` as the texts name it: "Whisper", "Parakeet") that this build
    // cannot run, and one that failed with its own `description`.
    static TranscriptionException engineUnavailable(const QString& engine);
    static TranscriptionException engineFailed(const QString& engine, const QString& description);
    // A provider's refusal told by its status (`options.statusCode`, which must be set);
    // `provider` as the user-facing texts name it.
    static TranscriptionException providerError(const QString& provider, const Options& options);
    // The error of a failed ElevenLabs request: the provider's own message where its body
    // has one, else the status.
    static TranscriptionException elevenLabsApi(const QByteArray& body, int statusCode);
    // The audio file at `path` is not there.
    static TranscriptionException audioFileMissing(const QString& path);
    // The "detail" message of an ElevenLabs error body, trimmed, sanitised and shortened.
    static std::optional<QString> providerMessage(const QByteArray& body);

    const QString& message() const { return message_; }
    std::optional<int> statusCode() const { return statusCode_; }
    bool needsModelDownload() const { return needsModelDownload_; }
    TranscriptionErrorCode code() const { return code_; }
    const TranscriptionFailure& failure() const { return failure_; }

    // What a failed job stores and publishes: "code:<name>" for a coded error; for a generic
    // one the failure's payload, or the message when the failure has no cause of ours.
    QString errorPayload() const;
    // "TranscriptionException: <message>" with " (HTTP <status>)" when there was one.
    QString toString() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    static TranscriptionErrorCode deriveCode(const Options& options);

    QString message_;
    std::optional<int> statusCode_;
    bool needsModelDownload_ = false;
    TranscriptionErrorCode code_ = TranscriptionErrorCode::generic;
    TranscriptionFailure failure_;
    QByteArray what_;
};

}  // namespace quillora
