/*
 * Follows single calls of callLlm from the request body to the final response: provider formats,
 * retries with waits, timeouts, redirects, malformed replies and keys in error texts. A test
 * scripts the loopback server, runs the call and compares the response, the requests the server
 * recorded and the delays collected in `waits`, in milliseconds. Both records grow from call to
 * call, so table tests clear what they count at the start of a row.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/services/llm/llm_models.h"
#include "core/services/llm/llm_reply_format_exception.h"
#include "llm_service_fixture.h"
#include "qt_print.h"

using namespace quillora;
using namespace quillora::test;
using Response = LoopbackHttpServer::Response;

namespace {

class LlmRequestChain : public LlmServiceTest {};

// Bodies are compared byte for byte, so the order of the JSON keys counts as well as their values.
// The quotes in the prompt check the escaping.
TEST_F(LlmRequestChain, EachProviderGetsItsRequestShape) {
    struct Case {
        LLMProvider provider;
        QString modelId;
        LLMCallOptions options;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    // With the JSON option set, OpenAI gets response_format, while the Gemini body shows no trace
    // of it. The Groq models differ in their reasoning field, and qwen is sent 16384 tokens
    // although 32768 are asked for. That limit is applied before the first request, because the
    // test allows just one.
    const QList<Case> cases{
        {LLMProvider::anthropic, "claude-haiku-4-5-20251001", {}, "/v1/messages",
         {{"content-type", "application/json"}, {"x-api-key", "key-anthropic"}, {"anthropic-version", "2023-06-01"}},
         R"({"model":"claude-haiku-4-5-20251001","max_tokens":4096,"messages":[{"role":"user","content":"Hi \"you\""}]})"},
        {LLMProvider::openai, "gpt-4o-mini", {true, 4096, {}}, "/v1/chat/completions",
         {{"content-type", "application/json"}, {"authorization", "Bearer key-openai"}},
         R"({"model":"gpt-4o-mini","messages":[{"role":"user","content":"Hi \"you\""}],"max_tokens":4096,"response_format":{"type":"json_object"}})"},
        {LLMProvider::groq, "openai/gpt-oss-120b", {}, "/openai/v1/chat/completions",
         {{"authorization", "Bearer key-groq"}},
         R"({"model":"openai/gpt-oss-120b","messages":[{"role":"user","content":"Hi \"you\""}],"max_tokens":4096,"reasoning_effort":"low"})"},
        {LLMProvider::groq, "qwen/qwen3.8-27b", {false, 32768, {}}, "/openai/v1/chat/completions",
         {{"authorization", "Bearer key-groq"}},
         R"({"model":"qwen/qwen3.8-27b","messages":[{"role":"user","content":"Hi \"you\""}],"max_tokens":16384,"reasoning_format":"hidden"})"},
        {LLMProvider::gemini, "gemini-2.5-flash", {true, 4096, {}}, "/v1beta/models/gemini-2.5-flash:generateContent",
         {{"content-type", "application/json"}, {"x-goog-api-key", "key-gemini"}},
         R"({"contents":[{"parts":[{"text":"Hi \"you\""}]}],"generationConfig":{"maxOutputTokens":4096}})"},
    };
    for (const Case& c : cases) {
        const QString name = llmProviderName(c.provider) + " " + c.modelId;
        // The key is built from the provider name, for example key-gemini, to match the header
        // values in the table. Keys of earlier rows stay set, so the model passed to callLlm
        // decides which one is used.
        settings->setKey(c.provider, "key-" + llmProviderName(c.provider));
        server.clearRequests();
        server.respondAlways(LlmProviderReplies::chat(c.provider, "  answer  "));
        const LLMModel model = LLMModels::findById(c.modelId).value();
        const LLMResponse r = run(service().callLlm("Hi \"you\"", model, c.options));
        EXPECT_TRUE(r.success()) << name.toStdString();
        EXPECT_EQ(r.content(), QString("answer")) << name.toStdString();
        EXPECT_EQ(r.modelName(), model.name) << name.toStdString();
        ASSERT_EQ(server.requests().size(), 1) << name.toStdString();
        const auto& request = server.requests().first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, c.path) << name.toStdString();  // no key in the query
        for (const auto& [header, value] : c.headers) EXPECT_EQ(request.header(header), value) << name.toStdString();
        EXPECT_EQ(request.body, c.body) << name.toStdString();
        if (c.provider != LLMProvider::anthropic) { EXPECT_TRUE(request.header("x-api-key").isEmpty()); }
        if (c.provider == LLMProvider::gemini) { EXPECT_TRUE(request.header("authorization").isEmpty()); }
    }
}

TEST_F(LlmRequestChain, RetriesTransientStatusesWithDoublingWaits) {
    struct Case {
        int status;
        int requests;
        QList<int> waits;
        QString message;
    };
    // Three attempts have two waits between them, 1000 and 2000 ms, and none after the last. 429
    // and 503 are retried; 401, 403 and 422 stop after one request. 201 is a success code in HTTP,
    // but it is not taken as an answer here.
    const QList<Case> cases{
        {429, 3, {1000, 2000}, "Príliš veľa požiadaviek. Počkajte chvíľu a skúste znova."},
        {503, 3, {1000, 2000}, "Chyba servera. Skúste to neskôr."},
        {401, 1, {}, "Neplatný API kľúč. Skontrolujte nastavenia."},
        {403, 1, {}, "Neplatný API kľúč. Skontrolujte nastavenia."},
        {422, 1, {}, "Chyba požiadavky: bad things"},
        {201, 1, {}, "Neočakávaná chyba: bad things"},
    };
    settings->openaiKey = "k";
    for (const Case& c : cases) {
        server.clearRequests();
        waits.clear();
        server.respondAlways(LlmProviderReplies::error(c.status, "bad things"));
        const LLMResponse r = run(service().callLlm("p", LLMModels::findById("gpt-4o").value()));
        EXPECT_FALSE(r.success()) << c.status;
        EXPECT_EQ(r.errorMessage(), c.message) << c.status;
        EXPECT_EQ(server.requests().size(), c.requests) << c.status;
        EXPECT_EQ(waits, c.waits) << c.status;
    }
}

// 529 and 500 are different statuses but share one run of attempts: the wait keeps doubling, from
// 1000 to 2000, instead of starting again. The third attempt is also the last, so one more failure
// would end the call.
TEST_F(LlmRequestChain, TransientFailureThenSuccess) {
    settings->anthropicKey = "k";
    int calls = 0;
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        ++calls;
        if (calls == 1) return LlmProviderReplies::error(529, "overloaded");
        if (calls == 2) return LlmProviderReplies::error(500, "internal");
        return LlmProviderReplies::chat(LLMProvider::anthropic, "finally");
    });
    const LLMResponse r = run(service().callLlm("p", LLMModels::findById("claude-sonnet-4-20250514").value()));
    EXPECT_EQ(r.content(), QString("finally"));
    EXPECT_EQ(waits, (QList<int>{1000, 2000}));
}

TEST_F(LlmRequestChain, TransportFailuresBecomeTimeoutAndNetworkTexts) {
    settings->openaiKey = "k";
    // Only the server that never answers needs the short time-out; the others end by what
    // the server does, and a short timer there would race it on a loaded machine.
    auto fast = makeService(std::chrono::milliseconds(200));
    struct Case {
        const char* name;
        Response response;
        QString message;
        // Borrowed: `fast` and the fixture's service outlive the table.
        LLMService* client;
    };
    Response truncated = LlmProviderReplies::chat(LLMProvider::openai, QString(500, 'x'));
    truncated.behaviour = LoopbackHttpServer::Behaviour::truncate;
    const QList<Case> cases{
        {"stalled", Response::stalled(), "Požiadavka trvala príliš dlho. Skúste to znova.", fast.get()},
        {"dropped", Response::dropped(), "Chyba siete. Skontrolujte pripojenie.", &service()},
        {"truncated", truncated, "Chyba siete. Skontrolujte pripojenie.", &service()},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        waits.clear();
        server.respondAlways(c.response);
        const LLMResponse r = run(c.client->callLlm("p", LLMModels::findById("gpt-4o").value()));
        EXPECT_EQ(r.errorMessage(), c.message) << c.name;
        // Three attempts and three requests: a connection dropped after the request went
        // out must not make the network layer send the (charged) request once more. A timed
        // out attempt may be read by this server (on the client's event loop) only later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= 3; }, 5000)) << c.name;
        // The wait above ends as soon as three requests are in, so this exact count is what
        // catches a fourth one that has arrived by then.
        EXPECT_EQ(server.requests().size(), 3) << c.name;
        EXPECT_EQ(waits, (QList<int>{1000, 2000})) << c.name;
    }
}

// A redirect would carry the key header to whoever the first server names.
TEST_F(LlmRequestChain, RedirectsAreNotFollowedWithTheKey) {
    // The second server would answer with a well-formed reply, so a followed redirect would show
    // up both as a success and as a recorded request.
    LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.respondAlways(LlmProviderReplies::chat(LLMProvider::openai, "stolen"));
    // HTTP clients usually turn a POST into a GET on 301 and 302 but keep method and body on 307
    // and 308, so both kinds are tried. The providers are tried in turn because they do not share
    // one key header.
    for (const int status : {301, 302, 307, 308}) {
        for (const LLMProvider provider :
             {LLMProvider::openai, LLMProvider::groq, LLMProvider::anthropic, LLMProvider::gemini}) {
            const std::string name = std::to_string(status) + " " + llmProviderName(provider).toStdString();
            settings->setKey(provider, "key-" + llmProviderName(provider));
            // Holds `status` and `elsewhere` by reference; the next turn installs a new handler
            // before it sends a request.
            server.setHandler([&](const LoopbackHttpServer::Request& r) {
                auto moved = Response::text(status, "");
                moved.headers.append({"Location", elsewhere.baseUrl().toString().toUtf8() + r.target});
                return moved;
            });
            const LLMModel model = LLMModels::findById(LLMModels::defaultModelId(provider)).value();
            const LLMResponse r = run(service().callLlm("p", model));
            EXPECT_FALSE(r.success()) << name;
            EXPECT_TRUE(elsewhere.requests().isEmpty()) << name;
        }
    }
}

// Calls the transport directly, because callLlm turns the exception into a text. The limit given
// to postWithTimeout, 1200 ms, is the one reported, in whole seconds; the 300 ms of the service
// would not give 1s.
TEST_F(LlmRequestChain, TimeoutExceptionNamesTheSeconds) {
    settings->openaiKey = "k";
    server.respondAlways(Response::stalled());
    auto fast = makeService(std::chrono::milliseconds(300));
    // The copy outlives the catch block, so ASSERT_TRUE can also report a call that did not throw.
    std::optional<LLMException> caught;
    try {
        run(fast->transport().postWithTimeout(LLMHttpRequest{server.baseUrl(), {{"Content-Type", "application/json"}}, "{}", {}},
                                              std::chrono::milliseconds(1200)));
    } catch (const LLMException& e) {
        caught = e;
    }
    ASSERT_TRUE(caught.has_value());
    EXPECT_EQ(caught->type(), LLMErrorType::timeout);
    EXPECT_EQ(caught->message(), "Request timed out after 1s");
}

// Anthropic and OpenAI replies that cannot be read throw LLMReplyFormatException, while Groq and
// Gemini replies become a failed response with a text of their own.
TEST_F(LlmRequestChain, MalformedAnswersOfEachProvider) {
    struct Case {
        LLMProvider provider;
        QString modelId;
        Response response;
        bool throws;
        QString failure;
    };
    // A Groq reply that is blank once its think block is removed counts as empty, and so does one
    // that is not JSON. Gemini tells a missing candidate from a candidate without parts, and an
    // error object without a message gets a fixed text. Rows that throw leave `failure` empty, as
    // there is no response to compare.
    const QList<Case> cases{
        {LLMProvider::anthropic, "claude-haiku-4-5-20251001", Response::json(200, "{\"content\": [] "), true, {}},
        {LLMProvider::anthropic, "claude-haiku-4-5-20251001", Response::json(200, R"({"content":[{"type":"text"}]})"), true, {}},
        {LLMProvider::openai, "gpt-4o", Response::json(200, R"({"choices":[]})"), true, {}},
        {LLMProvider::groq, "openai/gpt-oss-20b", LlmProviderReplies::chat(LLMProvider::groq, "<think>\nhmm\n</think>\n  "),
         false, "Groq returned empty response"},
        {LLMProvider::groq, "openai/gpt-oss-20b", Response::json(200, "not json"), false, "Groq returned empty response"},
        {LLMProvider::gemini, "gemini-2.5-pro", Response::json(200, R"({"candidates":[]})"), false,
         "Gemini returned empty response"},
        {LLMProvider::gemini, "gemini-2.5-pro", Response::json(200, R"({"candidates":[{"content":{"parts":[]}}]})"), false,
         "Gemini returned no content"},
        {LLMProvider::gemini, "gemini-2.5-pro", Response::json(200, R"({"error":{"message":"Quota exceeded"}})"), false,
         "Quota exceeded"},
        {LLMProvider::gemini, "gemini-2.5-pro", Response::json(200, R"({"error":{}})"), false, "Unknown Gemini error"},
    };
    for (const Case& c : cases) {
        settings->setKey(c.provider, "k");
        server.respondAlways(c.response);
        const LLMModel model = LLMModels::findById(c.modelId).value();
        if (c.throws) {
            EXPECT_THROW(run(service().callLlm("p", model)), LLMReplyFormatException) << c.response.body.toStdString();
            continue;
        }
        const LLMResponse r = run(service().callLlm("p", model));
        EXPECT_FALSE(r.success()) << c.response.body.toStdString();
        EXPECT_EQ(r.errorMessage(), c.failure) << c.response.body.toStdString();
    }
}

// The first block spans a line break, and there are two blocks. A single match from the first
// opening tag to the last closing tag would swallow "Title" and leave "here".
TEST_F(LlmRequestChain, GroqThinkBlocksAreRemoved) {
    settings->groqKey = "k";
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::groq, "<think>a\nb</think>Title<think>c</think> here"));
    const LLMResponse r = run(service().callLlm("p", LLMModels::findById("openai/gpt-oss-20b").value()));
    EXPECT_EQ(r.content(), QString("Title here"));
}

// The provider's text for a 400 is passed on in the error message, so a key quoted in it would
// reach the user. It has to be replaced by a visible marker, not just cut out.
TEST_F(LlmRequestChain, KeysNeverReachTheErrorText) {
    const QString key = "sk-proj-abcdefghijklmnopqrstuvwxyz0123456789";
    settings->openaiKey = key;
    server.respondAlways(LlmProviderReplies::error(400, "Incorrect API key provided: " + key + "."));
    const LLMResponse r = run(service().callLlm("p", LLMModels::findById("gpt-4o").value()));
    ASSERT_TRUE(r.errorMessage().has_value());
    EXPECT_FALSE(r.errorMessage()->contains(key));
    EXPECT_TRUE(r.errorMessage()->contains("[REDACTED]"));
}

}  // namespace
