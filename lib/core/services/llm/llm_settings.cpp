/*
 * Maps a provider to its stored key: readKey returns the matching getter's task, and apiKey awaits
 * it.
 */
#include "core/services/llm/llm_settings.h"

namespace quillora {

QCoro::Task<std::optional<QString>> LLMSettings::readKey(LLMProvider provider) {
    switch (provider) {
    case LLMProvider::anthropic: return getAnthropicApiKey();
    case LLMProvider::openai: return getOpenAIApiKey();
    case LLMProvider::gemini: return getGeminiApiKey();
    case LLMProvider::groq: return getGroqApiKey();
    }
    return getAnthropicApiKey();
}

QCoro::Task<std::optional<QString>> LLMSettings::apiKey(LLMProvider provider) {
    auto read = readKey(provider);
    std::optional<QString> key = co_await read;
    // Lets callers test only for presence, without a second check for an empty string.
    if (key && key->isEmpty()) key.reset();
    co_return key;
}

}  // namespace quillora
