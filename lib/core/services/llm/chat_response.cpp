/*
 * Builds a successful answer from the pieces a reply reader collected, and renders an answer as
 * one log-sized line with lengths in place of its content.
 */
#include "core/services/llm/chat_response.h"

namespace quillora {

ChatResponse ChatResponse::reply(const QString& joinedText, bool hadText, QList<ToolCall> calls, bool askedForTools) {
    ChatResponse response;
    response.success = true;
    // `hadText` decides, not the content: blank pieces still give a text, an empty one.
    if (hadText) response.text = joinedText.trimmed();
    if (!calls.isEmpty()) response.toolCalls = std::move(calls);
    response.stopReason = askedForTools ? QStringLiteral("tool_use") : QStringLiteral("end_turn");
    return response;
}

QString ChatResponse::toString() const {
    return QStringLiteral("ChatResponse(success=%1, stopReason=%2, text=%3 chars, toolCalls=%4)")
        .arg(success ? QStringLiteral("true") : QStringLiteral("false"), stopReason.value_or(QStringLiteral("null")))
        .arg(text ? text->size() : 0)
        .arg(toolCalls ? toolCalls->size() : 0);
}

}  // namespace quillora
