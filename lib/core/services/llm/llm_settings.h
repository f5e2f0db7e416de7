#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "core/services/llm/llm_provider.h"

namespace quillora {

// What the language-model client reads of the settings store. Every getter reads
// the stored value anew, so a key the user changes applies to the next request.
class LLMSettings {
public:
    virtual ~LLMSettings() = default;

    virtual QCoro::Task<std::optional<QString>> getLlmProvider() = 0;
    // Stored model ids, retired ids already replaced.
    virtual QCoro::Task<std::optional<QString>> getLlmModel() = 0;
    virtual QCoro::Task<std::optional<QString>> getLlmModelStrong() = 0;
    virtual QCoro::Task<std::optional<QString>> getLlmModelRewrite() = 0;

    virtual QCoro::Task<std::optional<QString>> getAnthropicApiKey() = 0;
    virtual QCoro::Task<std::optional<QString>> getOpenAIApiKey() = 0;
    virtual QCoro::Task<std::optional<QString>> getGeminiApiKey() = 0;
    virtual QCoro::Task<std::optional<QString>> getGroqApiKey() = 0;

    // The provider's key; an empty stored key counts as none.
    QCoro::Task<std::optional<QString>> apiKey(LLMProvider provider);

private:
    QCoro::Task<std::optional<QString>> readKey(LLMProvider provider);
};

}  // namespace quillora
