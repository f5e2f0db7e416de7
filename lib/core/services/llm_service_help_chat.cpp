/*
 * Answers a help chat turn through the model chosen for fast tasks and hands failures back as a
 * ChatResponse. chatWithTools picks the model, runs _chatWithTools under withTokenCap and sorts
 * what it throws. _chatWithTools makes one attempt: it reads the key, fits the history into the
 * model's window, posts the request and parses the reply.
 */
#include "core/services/llm/help_chat_history.h"
#include "core/services/llm/help_chat_protocol.h"
#include "core/services/llm_service.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("LLM"));

QString providerTitle(LLMProvider provider) {
    switch (provider) {
    case LLMProvider::anthropic: return QStringLiteral("Anthropic");
    case LLMProvider::openai: return QStringLiteral("OpenAI");
    case LLMProvider::gemini: return QStringLiteral("Gemini");
    case LLMProvider::groq: return QStringLiteral("Groq");
    }
    // The switch has no default, so a value outside the four enumerators ends here with a null
    // string.
    return QString();
}

}  // namespace

QCoro::Task<ChatResponse> LLMService::chatWithTools(QList<ChatMessage> messages) {
    std::optional<LLMModel> model;
    try {
        auto choose = getModelForTask(LLMTaskType::fast);
        model = co_await choose;
    } catch (const std::exception& e) {
        co_return ChatResponse::failure(QString::fromUtf8(e.what()));
    }
    if (!model) co_return ChatResponse::failure(noApiKeyMessage());
    std::optional<LLMException> failure;
    try {
        // Messages and model are captured by copy, so an attempt leans on no local of this frame;
        // the token limit is the one thing that varies between attempts.
        std::function<QCoro::Task<ChatResponse>(int)> attempt = [this, messages, model](int maxTokens) {
            return _chatWithTools(model->provider, messages, *model, maxTokens);
        };
        auto capped = withTokenCap<ChatResponse>(model->provider, model->id, helpChatMaxTokens, std::move(attempt));
        // Awaited inside the try: otherwise what an attempt throws would miss the handlers below.
        co_return co_await capped;
    } catch (const LLMException& e) {
        failure = e;
    } catch (const std::exception& e) {
        co_return ChatResponse::failure(QString::fromUtf8(e.what()));
    }
    kLog.warning(QStringLiteral("Help chat with %1 %2 failed: %3")
                     .arg(llmProviderName(model->provider), model->id, Logger::truncate(failure->toString())));
    // The chat names the rejected model but answers with no other: the user sees why.
    if (failure->type() == LLMErrorType::modelUnavailable)
        modelRejected()->publish(ModelRejection{model->provider, model->id, std::nullopt, failure->message()});
    co_return ChatResponse::failure(*failure);
}

QCoro::Task<ChatResponse> LLMService::_chatWithTools(LLMProvider provider, QList<ChatMessage> messages, LLMModel model,
                                                     int maxTokens) {
    auto readKey = settings_->apiKey(provider);
    const std::optional<QString> key = co_await readKey;
    // A missing key is returned, not thrown, so it skips the warning log in chatWithTools.
    if (!key || key->isEmpty()) co_return ChatResponse::failure(providerTitle(provider) + QStringLiteral(" API key not configured"));
    // Fitted anew from the full list on each attempt, since the budget depends on maxTokens.
    const QList<ChatMessage> history =
        HelpChatHistory::fit(messages, HelpChatHistory::budgetFor(model.contextWindow, maxTokens));
    if (history.size() < messages.size())
        kLog.debug(QStringLiteral("Help chat sends the newest %1 of %2 messages").arg(history.size()).arg(messages.size()));
    LLMHttpRequest request = HelpChatProtocol::request(options_.endpoints, provider, *key, model.id, history, maxTokens);
    auto post = transport_->postWithRetry(std::move(request));
    const LLMHttpReply reply = co_await post;
    co_return HelpChatProtocol::readReply(provider, reply.body);
}

}  // namespace quillora
