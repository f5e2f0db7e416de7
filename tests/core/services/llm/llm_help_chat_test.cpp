// The help chat against the loopback server answering as each provider: the request of a
// conversation that grows turn by turn in each provider's own format, the reading of text
// and tool calls, rejected models, and a history cut to what the model takes.
#include <QSignalSpy>

#include "core/services/llm/help_chat_history.h"
#include "core/services/llm/help_chat_protocol.h"
#include "core/services/llm/llm_models.h"
#include "core/services/llm/ordered_json.h"
#include "llm_service_fixture.h"
#include "qt_print.h"

using namespace quillora;
using namespace quillora::test;
using Request = LoopbackHttpServer::Request;
using Response = LoopbackHttpServer::Response;

namespace {

// QJsonObject keeps its keys sorted, so two objects with the same content give the same bytes
// whatever order they were written in. That makes this fit for comparing content, but not for
// checking the key order of a request.
QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
// Gives the text as a quoted and escaped JSON string, which is why %SYS% stands without quotes in
// the expected bodies.
QByteArray js(const QString& s) { return OrderedJson::string(s); }

struct ProviderCase {
    LLMProvider provider;
    QString modelId;   // stored as the standard model
    QByteArray path;   // of the chat request
    // The exact body of the third turn's request: {u1, a1, u2}, with %SYS% for the prompt.
    QByteArray thirdTurnBody;
};

// The bodies are written out as text because the order of keys is part of what is compared:
// max_tokens comes before messages for Anthropic and after them for OpenAI and Groq. The prompt
// moves too: a separate system field for Anthropic, the first message for OpenAI and Groq,
// systemInstruction for Gemini, which also calls the assistant "model".
std::vector<ProviderCase> providerCases() {
    return {
        {LLMProvider::anthropic, "claude-haiku-4-5-20251001", "/v1/messages",
         R"({"model":"claude-haiku-4-5-20251001","max_tokens":1024,"messages":[)"
         R"({"role":"user","content":"How do I record?"},{"role":"assistant","content":"Tap the mic."},)"
         R"({"role":"user","content":"And on Windows?"}],"system":%SYS%})"},
        {LLMProvider::openai, "gpt-4o-mini", "/v1/chat/completions",
         R"({"model":"gpt-4o-mini","messages":[{"role":"system","content":%SYS%},)"
         R"({"role":"user","content":"How do I record?"},{"role":"assistant","content":"Tap the mic."},)"
         R"({"role":"user","content":"And on Windows?"}],"max_tokens":1024})"},
        {LLMProvider::groq, "openai/gpt-oss-120b", "/openai/v1/chat/completions",
         R"({"model":"openai/gpt-oss-120b","messages":[{"role":"system","content":%SYS%},)"
         R"({"role":"user","content":"How do I record?"},{"role":"assistant","content":"Tap the mic."},)"
         R"({"role":"user","content":"And on Windows?"}],"max_tokens":1024})"},
        {LLMProvider::gemini, "gemini-2.5-flash", "/v1beta/models/gemini-2.5-flash:generateContent",
         R"({"contents":[{"role":"user","parts":[{"text":"How do I record?"}]},)"
         R"({"role":"model","parts":[{"text":"Tap the mic."}]},{"role":"user","parts":[{"text":"And on Windows?"}]}],)"
         R"("generationConfig":{"maxOutputTokens":1024},"systemInstruction":{"parts":[{"text":%SYS%}]}})"},
    };
}

class HelpChat : public LlmServiceTest {
protected:
    // Runs one turn to its end on the fixture's service. The whole conversation is passed each
    // time, so a test that wants history has to build the list itself.
    ChatResponse ask(const QList<ChatMessage>& messages) { return run(service().chatWithTools(messages)); }
};

// Two turns are run for each provider and the second request is compared byte for byte, since only
// that one holds a user message, an answer and a further question.
TEST_F(HelpChat, EachProviderGetsTheGrowingConversationInItsOwnFormat) {
    for (const ProviderCase& c : providerCases()) {
        SCOPED_TRACE(llmProviderName(c.provider).toStdString());
        // Fresh settings leave this provider's key as the only one, so a key from an earlier case
        // cannot decide the choice. The client is made after the swap so that it works with the
        // new object.
        settings = std::make_shared<FakeLlmSettings>();
        settings->setKey(c.provider, "key-" + llmProviderName(c.provider));
        settings->provider = llmProviderName(c.provider);
        settings->model = c.modelId;
        auto client = makeService();
        // The server is shared by the provider cases; without this the count of two requests and
        // the index of the second would be off from the second case on.
        server.clearRequests();
        int turn = 0;
        // turn is raised before it is compared, so the first request gets the padded answer and
        // the next one "Hold Pause.". The blanks and line break around the first answer show that
        // the reply text is trimmed.
        server.setHandler([&](const Request&) {
            return LlmProviderReplies::chat(c.provider, ++turn == 1 ? " Tap the mic. \n" : "Hold Pause.");
        });

        QList<ChatMessage> conversation{ChatMessage::user("How do I record?")};
        const ChatResponse first = run(client->chatWithTools(conversation));
        ASSERT_TRUE(first.success) << first.message.value_or("").toStdString();
        EXPECT_EQ(first.text, QString("Tap the mic."));
        EXPECT_EQ(first.stopReason, QString("end_turn"));
        // A plain answer leaves the optional unset instead of holding an empty list.
        EXPECT_FALSE(first.toolCalls.has_value());

        // The answer goes into the history as it was returned, already trimmed, which is why the
        // expected bodies hold "Tap the mic." without blanks.
        conversation << ChatMessage::assistant(*first.text) << ChatMessage::user("And on Windows?");
        const ChatResponse second = run(client->chatWithTools(conversation));
        EXPECT_EQ(second.text, QString("Hold Pause."));

        // One request per turn. The assertion has to stop the test here, because the next line
        // reads the second entry.
        ASSERT_EQ(server.requests().size(), 2);
        const Request& r = server.requests()[1];
        EXPECT_EQ(r.path(), c.path);
        QByteArray expected = c.thirdTurnBody;
        expected.replace("%SYS%", js(HelpChatProtocol::systemPrompt()));
        EXPECT_EQ(QString::fromUtf8(r.body), QString::fromUtf8(expected));
        EXPECT_EQ(r.header("content-type"), "application/json");
        const QByteArray key = "key-" + llmProviderName(c.provider).toUtf8();
        // The key travels in a header of the provider's own: x-api-key for Anthropic,
        // x-goog-api-key for Gemini, and a Bearer token for OpenAI and Groq, which share the
        // default branch.
        switch (c.provider) {
        case LLMProvider::anthropic:
            EXPECT_EQ(r.header("x-api-key"), key);
            EXPECT_EQ(r.header("anthropic-version"), "2023-06-01");
            break;
        case LLMProvider::gemini:
            EXPECT_EQ(r.header("x-goog-api-key"), key);
            EXPECT_FALSE(r.target.contains(key)) << "the key stays out of the URL";
            break;
        default: EXPECT_EQ(r.header("authorization"), "Bearer " + key);
        }
    }
}

TEST_F(HelpChat, SystemAndToolMessagesTakeEachProvidersShape) {
    // Four roles in one list: an instruction, a question, the result of tool call call_7 and a
    // role that no provider knows. The positions checked below depend on this order.
    const QList<ChatMessage> messages{
        ChatMessage{"system", "Be brief.", {}, {}}, ChatMessage::user("q"),
        ChatMessage{"tool", "42", {}, QString("call_7")}, ChatMessage{"other", "x", {}, {}}};
    const LLMEndpoints at = LLMEndpoints::allAt(QUrl("http://127.0.0.1:9"));
    // Only builds the request and parses its body; nothing is sent, so the address needs no
    // listener.
    auto bodyFor = [&](LLMProvider p) {
        return QJsonDocument::fromJson(HelpChatProtocol::request(at, p, "k", "m", messages, 100).body).object();
    };

    // Of the four messages the system one falls away, leaving the question at 0, the tool result
    // at 1 and the unknown role at 2. The tool result becomes a user message whose content block
    // names the call it answers.
    const QJsonArray anthropic = bodyFor(LLMProvider::anthropic)["messages"].toArray();
    ASSERT_EQ(anthropic.size(), 3) << "system messages are dropped";
    EXPECT_EQ(compact(anthropic[1].toObject()),
              compact(QJsonObject{{"role", "user"},
                                  {"content", QJsonArray{QJsonObject{
                                                  {"type", "tool_result"}, {"tool_use_id", "call_7"}, {"content", "42"}}}}}));
    // An unknown role is passed on as it is here, while Gemini's format leaves such a message out.
    EXPECT_EQ(anthropic[2].toObject()["role"].toString(), "other");

    // Five entries are the built-in prompt plus all four messages. The conversation's own system
    // message stays behind the prompt at 1, which puts the tool result at 3.
    const QJsonArray openai = bodyFor(LLMProvider::openai)["messages"].toArray();
    ASSERT_EQ(openai.size(), 5);
    EXPECT_EQ(openai[0].toObject()["content"].toString(), HelpChatProtocol::systemPrompt());
    EXPECT_EQ(compact(openai[1].toObject()), compact(QJsonObject{{"role", "system"}, {"content", "Be brief."}}));
    EXPECT_EQ(compact(openai[3].toObject()),
              compact(QJsonObject{{"role", "tool"}, {"tool_call_id", "call_7"}, {"content", "42"}}));

    // Only the question and the tool result remain. The result's plain text is wrapped in an
    // object under "result".
    const QJsonArray gemini = bodyFor(LLMProvider::gemini)["contents"].toArray();
    ASSERT_EQ(gemini.size(), 2) << "system and unknown roles are dropped";
    EXPECT_EQ(compact(gemini[1].toObject()),
              compact(QJsonObject{{"role", "function"},
                                  {"parts", QJsonArray{QJsonObject{
                                                {"functionResponse", QJsonObject{{"name", ""},
                                                                                 {"response", QJsonObject{{"result", "42"}}}}}}}}}));
}

TEST_F(HelpChat, RepliesAreReadIntoTextAndToolCalls) {
    // text and calls are what the reader should return: nullopt stands for no text at all, and an
    // empty list for a reply whose toolCalls stay unset.
    struct Case {
        const char* name;
        LLMProvider provider;
        QJsonObject reply;
        std::optional<QString> text;
        QList<ToolCall> calls;
        QString stopReason;
    };
    // The first call has no args and should read as an empty object. The text part ahead of the
    // calls shows that numbering counts calls, not parts: the call at part 1 becomes gemini_call_0
    // and the one at part 2 gemini_call_1.
    const QJsonArray geminiParts{
        QJsonObject{{"text", "a"}}, QJsonObject{{"functionCall", QJsonObject{{"name", "x"}}}},
        QJsonObject{{"functionCall", QJsonObject{{"name", "y"}, {"args", QJsonObject{{"n", 2}}}}}}};
    const QJsonObject geminiReply{
        {"candidates", QJsonArray{QJsonObject{{"content", QJsonObject{{"parts", geminiParts}}}}}}};
    // Replies of different shapes end in one form. Groq's finish reason "tool_calls" reads as
    // "tool_use", and arguments that do not parse become an empty object without failing the
    // reply. Anthropic's texts are joined across the tool use between them. The Gemini reply
    // states no finish reason, so its calls alone lead to "tool_use", and the last reply, with
    // neither reason nor calls, ends as "end_turn".
    const std::vector<Case> cases{
        {"groq tool call with arguments that are no JSON", LLMProvider::groq,
         {{"choices", QJsonArray{QJsonObject{
                          {"finish_reason", "tool_calls"},
                          {"message", QJsonObject{{"content", QJsonValue::Null},
                                                  {"tool_calls", QJsonArray{QJsonObject{
                                                                     {"id", "c1"},
                                                                     {"function", QJsonObject{{"name", "open"},
                                                                                              {"arguments", "not json"}}}}}}}}}}}},
         std::nullopt, {ToolCall{"c1", "open", {}}}, "tool_use"},
        {"anthropic text blocks around a tool use", LLMProvider::anthropic,
         {{"stop_reason", "tool_use"},
          {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", " First. "}},
                                 QJsonObject{{"type", "tool_use"}, {"id", "t1"}, {"name", "find"},
                                             {"input", QJsonObject{{"q", "mic"}}}},
                                 QJsonObject{{"type", "text"}, {"text", "Second. "}}}}},
         QString("First. Second."), {ToolCall{"t1", "find", {{"q", "mic"}}}}, "tool_use"},
        {"gemini function calls are numbered", LLMProvider::gemini, geminiReply,
         QString("a"), {ToolCall{"gemini_call_0", "x", {}}, ToolCall{"gemini_call_1", "y", {{"n", 2}}}}, "tool_use"},
        {"a reply with no text at all", LLMProvider::anthropic, {{"content", QJsonArray{}}}, std::nullopt, {}, "end_turn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChatResponse r = HelpChatProtocol::readReply(c.provider, compact(c.reply));
        EXPECT_TRUE(r.success);
        EXPECT_EQ(r.text, c.text);
        // value_or folds an unset list into an empty one so that one comparison serves all cases;
        // the next check then tells the two apart.
        EXPECT_EQ(r.toolCalls.value_or(QList<ToolCall>{}), c.calls);
        EXPECT_EQ(r.toolCalls.has_value(), !c.calls.isEmpty());
        EXPECT_EQ(r.stopReason, c.stopReason);
    }
}

TEST_F(HelpChat, RepliesWithoutAnAnswerFail) {
    // A body that is no JSON ends in the same message as an empty choices list, and Groq shares
    // OpenAI's wording. Gemini's error object is reported with its own message when it has one,
    // otherwise with a general text.
    const std::vector<std::tuple<LLMProvider, QByteArray, QString>> cases{
        {LLMProvider::openai, R"({"choices":[]})", "No choices in OpenAI response"},
        {LLMProvider::groq, "not json at all", "No choices in OpenAI response"},
        {LLMProvider::gemini, R"({"candidates":[]})", "Gemini returned empty candidates"},
        {LLMProvider::gemini, R"({"error":{"message":"quota"}})", "quota"},
        {LLMProvider::gemini, R"({"error":{}})", "Gemini error"},
    };
    for (const auto& [provider, body, message] : cases) {
        SCOPED_TRACE(body.toStdString());
        const ChatResponse r = HelpChatProtocol::readReply(provider, body);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.message, message);
        // A failed reply has no stop reason, so callers must look at success before reading it.
        EXPECT_FALSE(r.stopReason.has_value());
    }
}

