#pragma once

#include <memory>

#include "core/services/llm/llm_settings.h"
#include "core/services/llm/llm_models.h"

namespace quillora::test {

// Settings held in plain fields; model ids pass the retired-id replacement as the
// real store's getters do.
struct FakeLlmSettings : LLMSettings {
    std::optional<QString> provider, model, modelStrong, modelRewrite;
    std::optional<QString> anthropicKey, openaiKey, geminiKey, groqKey;

    std::optional<QString> getLlmProvider() const override { return provider; }
    std::optional<QString> getLlmModel() const override { return replaced(model); }
    std::optional<QString> getLlmModelStrong() const override { return replaced(modelStrong); }
    std::optional<QString> getLlmModelRewrite() const override { return replaced(modelRewrite); }
    std::optional<QString> getAnthropicApiKey() const override { return anthropicKey; }
    std::optional<QString> getOpenAIApiKey() const override { return openaiKey; }
    std::optional<QString> getGeminiApiKey() const override { return geminiKey; }
    std::optional<QString> getGroqApiKey() const override { return groqKey; }

    void setKey(LLMProvider p, const QString& key) {
        switch (p) {
        case LLMProvider::anthropic: anthropicKey = key; break;
        case LLMProvider::openai: openaiKey = key; break;
        case LLMProvider::gemini: geminiKey = key; break;
        case LLMProvider::groq: groqKey = key; break;
        }
    }

private:
    static std::optional<QString> replaced(const std::optional<QString>& id) {
        if (!id) return id;
        return LLMModels::replaceRetired(*id);
    }
};

}  // namespace quillora::test
