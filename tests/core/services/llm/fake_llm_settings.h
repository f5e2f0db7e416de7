/*
 * Lets a test drive LLMSettings by assigning optionals directly; an unset optional reads as
 * nothing stored. The getters are coroutines that finish with a copy of the field's value at the
 * time of the call, so a test can change a field between two calls and the next read sees the
 * change.
 */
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

    QCoro::Task<std::optional<QString>> getLlmProvider() override { return answer(provider); }
    QCoro::Task<std::optional<QString>> getLlmModel() override { return answer(replaced(model)); }
    QCoro::Task<std::optional<QString>> getLlmModelStrong() override { return answer(replaced(modelStrong)); }
    QCoro::Task<std::optional<QString>> getLlmModelRewrite() override { return answer(replaced(modelRewrite)); }
    QCoro::Task<std::optional<QString>> getAnthropicApiKey() override { return answer(anthropicKey); }
    QCoro::Task<std::optional<QString>> getOpenAIApiKey() override { return answer(openaiKey); }
    QCoro::Task<std::optional<QString>> getGeminiApiKey() override { return answer(geminiKey); }
    QCoro::Task<std::optional<QString>> getGroqApiKey() override { return answer(groqKey); }

    void setKey(LLMProvider p, const QString& key) {
        switch (p) {
        case LLMProvider::anthropic: anthropicKey = key; break;
        case LLMProvider::openai: openaiKey = key; break;
        case LLMProvider::gemini: geminiKey = key; break;
        case LLMProvider::groq: groqKey = key; break;
        }
    }

private:
    // g++ 12 moves a member named in co_return out of the object: answer a copy.
    static QCoro::Task<std::optional<QString>> answer(std::optional<QString> value) { co_return value; }

    // An unset id stays unset, so the fallback from one stored model to the next still sees it as
    // missing. A set id such as claude-3-5-haiku-20241022 reads as claude-haiku-4-5-20251001,
    // while the field itself keeps the old text.
    static std::optional<QString> replaced(const std::optional<QString>& id) {
        if (!id) return id;
        return LLMModels::replaceRetired(*id);
    }
};

}  // namespace quillora::test
