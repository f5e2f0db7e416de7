#pragma once

#include <QByteArray>
#include <QString>

#include "core/services/llm/llm_endpoints.h"
#include "core/services/llm/llm_http_transport.h"
#include "core/services/llm/llm_provider.h"
#include "core/services/llm/llm_response.h"

namespace quillora {

// What each provider's chat and model-list endpoints expect and answer.
class LLMProviderProtocol {
public:
    // Groq's qwen models take at most this many output tokens.
    static constexpr int groqQwenMaxTokens = 16384;

    // The chat endpoint of `provider` with its key headers, without a body.
    static LLMHttpRequest chatEndpoint(const LLMEndpoints& endpoints, LLMProvider provider, const QString& apiKey,
                                       const QString& modelId);
    static LLMHttpRequest chatRequest(const LLMEndpoints& endpoints, LLMProvider provider, const QString& apiKey,
                                      const QString& modelId, const QString& prompt, int maxTokens, bool jsonMode);

    // The answer of a 200 reply. Throws LLMReplyFormatException for an Anthropic or
    // OpenAI reply of the wrong shape, and LLMException(modelUnavailable) for a
    // Gemini error object that says the model is unknown.
    static LLMResponse readChatReply(LLMProvider provider, const QByteArray& body, const QString& modelName);

    // The model-list request of OpenAI, Groq and Gemini.
    static LLMHttpRequest modelListRequest(const LLMEndpoints& endpoints, LLMProvider provider, const QString& apiKey);
};

}  // namespace quillora
