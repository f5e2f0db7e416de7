#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/services/llm/chat_message.h"
#include "core/services/llm/llm_exception.h"

namespace quillora {

// The answer to one turn of a chat. A failure carries `message` and no stop reason.
struct ChatResponse {
    bool success = false;
    std::optional<QString> text;  // trimmed; none when the reply had no text
    std::optional<QList<ToolCall>> toolCalls;  // none when the reply asked for no tools
    std::optional<QString> message;
    std::optional<QString> stopReason;  // "tool_use" or "end_turn"
    // The request's failure, which a screen words in its language; none for other failures.
    std::optional<LLMException> cause;

    static ChatResponse failure(QString message) { return ChatResponse{false, {}, {}, std::move(message), {}, {}}; }
    static ChatResponse failure(const LLMException& e) {
        return ChatResponse{false, {}, {}, e.userMessage(), {}, e};
    }
    // A reply: its text pieces joined and trimmed, its tool calls, and the stop reason
    // "tool_use" when `askedForTools`.
    static ChatResponse reply(const QString& joinedText, bool hadText, QList<ToolCall> calls, bool askedForTools);

    // "ChatResponse(success=…, stopReason=…, text=<length> chars, toolCalls=<count>)".
    QString toString() const;
};

}  // namespace quillora
