/*
 * Keeps learned token limits in one process-wide map, which every method reaches through caps().
 */
#include "core/services/llm/llm_token_caps.h"

namespace quillora {

QHash<QString, int>& LLMTokenCaps::caps() {
    // Created on the first call, so it is ready even for use during static initialization.
    static QHash<QString, int> map;
    return map;
}

QString LLMTokenCaps::key(LLMProvider provider, const QString& modelId) {
    return llmProviderName(provider) + QLatin1Char('/') + modelId;
}

std::optional<int> LLMTokenCaps::get(LLMProvider provider, const QString& modelId) {
    const auto it = caps().constFind(key(provider, modelId));
    if (it == caps().constEnd()) return std::nullopt;
    return *it;
}

void LLMTokenCaps::store(LLMProvider provider, const QString& modelId, int cap) { caps().insert(key(provider, modelId), cap); }

int LLMTokenCaps::effective(LLMProvider provider, const QString& modelId, int requested) {
    const auto cap = get(provider, modelId);
    // With a cap of 8192, a request for 16000 gives 8192 and one for 4000 stays 4000.
    return (cap && *cap < requested) ? *cap : requested;
}

}  // namespace quillora
