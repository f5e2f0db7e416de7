/*
 * Writes a help conversation as the JSON body each provider expects and reads the provider's reply
 * back into a `ChatResponse`. `request` takes the endpoint from `LLMProviderProtocol` and adds the
 * body; `readReply` picks the matching reader. OpenAI and Groq share one format in both
 * directions. Bodies are put together from the inside out as JSON text, so a value handed to
 * `OrderedJson::object` or `OrderedJson::array` must already be encoded. The readers gather text
 * pieces and tool calls and finish in `ChatResponse::reply`, or return a failure when the provider
 * gave no answer.
 */
#include "core/services/llm/help_chat_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/services/llm/llm_provider_protocol.h"
#include "core/services/llm/ordered_json.h"

namespace quillora {

namespace {

// The roles compared with `ChatMessage::role`. They are also written into the requests, so
// changing one changes what the providers receive.
const QString kUser = QStringLiteral("user");
const QString kAssistant = QStringLiteral("assistant");
const QString kSystem = QStringLiteral("system");
const QString kTool = QStringLiteral("tool");

// Encodes plain text as a JSON value; text put into an object or array without it would break the
// body.
QByteArray str(const QString& s) { return OrderedJson::string(s); }

QByteArray roleAndContent(const QString& role, const QString& content) {
    return OrderedJson::object({{QStringLiteral("role"), str(role)}, {QStringLiteral("content"), str(content)}});
}

// Anthropic takes the instructions in a separate `system` field, not as a message, so system
// messages in the history are left out here and `request` fills that field.
QByteArray anthropicMessages(const QList<ChatMessage>& messages) {
    QList<QByteArray> out;
    for (const ChatMessage& m : messages) {
        if (m.role == kSystem) continue;
        if (m.role == kTool) {
            const QByteArray result =
                OrderedJson::object({{QStringLiteral("type"), str(QStringLiteral("tool_result"))},
                                     {QStringLiteral("tool_use_id"), str(m.toolCallId.value_or(QString()))},
                                     {QStringLiteral("content"), str(m.content)}});
            // Anthropic's messages have no tool role: a tool's result goes back as a user message
            // holding a `tool_result` block, tied to its call by `tool_use_id`.
            out.append(OrderedJson::object(
                {{QStringLiteral("role"), str(kUser)}, {QStringLiteral("content"), OrderedJson::array({result})}}));
            continue;
        }
        out.append(roleAndContent(m.role, m.content));
    }
    return OrderedJson::array(out);
}

QByteArray chatCompletionsMessages(const QList<ChatMessage>& messages) {
    // In this format the instructions are the first message of the list. Unlike in the other two
    // formats, a system message in the history is sent as well, after this one.
    QList<QByteArray> out{roleAndContent(kSystem, HelpChatProtocol::systemPrompt())};
    for (const ChatMessage& m : messages) {
        // The result keeps its own role here, and `tool_call_id` names the call it answers.
        if (m.role == kTool) {
            out.append(OrderedJson::object({{QStringLiteral("role"), str(kTool)},
                                            {QStringLiteral("tool_call_id"), str(m.toolCallId.value_or(QString()))},
                                            {QStringLiteral("content"), str(m.content)}}));
            continue;
        }
        out.append(roleAndContent(m.role, m.content));
    }
    return OrderedJson::array(out);
}

QByteArray textParts(const QString& text) {
    return OrderedJson::array({OrderedJson::object({{QStringLiteral("text"), str(text)}})});
}

// Gemini calls the assistant's role "model". Messages with a role other than user, assistant or
// tool are dropped; the instructions travel in `systemInstruction`, which `request` adds.
QByteArray geminiContents(const QList<ChatMessage>& messages) {
    QList<QByteArray> out;
    for (const ChatMessage& m : messages) {
        if (m.role == kTool) {
            // Gemini expects an object as a function's response, so the plain text is wrapped
            // under `result`.
            const QByteArray response = OrderedJson::object(
                {{QStringLiteral("name"), str(QString())},
                 {QStringLiteral("response"), OrderedJson::object({{QStringLiteral("result"), str(m.content)}})}});
            out.append(OrderedJson::object(
                {{QStringLiteral("role"), str(QStringLiteral("function"))},
                 {QStringLiteral("parts"),
                  OrderedJson::array({OrderedJson::object({{QStringLiteral("functionResponse"), response}})})}}));
        } else if (m.role == kUser || m.role == kAssistant) {
            out.append(OrderedJson::object(
                {{QStringLiteral("role"), str(m.role == kUser ? kUser : QStringLiteral("model"))},
                 {QStringLiteral("parts"), textParts(m.content)}}));
        }
    }
    return OrderedJson::array(out);
}

// A body that is not JSON, or whose root is not an object, gives an empty object. Lookups in it
// yield empty arrays and strings, so the readers need no parse check of their own.
QJsonObject objectOf(const QByteArray& body) { return QJsonDocument::fromJson(body).object(); }

// Appends a text piece and remembers that the reply had one.
struct TextCollector {
    QString text;
    bool any = false;
    void add(const QJsonValue& value) {
        // Chat completions send a null `content` next to tool calls; skipping it leaves `any`
        // false, and the reply then has no text. An empty string does count as a piece.
        if (!value.isString()) return;
        text += value.toString();
        any = true;
    }
};

ChatResponse readAnthropic(const QByteArray& body) {
    const QJsonObject reply = objectOf(body);
    TextCollector text;
    QList<ToolCall> calls;
    // The text blocks are joined in order without a separator, and blocks of other types are
    // passed over. An empty or unreadable body leaves the loop with nothing and becomes a
    // successful reply without text.
    for (const QJsonValue& v : reply.value(QStringLiteral("content")).toArray()) {
        const QJsonObject block = v.toObject();
        const QString type = block.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("text")) text.add(block.value(QStringLiteral("text")));
        if (type == QLatin1String("tool_use"))
            calls.append(ToolCall{block.value(QStringLiteral("id")).toString(),
                                  block.value(QStringLiteral("name")).toString(),
                                  block.value(QStringLiteral("input")).toObject().toVariantMap()});
    }
    // The provider's own stop reason decides here, not whether tool calls were found.
    const bool tools = reply.value(QStringLiteral("stop_reason")).toString() == QLatin1String("tool_use");
    return ChatResponse::reply(text.text, text.any, std::move(calls), tools);
}

ChatResponse readChatCompletions(const QByteArray& body) {
    const QJsonArray choices = objectOf(body).value(QStringLiteral("choices")).toArray();
    // A body that could not be read ends here too, since it has no `choices`.
    if (choices.isEmpty()) return ChatResponse::failure(QStringLiteral("No choices in OpenAI response"));
    // Further choices are ignored; the request does not ask for more than one.
    const QJsonObject choice = choices.first().toObject();
    const QJsonObject message = choice.value(QStringLiteral("message")).toObject();
    TextCollector text;
    text.add(message.value(QStringLiteral("content")));
    QList<ToolCall> calls;
    for (const QJsonValue& v : message.value(QStringLiteral("tool_calls")).toArray()) {
        const QJsonObject call = v.toObject();
        const QJsonObject function = call.value(QStringLiteral("function")).toObject();
        // The arguments arrive as JSON text inside a JSON string, so they are parsed a second
        // time. Text that is not an object gives an empty map, and the call itself is still kept.
        const QJsonDocument args = QJsonDocument::fromJson(function.value(QStringLiteral("arguments")).toString().toUtf8());
        calls.append(ToolCall{call.value(QStringLiteral("id")).toString(), function.value(QStringLiteral("name")).toString(),
                              args.isObject() ? args.object().toVariantMap() : QVariantMap()});
    }
    const bool tools = choice.value(QStringLiteral("finish_reason")).toString() == QLatin1String("tool_calls");
    return ChatResponse::reply(text.text, text.any, std::move(calls), tools);
}

ChatResponse readGemini(const QByteArray& body) {
    const QJsonObject reply = objectOf(body);
    // Checked before the candidates: an error reply has none, and its message would be lost behind
    // the general "empty candidates" text.
    if (reply.contains(QStringLiteral("error"))) {
        const QJsonValue m = reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
        return ChatResponse::failure(m.isString() ? m.toString() : QStringLiteral("Gemini error"));
    }
    const QJsonArray candidates = reply.value(QStringLiteral("candidates")).toArray();
    if (candidates.isEmpty()) return ChatResponse::failure(QStringLiteral("Gemini returned empty candidates"));
    // A candidate without content gives an empty list here, and so a successful reply without text
    // rather than a failure.
    const QJsonArray parts =
        candidates.first().toObject().value(QStringLiteral("content")).toObject().value(QStringLiteral("parts")).toArray();
    TextCollector text;
    QList<ToolCall> calls;
    for (const QJsonValue& v : parts) {
        const QJsonObject part = v.toObject();
        if (part.contains(QStringLiteral("text"))) text.add(part.value(QStringLiteral("text")));
        if (part.contains(QStringLiteral("functionCall"))) {
            const QJsonObject call = part.value(QStringLiteral("functionCall")).toObject();
            // The id is made from the call's place in the reply: the first is `gemini_call_0`, the
            // second `gemini_call_1`. The count restarts with each reply, so an id is unique
            // within one reply but not across a conversation.
            calls.append(ToolCall{QStringLiteral("gemini_call_%1").arg(calls.size()),
                                  call.value(QStringLiteral("name")).toString(),
                                  call.value(QStringLiteral("args")).toObject().toVariantMap()});
        }
    }
    // This reader takes the stop reason from the calls it found, not from a field of the reply.
    // The check has to come before `calls` is moved away in the next line.
    const bool tools = !calls.isEmpty();
    return ChatResponse::reply(text.text, text.any, std::move(calls), tools);
}

}  // namespace

