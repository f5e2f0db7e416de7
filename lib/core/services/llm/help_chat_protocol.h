#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/services/llm/chat_message.h"
#include "core/services/llm/chat_response.h"
#include "core/services/llm/llm_endpoints.h"
#include "core/services/llm/llm_http_transport.h"
#include "core/services/llm/llm_provider.h"

namespace quillora {

// The help chat in each provider's own multi-turn message format: the request of a
// conversation and the reading of a 200 reply (text pieces and tool calls).
class HelpChatProtocol {
public:
    // The help assistant's fixed instructions.
    static const QString& systemPrompt();

    static LLMHttpRequest request(const LLMEndpoints& endpoints, LLMProvider provider, const QString& apiKey,
                                  const QString& modelId, const QList<ChatMessage>& messages, int maxTokens);

    // A malformed body reads as a reply without text, or as the provider's "no answer" failure.
    static ChatResponse readReply(LLMProvider provider, const QByteArray& body);
};

}  // namespace quillora