// The fixture starts with no key set, and the missing key is noticed before any request is made.
TEST_F(HelpChat, WithoutAKeyNothingIsSent) {
    const ChatResponse r = ask({ChatMessage::user("hi")});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, QString("No LLM API key configured"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HelpChat, RejectedModelIsAnnouncedWithoutReplacement) {
    // The spy has to be connected before the request, since it records only signals emitted from
    // then on. The notifier is reached through the class, not through one service object.
    QSignalSpy rejections(LLMService::modelRejected(), &ModelRejectionNotifier::modelRejected);
    settings->groqKey = "k";
    settings->model = "llama-gone-9";
    server.respondAlways(LlmProviderReplies::error(404, "model_not_found: The model `llama-gone-9` does not exist"));

    const ChatResponse r = ask({ChatMessage::user("hi")});

    EXPECT_FALSE(r.success);
    // The expected text is built from the same kind and detail, so the check follows the wording
    // of LLMException instead of repeating it.
    EXPECT_EQ(r.message, LLMException(LLMErrorType::modelUnavailable, "model_not_found: The model `llama-gone-9` does not exist").userMessage());
    EXPECT_EQ(server.requests().size(), 1) << "no model list is fetched and no other model asked";
    // Exactly one signal, asserted because the next line takes the first entry.
    ASSERT_EQ(rejections.count(), 1);
    const auto event = rejections.first().first().value<ModelRejection>();
    EXPECT_EQ(event.provider, LLMProvider::groq);
    EXPECT_EQ(event.rejectedModelId, "llama-gone-9");
    EXPECT_FALSE(event.replacementModelId.has_value());
}

TEST_F(HelpChat, ServerFailuresAreRetriedThenReportedInTheUsersWords) {
    settings->openaiKey = "k";
    // Every try gets the same 503, so the retries run out: three requests with two waits between
    // them, 1000 and then 2000, and none after the last.
    server.respondAlways(LlmProviderReplies::error(503, "overloaded"));
    const ChatResponse r = ask({ChatMessage::user("hi")});
    EXPECT_FALSE(r.success);
    // The wording for a server error holds no detail, so "x" gives the same sentence as
    // "overloaded" would.
    EXPECT_EQ(r.message, LLMException(LLMErrorType::serverError, "x").userMessage());
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(waits, (QList<int>{1000, 2000}));
}

TEST_F(HelpChat, AStatedSmallerOutputLimitIsUsedOnceMore) {
    settings->groqKey = "k";
    settings->model = "llama-help-cap-1";
    // Refuses any limit above 512 and names the limit in the error text. The first request asks
    // for 1024 and gets the 400; the client reads 512 from the message and its second request
    // passes, because 512 is not above 512. A client that repeated its old limit would be refused
    // again.
    server.setHandler([](const Request& r) {
        if (QJsonDocument::fromJson(r.body).object()["max_tokens"].toInt() > 512)
            return LlmProviderReplies::error(400, "max_tokens: 1024 > 512, which is the maximum output tokens");
        return LlmProviderReplies::chat(LLMProvider::groq, "short");
    });
    EXPECT_EQ(ask({ChatMessage::user("hi")}).text, QString("short"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(bodyOf(server.requests()[1])["max_tokens"].toInt(), 512);
}

TEST_F(HelpChat, ALongConversationIsCutToTheNewestPartThatFits) {
    // A model the catalogue does not know gets the small default window.
    settings->openaiKey = "k";
    settings->model = "gpt-unknown-window";
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::openai, "ok"));
    QList<ChatMessage> conversation;
    const QString block(3000, QLatin1Char('w'));  // about 1000 estimated tokens
    // Twelve long pairs make 24 messages of about 1000 tokens each. The number in front of each
    // block tells afterwards which turns were kept.
    for (int i = 0; i < 12; ++i) {
        conversation << ChatMessage::user(QString("q%1 ").arg(i) + block)
                     << ChatMessage::assistant(QString("a%1 ").arg(i) + block);
    }
    conversation << ChatMessage::user("latest question");

    ASSERT_TRUE(ask(conversation).success);

    const QJsonArray sent = bodyOf(server.requests().first())["messages"].toArray();
    // Guards the fixed positions read below: the prompt, a first kept message and the latest
    // question.
    ASSERT_GE(sent.size(), 3);
    // The extra one is the prompt, which OpenAI's format puts into the same array: uncut, the 25
    // messages would arrive as 26.
    EXPECT_LT(sent.size(), conversation.size() + 1);
    EXPECT_EQ(sent[0].toObject()["role"].toString(), "system");
    EXPECT_EQ(sent[1].toObject()["role"].toString(), "user") << "the kept part opens with a question";
    EXPECT_EQ(sent.last().toObject()["content"].toString(), "latest question");
    // Adds up the budget again from what was sent: prompt, kept messages and the room reserved for
    // the answer must fit the window together. The loop starts at 1 because entry 0 is the prompt,
    // already counted here.
    int estimate = HelpChatHistory::estimateTokens(HelpChatProtocol::systemPrompt());
    for (qsizetype i = 1; i < sent.size(); ++i) estimate += HelpChatHistory::estimateTokens(sent[i].toObject()["content"].toString());
    EXPECT_LE(estimate + LLMService::helpChatMaxTokens, HelpChatHistory::defaultContextWindow);
    // The newest answered turns are the ones kept, in order.
    EXPECT_TRUE(sent[sent.size() - 2].toObject()["content"].toString().startsWith("a11 "));

    // A model with a large window takes the whole conversation.
    server.clearRequests();
    // The OpenAI key is still set; the stored model's own provider decides, so the claude id leads
    // to Anthropic.
    settings->anthropicKey = "k";
    settings->model = "claude-haiku-4-5-20251001";
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "ok"));
    ASSERT_TRUE(ask(conversation).success);
    // No extra one this time, since Anthropic's prompt is outside the messages array. The list of
    // requests was cleared above, so the first entry is the new request.
    EXPECT_EQ(bodyOf(server.requests().first())["messages"].toArray().size(), conversation.size());
}

