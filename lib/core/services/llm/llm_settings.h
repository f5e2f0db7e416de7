#pragma once

#include <QString>
#include <optional>

#include "core/services/llm/llm_provider.h"

namespace quillora {

// What the language-model client reads of the settings store. Every getter reads
// the stored value anew, so a key the user changes applies to the next request.
class LLMSettings {
public:
    virtual ~LLMSettings() = default;

    virtual std::optional<QString> getLlmProvider() const = 0;
    // Stored model ids, retired ids already replaced.
    virtual std::optional<QString> getLlmModel() const = 0;
    virtual std::optional<QString> getLlmModelStrong() const = 0;
    virtual std::optional<QString> getLlmModelRewrite() const = 0;

    virtual std::optional<QString> getAnthropicApiKey() const = 0;
    virtual std::optional<QString> getOpenAIApiKey() const = 0;
    virtual std::optional<QString> getGeminiApiKey() const = 0;
    virtual std::optional<QString> getGroqApiKey() const = 0;

    // The provider's key; an empty stored key counts as none.
    std::optional<QString> apiKey(LLMProvider provider) const {
        std::optional<QString> key;
        switch (provider) {
        case LLMProvider::anthropic: key = getAnthropicApiKey(); break;
        case LLMProvider::openai: key = getOpenAIApiKey(); break;
        case LLMProvider::gemini: key = getGeminiApiKey(); break;
        case LLMProvider::groq: key = getGroqApiKey(); break;
        }
        if (key && key->isEmpty()) return std::nullopt;
        return key;
    }
};

}  // namespace quillora
