/*
 * Builds the one error type of transcription and decides how it is reported. The named factories
 * pair a failure cause with English wording, and all of them end in the constructor taking
 * Options, which settles the code once. errorPayload() then turns that code, or for a generic
 * error the cause or message, into the text stored with a failed job.
 */
#include "core/services/transcription/transcription_exception.h"

#include "core/utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillora {

namespace {

// An empty body, broken JSON or a top-level array all give an empty object, so callers can look up
// keys without checking first.
QJsonObject jsonObjectOf(const QByteArray& body) {
    if (body.isEmpty()) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

}  // namespace

QString transcriptionErrorCodeName(TranscriptionErrorCode code) {
    switch (code) {
    case TranscriptionErrorCode::generic: return QStringLiteral("generic");
    case TranscriptionErrorCode::invalidApiKey: return QStringLiteral("invalidApiKey");
    case TranscriptionErrorCode::tooManyRequests: return QStringLiteral("tooManyRequests");
    case TranscriptionErrorCode::unsupportedFormat: return QStringLiteral("unsupportedFormat");
    case TranscriptionErrorCode::serverError: return QStringLiteral("serverError");
    case TranscriptionErrorCode::modelDownloadRequired: return QStringLiteral("modelDownloadRequired");
    case TranscriptionErrorCode::vaultLocked: return QStringLiteral("vaultLocked");
    }
    // Reached only by a value outside the enum; the switch has no default, which lets the compiler
    // warn when a new code lacks a case.
    return QStringLiteral("generic");
}

TranscriptionException::TranscriptionException(QString message) : TranscriptionException(std::move(message), Options{}) {}

// An explicit code wins over the derived one. what_ must stay the last member declared, because
// toString() reads message_ and statusCode_, and members are initialised in declaration order.
TranscriptionException::TranscriptionException(QString message, const Options& options)
    : message_(std::move(message)),
      statusCode_(options.statusCode),
      needsModelDownload_(options.needsModelDownload),
      code_(options.code.value_or(deriveCode(options))),
      failure_(options.failure),
      what_(toString().toUtf8()) {}

TranscriptionException TranscriptionException::because(TranscriptionFailure failure, QString message) {
    return because(std::move(failure), std::move(message), Options());
}

TranscriptionException TranscriptionException::because(TranscriptionFailure failure, QString message, Options options) {
    // Replaces any failure already set in the options.
    options.failure = std::move(failure);
    return TranscriptionException(std::move(message), options);
}

// The order decides: a needed model download outranks any status. vaultLocked is not derived here,
// so whoever throws it must set the code.
TranscriptionErrorCode TranscriptionException::deriveCode(const Options& options) {
    if (options.needsModelDownload) return TranscriptionErrorCode::modelDownloadRequired;
    const std::optional<int> status = options.statusCode;
    // An absent status compares unequal to each number, so it falls through to generic below.
    if (status == 401) return TranscriptionErrorCode::invalidApiKey;
    if (status == 429) return TranscriptionErrorCode::tooManyRequests;
    // A 400 alone says too little, so the body is read: only
    // {"detail":{"code":"invalid_audio_format"}} means an unsupported format.
    if (status == 400) {
        const QJsonValue detail = jsonObjectOf(options.details).value(QStringLiteral("detail"));
        if (detail.isObject() && detail.toObject().value(QStringLiteral("code")).toString() == QLatin1String("invalid_audio_format"))
            return TranscriptionErrorCode::unsupportedFormat;
    }
    // So 404 or no status gives generic, and 503 gives serverError.
    if (!status || *status < 500) return TranscriptionErrorCode::generic;
    return TranscriptionErrorCode::serverError;
}

// "detail" may be an object with a message or a plain string: {"detail":{"message":" Too short "}}
// and {"detail":"Too short"} both give "Too short". Any other shape, or only blanks, gives
// nothing.
std::optional<QString> TranscriptionException::providerMessage(const QByteArray& body) {
    const QJsonValue detail = jsonObjectOf(body).value(QStringLiteral("detail"));
    QString found;
    if (detail.isObject()) {
        const QJsonValue message = detail.toObject().value(QStringLiteral("message"));
        if (message.isString()) found = message.toString();
    } else if (detail.isString()) {
        found = detail.toString();
    }
    found = found.trimmed();
    if (found.isEmpty()) return std::nullopt;
    // Sanitised before shortening, so that the cut cannot first slice a key into a piece the
    // sanitiser might not recognise.
    return Logger::truncate(Logger::sanitize(found), 500);
}

TranscriptionException TranscriptionException::engineUnavailable(const QString& engine) {
    return because({TranscriptionFailure::Cause::engineUnavailable, {engine}},
                   engine + QStringLiteral(" error: local transcription is not available in this build"));
}

TranscriptionException TranscriptionException::engineFailed(const QString& engine, const QString& description) {
    return because({TranscriptionFailure::Cause::engineFailed, {engine, description}},
                   engine + QStringLiteral(" error: ") + description);
}

TranscriptionException TranscriptionException::providerError(const QString& provider, const Options& options) {
    // A missing status would be reported as 0.
    const QString status = QString::number(options.statusCode.value_or(0));
    return because({TranscriptionFailure::Cause::providerError, {provider, status}},
                   provider + QStringLiteral(" API error ") + status, options);
}

TranscriptionException TranscriptionException::elevenLabsApi(const QByteArray& body, int statusCode) {
    const std::optional<QString> detail = providerMessage(body);
    Options options;
    options.statusCode = statusCode;
    options.details = body;
    // The failure stays `described` here, which is what makes errorPayload() return the provider's
    // own words for a generic code.
    if (detail) return TranscriptionException(QStringLiteral("ElevenLabs: ") + *detail, options);
    return providerError(QStringLiteral("ElevenLabs"), options);
}

TranscriptionException TranscriptionException::audioFileMissing(const QString& path) {
    return because({TranscriptionFailure::Cause::audioFileMissing, {path}}, QStringLiteral("Audio file does not exist: ") + path);
}

// The code comes first: ElevenLabs answering 503 stores "code:serverError" whatever its body says.
// A 404 with an empty body is generic and stores failure:["providerError","ElevenLabs","404"], and
// a 404 with the detail "Not found" stores "ElevenLabs: Not found".
QString TranscriptionException::errorPayload() const {
    if (code_ == TranscriptionErrorCode::generic)
        return failure_.cause == TranscriptionFailure::Cause::described ? message_ : failure_.payload();
    return QStringLiteral("code:") + transcriptionErrorCodeName(code_);
}

QString TranscriptionException::toString() const {
    QString text = QStringLiteral("TranscriptionException: ") + message_;
    if (statusCode_) text += QStringLiteral(" (HTTP %1)").arg(*statusCode_);
    return text;
}

}  // namespace quillora
