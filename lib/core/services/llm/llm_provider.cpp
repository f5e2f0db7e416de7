/*
 * Converts providers to and from their names; parsing compares the trimmed, lowered text with the
 * name of each listed provider, so both directions share one spelling.
 */
#include "core/services/llm/llm_provider.h"

namespace quillora {

QString llmProviderName(LLMProvider provider) {
    switch (provider) {
    case LLMProvider::anthropic: return QStringLiteral("anthropic");
    case LLMProvider::openai: return QStringLiteral("openai");
    case LLMProvider::gemini: return QStringLiteral("gemini");
    case LLMProvider::groq: return QStringLiteral("groq");
    }
    return {};
}

QString llmProviderText(LLMProvider provider) { return QStringLiteral("LLMProvider.") + llmProviderName(provider); }

std::optional<LLMProvider> parseLlmProvider(const QString& text) {
    const QString lower = text.trimmed().toLower();
    for (LLMProvider p : allLlmProviders()) {
        if (llmProviderName(p) == lower) return p;
    }
    return std::nullopt;
}

// A new enumerator must be added here by hand, or parseLlmProvider and the catalogue search will
// not find it.
QList<LLMProvider> allLlmProviders() {
    return {LLMProvider::anthropic, LLMProvider::openai, LLMProvider::gemini, LLMProvider::groq};
}

}  // namespace quillora
