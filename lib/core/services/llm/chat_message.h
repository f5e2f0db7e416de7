#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quillora {

// A tool call a model asked for in a reply.
struct ToolCall {
    QString id;
    QString name;
    QVariantMap args;

    // "ToolCall(id=…, name=…, args=…)", for diagnostics.
    QString toString() const;
    bool operator==(const ToolCall&) const = default;
};

// One message of a chat: "user", "assistant", "system" or "tool" (whose content is the
// tool's result and whose `toolCallId` names the call it answers).
struct ChatMessage {
    QString role;
    QString content;
    std::optional<QList<ToolCall>> toolCalls;
    std::optional<QString> toolCallId;

    static ChatMessage user(QString text) { return ChatMessage{QStringLiteral("user"), std::move(text), {}, {}}; }
    static ChatMessage assistant(QString text) {
        return ChatMessage{QStringLiteral("assistant"), std::move(text), {}, {}};
    }

    // "ChatMessage(role=…, content=<first 50 characters>, toolCalls=null)".
    QString toString() const;
    bool operator==(const ChatMessage&) const = default;
};

}  // namespace quillora
