#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/services/llm/chat_message.h"

namespace quillora {

// Keeps a help conversation within what the model accepts: the newest messages whose
// estimated size fits the model's context window, next to the instructions and the
// answer's token allowance.
class HelpChatHistory {
public:
    // Used when the catalogue does not know the model's context window.
    static constexpr int defaultContextWindow = 8192;
    // No conversation is sent longer than this, however large the window: each question
    // resends the whole history, and cost and latency grow with it.
    static constexpr int maxInputTokens = 32768;

    // A deliberately high estimate: UTF-8 bytes / 3 (Latin text averages about four bytes
    // per token, CJK about three), plus a few tokens of framing per message.
    static int estimateTokens(const QString& text);

    // The tokens left for the conversation itself.
    static int budgetFor(std::optional<int> contextWindow, int maxOutputTokens);

    // The newest messages within `budgetTokens`, starting with a user message. The last
    // message is always kept, even when it alone is larger.
    static QList<ChatMessage> fit(const QList<ChatMessage>& messages, int budgetTokens);
};

}  // namespace quillora
