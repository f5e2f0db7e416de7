#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/services/llm/llm_provider.h"
#include "servers/loopback_http_server.h"

namespace quillora::test {

// Answers shaped as each language-model provider sends them, for LoopbackHttpServer handlers.
class LlmProviderReplies {
public:
    using Response = LoopbackHttpServer::Response;

    // A 200 chat answer carrying `text`.
    static Response chat(LLMProvider provider, const QString& text);
    // An error reply with {"error": {"message": ...}} (Anthropic nests a type too).
    static Response error(int status, const QString& message);
    // Gemini's 200 reply that holds an error object instead of candidates.
    static Response geminiErrorObject(const QString& message);
    // A model list of the given ids in the provider's own format.
    static Response modelList(LLMProvider provider, const QStringList& ids);

    // Which provider a recorded request went to, by its path.
    static bool isChat(const LoopbackHttpServer::Request& request);
    static bool isModelList(const LoopbackHttpServer::Request& request);
};

}  // namespace quillora::test
