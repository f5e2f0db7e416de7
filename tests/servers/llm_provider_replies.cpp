/*
 * Builds the canned JSON answers that tests hand out in place of a language-model provider, and
 * tells recorded chat requests from model-list requests. The provider value picks the body's
 * shape, while the HTTP status and text come from fixed values or the caller. No state is kept, so
 * the functions can be called in whatever order a handler needs.
 */
#include "servers/llm_provider_replies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillora::test {

namespace {

QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

}  // namespace

// The text sits at a different depth for each shape: content[0].text for anthropic,
// choices[0].message.content for openai and groq, candidates[0].content.parts[0].text for gemini.
LoopbackHttpServer::Response LlmProviderReplies::chat(LLMProvider provider, const QString& text) {
    switch (provider) {
    case LLMProvider::anthropic:
        return Response::json(200, compact({{"id", "msg_1"},
                                            {"type", "message"},
                                            {"role", "assistant"},
                                            {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}}));
    case LLMProvider::openai:
    case LLMProvider::groq:
        return Response::json(
            200, compact({{"id", "chatcmpl-1"},
                          {"choices", QJsonArray{QJsonObject{
                                          {"index", 0},
                                          {"message", QJsonObject{{"role", "assistant"}, {"content", text}}}}}}}));
    case LLMProvider::gemini:
        return Response::json(
            200, compact({{"candidates",
                           QJsonArray{QJsonObject{
                               {"content", QJsonObject{{"parts", QJsonArray{QJsonObject{{"text", text}}}},
                                                       {"role", "model"}}}}}}}));
    }
    // Reached only by a value outside the cases above; the switch has no default, so compilers can
    // warn when a new provider is not handled.
    return Response::json(500, "{}");
}

LoopbackHttpServer::Response LlmProviderReplies::error(int status, const QString& message) {
    return Response::json(status, compact({{"error", QJsonObject{{"message", message}, {"type", "invalid_request_error"}}}}));
}

// The failure is in the body alone: HTTP status 200 around code 404, so a client that checks only
// the status takes it for success.
LoopbackHttpServer::Response LlmProviderReplies::geminiErrorObject(const QString& message) {
    return Response::json(200, compact({{"error", QJsonObject{{"code", 404}, {"message", message}, {"status", "NOT_FOUND"}}}}));
}

// Gemini ids gain a "models/" prefix and go under "models"; the others stay bare under "data". An
// empty id list gives an empty array.
LoopbackHttpServer::Response LlmProviderReplies::modelList(LLMProvider provider, const QStringList& ids) {
    QJsonArray list;
    for (const QString& id : ids) {
        if (provider == LLMProvider::gemini)
            list.append(QJsonObject{{"name", "models/" + id},
                                    {"supportedGenerationMethods", QJsonArray{"generateContent"}},
                                    {"inputTokenLimit", 1048576}});
        else
            list.append(QJsonObject{{"id", id}, {"object", "model"}, {"active", true}, {"context_window", 131072}});
    }
    return Response::json(200, compact({{provider == LLMProvider::gemini ? "models" : "data", list}}));
}

// The method alone decides; the path is not looked at.
bool LlmProviderReplies::isChat(const LoopbackHttpServer::Request& request) { return request.method == "POST"; }

bool LlmProviderReplies::isModelList(const LoopbackHttpServer::Request& request) {
    return request.method == "GET" && request.path().endsWith("/models");
}

}  // namespace quillora::test
