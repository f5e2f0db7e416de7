/*
 * Builds the chat and model-list requests of four providers and turns chat reply bodies into an
 * LLMResponse. chatRequest takes the URL and key headers from chatEndpoint and then adds a body
 * that OrderedJson writes in a fixed member order. readChatReply picks the reader: Anthropic and
 * OpenAI bodies of the wrong shape throw, while Gemini and Groq bodies of the wrong shape become a
 * failure response. The functions keep no state between calls, so a request and its reply are tied
 * only by the provider the caller passes to both.
 */
#include "core/services/llm/llm_provider_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/services/llm/llm_exception.h"
#include "core/services/llm/llm_reply_format_exception.h"
#include "core/services/llm/ordered_json.h"

namespace quillora {

namespace {

const QByteArray kJson = "application/json";

// The result is already serialized JSON, so it goes into a body as a member value as it stands.
// Passing it through OrderedJson::string would quote the whole array.
QByteArray userMessages(const QString& prompt) {
    return OrderedJson::array({OrderedJson::object(
        {{QStringLiteral("role"), OrderedJson::string(QStringLiteral("user"))},
         {QStringLiteral("content"), OrderedJson::string(prompt)}})});
}

// Shared by OpenAI and Groq, whose bodies differ only in the token clamp and the reasoning members
// for certain Groq models. An OpenAI model whose id contains "qwen" or "gpt-oss" gets neither.
QByteArray chatCompletionsBody(LLMProvider provider, const QString& modelId, const QString& prompt, int maxTokens,
                               bool jsonMode) {
    const bool groq = provider == LLMProvider::groq;
    const bool gptOss = groq && modelId.contains(QLatin1String("gpt-oss"));
    // Excluding gptOss keeps the two families apart: an id containing both words gets
    // reasoning_effort and not reasoning_format. Both id tests are case-sensitive.
    const bool qwen = groq && !gptOss && modelId.contains(QLatin1String("qwen"));
    // A larger request is lowered instead of being sent: 32000 becomes 16384, while 4096 stays
    // 4096. It must run before the body is built, because max_tokens is serialized there.
    if (qwen) maxTokens = std::min(maxTokens, LLMProviderProtocol::groqQwenMaxTokens);
    OrderedJson::Members body{{QStringLiteral("model"), OrderedJson::string(modelId)},
                              {QStringLiteral("messages"), userMessages(prompt)},
                              {QStringLiteral("max_tokens"), OrderedJson::number(maxTokens)}};
    if (jsonMode)
        body.append({QStringLiteral("response_format"),
                     OrderedJson::object({{QStringLiteral("type"), OrderedJson::string(QStringLiteral("json_object"))}})});
    if (gptOss) body.append({QStringLiteral("reasoning_effort"), OrderedJson::string(QStringLiteral("low"))});
    // Asks for an answer without the model's reasoning; readGroq still strips think blocks from
    // whatever arrives.
    if (qwen) body.append({QStringLiteral("reasoning_format"), OrderedJson::string(QStringLiteral("hidden"))});
    return OrderedJson::object(body);
}

// The strict reading used for Anthropic and OpenAI: a body that does not parse ends in an
// exception, not in an empty object.
QJsonObject parseObject(const QByteArray& body, const char* provider) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Both tests are needed, since a body such as [] parses without an error and yet is no object.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw LLMReplyFormatException(QString::fromLatin1(provider) + QStringLiteral(" reply is not a JSON object"));
    return doc.object();
}

QString requireText(const QJsonValue& value, const char* what) {
    // A missing member reads as an undefined value, so it throws here just like a number or null.
    // An empty string passes and gives a success without text, which hasText() reports as false.
    if (!value.isString()) throw LLMReplyFormatException(QString::fromLatin1(what));
    return value.toString().trimmed();
}

// Reads leniently: a body that does not parse gives an empty object, which has no "error" and no
// "candidates", and so ends as "Gemini returned empty response".
LLMResponse readGemini(const QByteArray& body, const QString& modelName) {
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    if (reply.contains(QStringLiteral("error"))) {
        const QJsonValue m = reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
        // Also covers an "error" that is not an object, because toObject() then gives an empty one
        // without a message.
        const QString message = m.isString() ? m.toString() : QStringLiteral("Unknown Gemini error");
        // These phrases separate an unknown model, which is thrown with its own error type, from
        // other errors, which are returned as a failure. The match is case-sensitive: "models/x is
        // not found" throws, "Quota exceeded" does not.
        for (const char* phrase : {"is not found", "not found for API version", "is not supported", "does not exist"}) {
            if (message.contains(QLatin1String(phrase))) throw LLMException(LLMErrorType::modelUnavailable, message);
        }
        return LLMResponse::failure(message);
    }
    const QJsonArray candidates = reply.value(QStringLiteral("candidates")).toArray();
    if (candidates.isEmpty()) return LLMResponse::failure(QStringLiteral("Gemini returned empty response"));
    // Each step yields an empty or undefined value when its level is missing, and first() on an
    // empty array is undefined. One test at the end therefore covers a gap at any depth. Only the
    // first part of the first candidate is read.
    const QJsonValue text = candidates.first()
                                .toObject()
                                .value(QStringLiteral("content"))
                                .toObject()
                                .value(QStringLiteral("parts"))
                                .toArray()
                                .first()
                                .toObject()
                                .value(QStringLiteral("text"));
    if (!text.isString() || text.toString().isEmpty())
        return LLMResponse::failure(QStringLiteral("Gemini returned no content"));
    return LLMResponse::ok(text.toString().trimmed(), modelName);
}

LLMResponse readGroq(const QByteArray& body, const QString& modelName) {
    // The lazy quantifier ends each match at the nearest closing tag, so
    // "<think>a</think>Yes<think>b</think>" leaves "Yes"; a greedy one would remove it all. [\s\S]
    // also matches line breaks, which a plain dot would not. A block without a closing tag stays
    // in the text.
    static const QRegularExpression think(QStringLiteral("<think>[\\s\\S]*?</think>"));
    const QJsonValue content = QJsonDocument::fromJson(body)
                                   .object()
                                   .value(QStringLiteral("choices"))
                                   .toArray()
                                   .first()
                                   .toObject()
                                   .value(QStringLiteral("message"))
                                   .toObject()
                                   .value(QStringLiteral("content"));
    // Content that is missing or not a string becomes an empty string here and is reported by the
    // emptiness test below.
    QString text = content.toString();
    text.remove(think);
    text = text.trimmed();
    // Tested after the removal, so a reply that holds nothing but reasoning counts as empty.
    if (text.isEmpty()) return LLMResponse::failure(QStringLiteral("Groq returned empty response"));
    return LLMResponse::ok(text, modelName);
}

}  // namespace