// Built on the first call and shared from then on. `HelpChatHistory::budgetFor` subtracts its
// estimated size, so a longer prompt leaves less room for the conversation.
const QString& HelpChatProtocol::systemPrompt() {
    static const QString prompt = QStringLiteral(
        "You are the built-in help assistant inside Quillora, a voice-notes app for the Linux desktop. Answer ONLY "
        "questions about how to use Quillora. Be short, friendly and practical; give concrete steps and menu paths. "
        "Reply in the SAME language as the user's question.\n\nHow Quillora works:\n"
        "- Record: tap the big microphone on the home screen. You can also hold the Pause/Break key (or "
        "CapsLock) to dictate anywhere; the transcribed text is inserted at the cursor.\n"
        "- Transcription: Settings \u2192 Transcription. Choose offline Whisper (free, private, download a model) or a "
        "provider (ElevenLabs, OpenAI, Groq) with your own API key.\n"
        "- API keys: Settings \u2192 API keys. Keys are stored only on the device and never sent to Quillora servers.\n"
        "- AI summaries, titles and tasks are generated automatically after transcription using your chosen LLM "
        "(Claude, OpenAI, Gemini or Groq).\n"
        "- Organize: notes go to the Inbox; assign them to Projects, add Tags, and extracted Tasks appear per note.\n"
        "- Rewrite in style: open a note \u2192 \"Rewrite in Style\" to rephrase it using a saved writing style.\n"
        "- There is no floating bubble on the desktop: record in the window or with the hotkey.\n"
        "- Cross-device sync is end-to-end encrypted: data is encrypted on the device before upload; Quillora cannot "
        "read it.\n"
        "If a question is not about Quillora, politely say you only help with the app.");
    return prompt;
}

