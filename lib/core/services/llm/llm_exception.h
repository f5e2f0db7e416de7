#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace quillora {

class L10n;

// Failure kinds of a language-model request, in declaration order.
enum class LLMErrorType { timeout, unauthorized, rateLimited, serverError, clientError, networkError, unknown, modelUnavailable };

// "LLMErrorType." and the name.
QString llmErrorTypeText(LLMErrorType type);

// A provider or transport failure inside the request chain. The message must
// already be free of secrets: it reaches user-facing texts and logs.
class LLMException : public std::exception {
public:
    LLMException(LLMErrorType type, QString message, std::optional<int> maxTokensLimit = std::nullopt);

    LLMErrorType type() const { return type_; }
    const QString& message() const { return message_; }
    // The largest output-token count the provider said it accepts (status-400 replies only).
    std::optional<int> maxTokensLimit() const { return maxTokensLimit_; }

    // "LLMException(LLMErrorType.x): message".
    QString toString() const;
    // The text for the user of this kind, in the language of `l10n`.
    QString userMessage(const L10n& l10n) const;
    // The service's own wording (Slovak), kept in results for logs and for the callers that
    // compare it; screens show `userMessage(l10n)` instead, chosen by the kind.
    QString userMessage() const;

    const char* what() const noexcept override { return what_.constData(); }

    // Retried by the request chain: time-outs, rate limits, server and network errors.
    bool isTransient() const;

private:
    LLMErrorType type_;
    QString message_;
    std::optional<int> maxTokensLimit_;
    QByteArray what_;
};

}  // namespace quillora
