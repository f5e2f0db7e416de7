#pragma once

#include <QString>
#include <optional>

namespace quillora {

// Whether an error reply says the provider does not serve the model (retired,
// unknown, or not allowed for the key). Only statuses 400, 403 and 404 can be one.
bool looksLikeModelRejection(int statusCode, const QString& body);

// The largest output-token count an error reply says the provider accepts.
std::optional<int> parseMaxOutputTokensLimit(const QString& body);

}  // namespace quillora