LLMHttpRequest HelpChatProtocol::request(const LLMEndpoints& endpoints, LLMProvider provider, const QString& apiKey,
                                         const QString& modelId, const QList<ChatMessage>& messages, int maxTokens) {
    // Supplies the request apart from the body, which the switch below fills in. The messages are
    // sent as given: a caller that needs them to fit the model's window has to shorten them first,
    // as `HelpChatHistory::fit` does.
    LLMHttpRequest request = LLMProviderProtocol::chatEndpoint(endpoints, provider, apiKey, modelId);
    switch (provider) {
    case LLMProvider::anthropic:
        request.body = OrderedJson::object({{QStringLiteral("model"), str(modelId)},
                                            {QStringLiteral("max_tokens"), OrderedJson::number(maxTokens)},
                                            {QStringLiteral("messages"), anthropicMessages(messages)},
                                            {QStringLiteral("system"), str(systemPrompt())}});
        break;
    case LLMProvider::openai:
    case LLMProvider::groq:
        request.body = OrderedJson::object({{QStringLiteral("model"), str(modelId)},
                                            {QStringLiteral("messages"), chatCompletionsMessages(messages)},
                                            {QStringLiteral("max_tokens"), OrderedJson::number(maxTokens)}});
        break;
    case LLMProvider::gemini:
        // This body names no model; `modelId` is used only for the endpoint above. The output
        // limit sits inside `generationConfig` instead of at the top level.
        request.body = OrderedJson::object(
            {{QStringLiteral("contents"), geminiContents(messages)},
             {QStringLiteral("generationConfig"),
              OrderedJson::object({{QStringLiteral("maxOutputTokens"), OrderedJson::number(maxTokens)}})},
             {QStringLiteral("systemInstruction"),
              OrderedJson::object({{QStringLiteral("parts"), textParts(systemPrompt())}})}});
        break;
    }
    return request;
}

ChatResponse HelpChatProtocol::readReply(LLMProvider provider, const QByteArray& body) {
    switch (provider) {
    case LLMProvider::anthropic: return readAnthropic(body);
    case LLMProvider::openai:
    case LLMProvider::groq: return readChatCompletions(body);
    case LLMProvider::gemini: return readGemini(body);
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return ChatResponse::failure(QStringLiteral("Unknown provider"));
}

}  // namespace quillora
