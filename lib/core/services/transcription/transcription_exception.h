#pragma once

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

// The error of every transcription step. Its message never carries a key or a URL: it is
// shown to the user and stored with the failed job.
class TranscriptionException : public std::exception {
public:
    struct Options {
        std::optional<TranscriptionErrorCode> code;  // derived from the others when absent
        QByteArray details;                          // the provider's body, read only to derive the code
        bool needsModelDownload = false;
        std::optional<int> statusCode;
    };

    explicit TranscriptionException(QString message);
    TranscriptionException(QString message, const Options& options);

    // The error of a failed ElevenLabs request: the provider's own message where its body
    // has one, else the status.
    static TranscriptionException elevenLabsApi(const QByteArray& body, int statusCode);
    // The "detail" message of an ElevenLabs error body, trimmed, sanitised and shortened.
    static std::optional<QString> providerMessage(const QByteArray& body);

    const QString& message() const { return message_; }
    std::optional<int> statusCode() const { return statusCode_; }
    bool needsModelDownload() const { return needsModelDownload_; }
    TranscriptionErrorCode code() const { return code_; }

    // What a failed job stores and publishes: the message for a generic error, else "code:<name>".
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
    QByteArray what_;
};

}  // namespace quillora
