/*
 * Builds the outcomes of a key check through factories that fix the valid flag, the status and the
 * English message together, so callers need not keep the three consistent. The status also has a
 * prefixed text form of its own.
 */
#include "core/services/llm/api_key_test_result.h"

namespace quillora {

QString apiKeyStatusText(ApiKeyStatus status) {
    switch (status) {
    case ApiKeyStatus::valid: return QStringLiteral("ApiKeyStatus.valid");
    case ApiKeyStatus::invalid: return QStringLiteral("ApiKeyStatus.invalid");
    case ApiKeyStatus::rateLimited: return QStringLiteral("ApiKeyStatus.rateLimited");
    case ApiKeyStatus::timeout: return QStringLiteral("ApiKeyStatus.timeout");
    case ApiKeyStatus::networkError: return QStringLiteral("ApiKeyStatus.networkError");
    case ApiKeyStatus::error: return QStringLiteral("ApiKeyStatus.error");
    case ApiKeyStatus::empty: return QStringLiteral("ApiKeyStatus.empty");
    }
    return {};
}

ApiKeyTestResult ApiKeyTestResult::empty() {
    return {false, ApiKeyStatus::empty, QStringLiteral("API key is empty")};
}

ApiKeyTestResult ApiKeyTestResult::valid() {
    return {true, ApiKeyStatus::valid, QStringLiteral("API key is valid")};
}

ApiKeyTestResult ApiKeyTestResult::invalid() {
    return {false, ApiKeyStatus::invalid, QStringLiteral("Invalid API key")};
}

ApiKeyTestResult ApiKeyTestResult::rateLimited() {
    return {true, ApiKeyStatus::rateLimited, QStringLiteral("API key is valid but rate limited")};
}

ApiKeyTestResult ApiKeyTestResult::timeout() {
    return {false, ApiKeyStatus::timeout, QStringLiteral("Connection timeout")};
}

// Adds the prefix itself, so the caller passes the bare reason: "Host not found" becomes "Network
// error: Host not found".
ApiKeyTestResult ApiKeyTestResult::networkError(const QString& socketMessage) {
    return {false, ApiKeyStatus::networkError, QStringLiteral("Network error: ") + socketMessage};
}

// Shares its status with error(), so just the message tells them apart: 503 gives "Server error:
// 503".
ApiKeyTestResult ApiKeyTestResult::serverError(int status) {
    return {false, ApiKeyStatus::error, QStringLiteral("Server error: ") + QString::number(status)};
}

// The text is kept word for word, so a caller must remove secrets from it first.
ApiKeyTestResult ApiKeyTestResult::error(const QString& failure) { return {false, ApiKeyStatus::error, failure}; }

}  // namespace quillora
