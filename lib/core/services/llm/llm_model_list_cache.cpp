/*
 * Keeps the fetched model lists in memory for the whole process, in one static state that all
 * methods reach through state(). The caller passes the current time, so expiry can be tested
 * without waiting.
 */
#include "core/services/llm/llm_model_list_cache.h"

namespace quillora {

LLMModelListCache::State& LLMModelListCache::state() {
    static State s;
    return s;
}

std::optional<QList<LLMModel>> LLMModelListCache::fresh(LLMProvider provider, const QDateTime& now) {
    const State& s = state();
    const auto it = s.lists.constFind(static_cast<int>(provider));
    if (it == s.lists.constEnd() || !s.storedAt.isValid()) return std::nullopt;
    // A list exactly maxAgeSeconds old already counts as stale.
    if (s.storedAt.secsTo(now) >= maxAgeSeconds) return std::nullopt;
    return *it;
}

void LLMModelListCache::store(LLMProvider provider, const QList<LLMModel>& models, const QDateTime& now) {
    state().lists.insert(static_cast<int>(provider), models);
    state().storedAt = now;
}

void LLMModelListCache::clear() {
    state().lists.clear();
    state().storedAt = QDateTime();
}

}  // namespace quillora