LLMHttpRequest LLMProviderProtocol::chatEndpoint(const LLMEndpoints& endpoints, LLMProvider provider,
                                                 const QString& apiKey, const QString& modelId) {
    LLMHttpRequest request;
    request.secret = apiKey;
    // A new provider needs a case in this switch and in those of chatRequest, readChatReply and
    // modelListRequest. Without one here, the URL and headers would stay as LLMHttpRequest
    // constructs them.
    switch (provider) {
    case LLMProvider::anthropic:
        request.url = endpoints.url(provider, QStringLiteral("/v1/messages"));
        request.headers = {{"Content-Type", kJson}, {"x-api-key", apiKey.toUtf8()}, {"anthropic-version", "2023-06-01"}};
        break;
    case LLMProvider::openai:
    case LLMProvider::groq:
        // Groq offers its OpenAI-compatible interface under an extra /openai prefix; the headers
        // are the same for both.
        request.url = endpoints.url(provider, provider == LLMProvider::openai
                                                  ? QStringLiteral("/v1/chat/completions")
                                                  : QStringLiteral("/openai/v1/chat/completions"));
        request.headers = {{"Content-Type", kJson}, {"Authorization", "Bearer " + apiKey.toUtf8()}};
        break;
    case LLMProvider::gemini:
        // The key goes in a header: a URL ends up in proxies' and error texts.
        request.url = endpoints.url(provider, QStringLiteral("/v1beta/models/") + modelId +
                                                  QStringLiteral(":generateContent"));
        request.headers = {{"Content-Type", kJson}, {"x-goog-api-key", apiKey.toUtf8()}};
        break;
    }
    return request;
}

