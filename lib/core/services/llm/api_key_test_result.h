#pragma once

#include <QString>

namespace quillora {

// The outcomes of checking a key the user entered.
enum class ApiKeyStatus { valid, invalid, rateLimited, timeout, networkError, error, empty };

// "ApiKeyStatus." and the name.
QString apiKeyStatusText(ApiKeyStatus status);

// Whether a provider accepts a key, with the outcome in English words. A throttled key
// counts as valid: the provider knew it.
class ApiKeyTestResult {
public:
    ApiKeyTestResult(bool isValid, ApiKeyStatus status, QString message)
        : isValid_(isValid), status_(status), message_(std::move(message)) {}

    static ApiKeyTestResult empty();
    static ApiKeyTestResult valid();
    static ApiKeyTestResult invalid();
    static ApiKeyTestResult rateLimited();
    static ApiKeyTestResult timeout();
    static ApiKeyTestResult networkError(const QString& socketMessage);
    static ApiKeyTestResult serverError(int status);
    static ApiKeyTestResult error(const QString& failure);

    bool isValid() const { return isValid_; }
    ApiKeyStatus status() const { return status_; }
    const QString& message() const { return message_; }

    bool operator==(const ApiKeyTestResult&) const = default;

private:
    bool isValid_;
    ApiKeyStatus status_;
    QString message_;
};

}  // namespace quillora
