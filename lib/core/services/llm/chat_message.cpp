/*
 * Renders chat messages and their tool calls as one-line text for diagnostics; a message's
 * toolCallId is left out.
 */
#include "core/services/llm/chat_message.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillora {

QString ToolCall::toString() const {
    const QString map = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(args)).toJson(QJsonDocument::Compact));
    return QStringLiteral("ToolCall(id=%1, name=%2, args=%3)").arg(id, name, map);
}

QString ChatMessage::toString() const {
    QString calls = QStringLiteral("null");
    // An unset list prints as null, an empty one as [].
    if (toolCalls) {
        QStringList parts;
        for (const ToolCall& call : *toolCalls) parts.append(call.toString());
        calls = QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Filled in one pass, so a "%3" inside the content stays as it is.
    return QStringLiteral("ChatMessage(role=%1, content=%2, toolCalls=%3)").arg(role, content.left(50), calls);
}

}  // namespace quillora