LLMHttpRequest LLMProviderProtocol::chatRequest(const LLMEndpoints& endpoints, LLMProvider provider,
                                                const QString& apiKey, const QString& modelId, const QString& prompt,
                                                int maxTokens, bool jsonMode) {
    LLMHttpRequest request = chatEndpoint(endpoints, provider, apiKey, modelId);
    switch (provider) {
    case LLMProvider::anthropic:
        request.body = OrderedJson::object({{QStringLiteral("model"), OrderedJson::string(modelId)},
                                            {QStringLiteral("max_tokens"), OrderedJson::number(maxTokens)},
                                            {QStringLiteral("messages"), userMessages(prompt)}});
        break;
    case LLMProvider::openai:
    case LLMProvider::groq:
        // The only branch that uses jsonMode; for Anthropic and Gemini the flag has no effect on
        // the request.
        request.body = chatCompletionsBody(provider, modelId, prompt, maxTokens, jsonMode);
        break;
    case LLMProvider::gemini:
        // The body names no model, because chatEndpoint has already put modelId into the URL path.
        request.body = OrderedJson::object(
            {{QStringLiteral("contents"),
              OrderedJson::array({OrderedJson::object(
                  {{QStringLiteral("parts"),
                    OrderedJson::array({OrderedJson::object({{QStringLiteral("text"), OrderedJson::string(prompt)}})})}})})},
             {QStringLiteral("generationConfig"),
              OrderedJson::object({{QStringLiteral("maxOutputTokens"), OrderedJson::number(maxTokens)}})}});
        break;
    }
    return request;
}

// Callers have to expect both a returned failure and an exception, depending on the provider.
// modelName is only passed on into a successful response; it is not compared with the reply.
LLMResponse LLMProviderProtocol::readChatReply(LLMProvider provider, const QByteArray& body, const QString& modelName) {
    switch (provider) {
    case LLMProvider::anthropic: {
        const QJsonObject reply = parseObject(body, "Anthropic");
        const QJsonArray content = reply.value(QStringLiteral("content")).toArray();
        if (content.isEmpty()) throw LLMReplyFormatException(QStringLiteral("Anthropic reply has no content"));
        // Only the first content block is read, so a reply whose first block has no text throws
        // even if a later one has some.
        return LLMResponse::ok(requireText(content.first().toObject().value(QStringLiteral("text")),
                                           "Anthropic reply has no text"),
                               modelName);
    }
    case LLMProvider::openai: {
        const QJsonObject reply = parseObject(body, "OpenAI");
        const QJsonArray choices = reply.value(QStringLiteral("choices")).toArray();
        if (choices.isEmpty()) throw LLMReplyFormatException(QStringLiteral("OpenAI reply has no choices"));
        const QJsonValue content =
            choices.first().toObject().value(QStringLiteral("message")).toObject().value(QStringLiteral("content"));
        return LLMResponse::ok(requireText(content, "OpenAI reply has no message content"), modelName);
    }
    case LLMProvider::gemini: return readGemini(body, modelName);
    case LLMProvider::groq: return readGroq(body, modelName);
    }
    // Reached only for a value outside the enumerators, since each case above returns or throws.
    return LLMResponse::failure(QStringLiteral("Unknown provider"));
}

// Uses the same key header per provider as chatEndpoint, but sends no Content-Type because it sets
// no body.
LLMHttpRequest LLMProviderProtocol::modelListRequest(const LLMEndpoints& endpoints, LLMProvider provider,
                                                     const QString& apiKey) {
    LLMHttpRequest request;
    request.secret = apiKey;
    switch (provider) {
    case LLMProvider::openai:
        request.url = endpoints.url(provider, QStringLiteral("/v1/models"));
        request.headers = {{"Authorization", "Bearer " + apiKey.toUtf8()}};
        break;
    case LLMProvider::groq:
        request.url = endpoints.url(provider, QStringLiteral("/openai/v1/models"));
        request.headers = {{"Authorization", "Bearer " + apiKey.toUtf8()}};
        break;
    case LLMProvider::gemini:
        request.url = endpoints.url(provider, QStringLiteral("/v1beta/models"));
        request.headers = {{"x-goog-api-key", apiKey.toUtf8()}};
        break;
    case LLMProvider::anthropic:
        request.url = endpoints.url(provider, QStringLiteral("/v1/models"));
        request.headers = {{"x-api-key", apiKey.toUtf8()}, {"anthropic-version", "2023-06-01"}};
        break;
    }
    return request;
}

}  // namespace quillora
