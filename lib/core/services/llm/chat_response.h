#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/services/llm/chat_message.h"

namespace quillora {

// The answer to one turn of a chat. A failure carries `message` and no stop reason.
struct ChatResponse {
    bool success = false;
    std::optional<QString> text;  // trimmed; none when the reply had no text
    std::optional<QList<ToolCall>> toolCalls;  // none when the reply asked for no tools
    std::optional<QString> message;
    std::optional<QString> stopReason;  // "tool_use" or "end_turn"

    static ChatResponse failure(QString message) { return ChatResponse{false, {}, {}, std::move(message), {}}; }
    // A reply: its text pieces joined and trimmed, its tool calls, and the stop reason
    // "tool_use" when `askedForTools`.
    static ChatResponse reply(const QString& joinedText, bool hadText, QList<ToolCall> calls, bool askedForTools);

    // "ChatResponse(success=…, stopReason=…, text=<length> chars, toolCalls=<count>)".
    QString toString() const;
};

}  // namespace quillora
