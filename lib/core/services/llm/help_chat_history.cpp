/*
 * Estimates message sizes in tokens and cuts a conversation to its newest part; `budgetFor` gives
 * the limit that `fit` then applies.
 */
#include "core/services/llm/help_chat_history.h"

#include <algorithm>

#include "core/services/llm/help_chat_protocol.h"

namespace quillora {

namespace {
constexpr int kFramingTokens = 4;
}

int HelpChatHistory::estimateTokens(const QString& text) {
    const qsizetype bytes = text.toUtf8().size();
    // Adding 2 rounds the division up: 4 bytes count as 2 tokens, plus the framing.
    return int((bytes + 2) / 3) + kFramingTokens;
}

int HelpChatHistory::budgetFor(std::optional<int> contextWindow, int maxOutputTokens) {
    // With a window of 200000 and 4096 output tokens the cap wins, at 36864.
    const int window = std::min(contextWindow.value_or(defaultContextWindow), maxInputTokens + maxOutputTokens);
    return window - maxOutputTokens - estimateTokens(HelpChatProtocol::systemPrompt());
}

QList<ChatMessage> HelpChatHistory::fit(const QList<ChatMessage>& messages, int budgetTokens) {
    if (messages.isEmpty()) return {};
    qsizetype first = messages.size() - 1;
    int used = estimateTokens(messages.last().content);
    while (first > 0) {
        const int next = estimateTokens(messages[first - 1].content);
        // Stops at the first message that does not fit, so the kept part has no gaps.
        if (used + next > budgetTokens) break;
        used += next;
        --first;
    }
    // Providers want the conversation to open with the user's turn.
    while (first < messages.size() - 1 && messages[first].role != QLatin1String("user")) ++first;
    return messages.mid(first);
}

}  // namespace quillora
