/*
 * Gives a failed language-model request its texts and its retry class. The failure kind drives
 * everything: the log name, the localized sentence for the user and whether a repeat is
 * worthwhile. The message is fixed at construction and flows into both the log text and some of
 * the user texts.
 */
#include "core/services/llm/llm_exception.h"

#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"

namespace quillora {

QString llmErrorTypeText(LLMErrorType type) {
    switch (type) {
    case LLMErrorType::timeout: return QStringLiteral("LLMErrorType.timeout");
    case LLMErrorType::unauthorized: return QStringLiteral("LLMErrorType.unauthorized");
    case LLMErrorType::rateLimited: return QStringLiteral("LLMErrorType.rateLimited");
    case LLMErrorType::serverError: return QStringLiteral("LLMErrorType.serverError");
    case LLMErrorType::clientError: return QStringLiteral("LLMErrorType.clientError");
    case LLMErrorType::networkError: return QStringLiteral("LLMErrorType.networkError");
    case LLMErrorType::unknown: return QStringLiteral("LLMErrorType.unknown");
    case LLMErrorType::modelUnavailable: return QStringLiteral("LLMErrorType.modelUnavailable");
    }
    return {};
}

// what_ is built by toString(), which reads type_ and message_, so those members must stay
// declared before it. Keeping the UTF-8 bytes as a member lets what() hand out a pointer that
// lives as long as the exception.
LLMException::LLMException(LLMErrorType type, QString message, std::optional<int> maxTokensLimit)
    : type_(type), message_(std::move(message)), maxTokensLimit_(maxTokensLimit), what_(toString().toUtf8()) {}

QString LLMException::toString() const {
    return QStringLiteral("LLMException(") + llmErrorTypeText(type_) + QStringLiteral("): ") + message_;
}

QString LLMException::userMessage() const { return userMessage(lookupL10n(QStringLiteral("sk"))); }

// Three kinds (clientError, unknown, modelUnavailable) pass message_ into the sentence; the others
// use fixed wording and drop it.
QString LLMException::userMessage(const L10n& l10n) const {
    switch (type_) {
    case LLMErrorType::timeout: return l10n.llmErrorTimeout();
    case LLMErrorType::unauthorized: return l10n.llmErrorUnauthorized();
    case LLMErrorType::rateLimited: return l10n.llmErrorRateLimited();
    case LLMErrorType::serverError: return l10n.llmErrorServer();
    case LLMErrorType::clientError: return l10n.llmErrorRequest(message_);
    case LLMErrorType::networkError: return l10n.llmErrorNetwork();
    case LLMErrorType::unknown: return l10n.llmErrorUnexpected(message_);
    case LLMErrorType::modelUnavailable: return l10n.llmErrorModelRejected(message_);
    }
    return message_;
}

// The remaining kinds would meet the same answer again, so they end the request at once.
bool LLMException::isTransient() const {
    return type_ == LLMErrorType::timeout || type_ == LLMErrorType::rateLimited ||
           type_ == LLMErrorType::serverError || type_ == LLMErrorType::networkError;
}

}  // namespace quillora