TEST(HelpChatHistoryFit, KeepsTheLastMessageAndOpensWithTheUser) {
    // At roughly three characters a token, the last message alone is about 200 tokens and the
    // other two are tiny, so the limits below of 1000 and 10 lie clearly on either side.
    const QList<ChatMessage> messages{ChatMessage::user("u1"), ChatMessage::assistant("a1"),
                                      ChatMessage::user(QString(600, 'x'))};
    EXPECT_EQ(HelpChatHistory::fit(messages, 1000), messages);
    EXPECT_EQ(HelpChatHistory::fit(messages, 10), QList<ChatMessage>{messages.last()}) << "even when it alone is too big";
    // A limit that holds exactly the answer and the last message. "a1" would fit, but the kept
    // part may not open with an assistant message, so it goes as well.
    const int lastTwo = HelpChatHistory::estimateTokens("a1") + HelpChatHistory::estimateTokens(messages.last().content);
    EXPECT_EQ(HelpChatHistory::fit(messages, lastTwo), QList<ChatMessage>{messages.last()})
        << "an answer without its question is dropped";
    // An empty history has no last message to keep and must come back empty.
    EXPECT_TRUE(HelpChatHistory::fit({}, 100).isEmpty());
}

TEST(HelpChatTexts, DiagnosticForms) {
    // The content is cut to its first 50 characters, with no mark for the 10 that are missing.
    EXPECT_EQ(ChatMessage::user(QString(60, 'a')).toString(),
              "ChatMessage(role=user, content=" + QString(50, 'a') + ", toolCalls=null)");
    EXPECT_EQ((ToolCall{"i", "n", {{"k", 1}}}).toString(), R"(ToolCall(id=i, name=n, args={"k":1}))");
    // A response gives only the length of its text, not the text itself, and an unset list of
    // calls is counted as 0.
    EXPECT_EQ(ChatResponse::reply("hello", true, {}, false).toString(),
              "ChatResponse(success=true, stopReason=end_turn, text=5 chars, toolCalls=0)");
    EXPECT_EQ(ChatResponse::failure("x").toString(), "ChatResponse(success=false, stopReason=null, text=0 chars, toolCalls=0)");
}

// Checks the start, the end and some passages in between. Those that run across a line break would
// fail if the prompt's pieces were joined without the newline.
TEST(HelpChatPrompt, SpellsOutTheAppAndItsLimits) {
    const QString& p = HelpChatProtocol::systemPrompt();
    EXPECT_TRUE(p.startsWith("You are the built-in help assistant inside Quillora, a voice-notes app for the Linux desktop."));
    EXPECT_TRUE(p.contains("How Quillora works:\n- Record: tap"));
    EXPECT_TRUE(p.contains(QString::fromUtf8("open a note → \"Rewrite in Style\" to rephrase")));
    EXPECT_TRUE(p.contains("- Cross-device sync is end-to-end encrypted: data"));
    EXPECT_TRUE(p.endsWith("read it.\nIf a question is not about Quillora, politely say you only help with the app."));
}

}  // namespace
