// Checking a key the user entered: one request per provider, its status read as a verdict.
#include <QTcpServer>
#include <QTest>

#include "core/services/ai_activity_log_service.h"
#include "core/services/llm/api_key_tester.h"
#include "core/utils/logger.h"
#include "llm_service_fixture.h"

using namespace quillora;
using namespace quillora::test;
using Response = LoopbackHttpServer::Response;

namespace quillora {
// Readable failures: the whole result, not its bytes.
void PrintTo(const ApiKeyTestResult& r, std::ostream* os) {
    *os << "(" << (r.isValid() ? "true" : "false") << ", " << apiKeyStatusText(r.status()).toStdString() << ", \""
        << r.message().toStdString() << "\")";
}
}  // namespace quillora

namespace {

const QString kKey = QStringLiteral("sk-test-0123456789abcdefghijklmnopqrstuv");

class ApiKeyTest : public LlmServiceTest {
protected:
    void SetUp() override {
        LlmServiceTest::SetUp();
        Logger::setPrinter([this](const QString& line) { logged << line; });
    }
    void TearDown() override { Logger::resetPrinter(); }

    ApiKeyTestResult check(LLMProvider provider, const QString& key = kKey) {
        return run(service().testApiKey(provider, key));
    }

    QStringList logged;
};

TEST_F(ApiKeyTest, EachProviderGetsOneRequestOfItsShape) {
    struct Case {
        LLMProvider provider;
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    const QByteArray key = kKey.toUtf8();
    const QList<Case> cases{
        {LLMProvider::anthropic, "POST", "/v1/messages",
         {{"content-type", "application/json"}, {"x-api-key", key}, {"anthropic-version", "2023-06-01"}},
         R"({"model":"claude-3-haiku-20240307","max_tokens":1,"messages":[{"role":"user","content":"Hi"}]})"},
        {LLMProvider::openai, "GET", "/v1/models", {{"authorization", "Bearer " + key}}, ""},
        // The key travels in a header, never in the address.
        {LLMProvider::gemini, "GET", "/v1beta/models", {{"x-goog-api-key", key}}, ""},
        {LLMProvider::groq, "GET", "/openai/v1/models", {{"authorization", "Bearer " + key}}, ""},
    };
    server.respondAlways(Response::json(200, "{}"));
    for (const Case& c : cases) {
        const std::string name = llmProviderName(c.provider).toStdString();
        server.clearRequests();
        EXPECT_EQ(check(c.provider), ApiKeyTestResult::valid()) << name;
        ASSERT_EQ(server.requests().size(), 1) << name;
        const auto& request = server.requests().first();
        EXPECT_EQ(request.method, c.method) << name;
        EXPECT_EQ(request.target, c.target) << name;
        EXPECT_FALSE(request.target.contains(key)) << name;
        for (const auto& [header, value] : c.headers) EXPECT_EQ(request.header(header), value) << name << header.data();
        EXPECT_EQ(request.body, c.body) << name;
        if (c.provider != LLMProvider::anthropic) { EXPECT_TRUE(request.header("x-api-key").isEmpty()) << name; }
        if (c.provider == LLMProvider::anthropic || c.provider == LLMProvider::gemini) {
            EXPECT_TRUE(request.header("authorization").isEmpty()) << name;
        }
    }
}

TEST_F(ApiKeyTest, TheStatusGivesTheVerdict) {
    const auto invalid = ApiKeyTestResult::invalid();
    const auto limited = ApiKeyTestResult::rateLimited();
    const auto valid = ApiKeyTestResult::valid();
    const auto server = [](int status) { return ApiKeyTestResult::serverError(status); };
    struct Case {
        int status;
        ApiKeyTestResult anthropic, openai, gemini, groq;
    };
    const QList<Case> cases{
        {200, valid, valid, valid, valid},
        {201, valid, server(201), server(201), server(201)},
        {401, invalid, invalid, invalid, invalid},
        {400, server(400), server(400), invalid, server(400)},
        {403, server(403), server(403), invalid, server(403)},
        {404, server(404), server(404), server(404), server(404)},
        {429, limited, limited, limited, limited},
        {500, server(500), server(500), server(500), server(500)},
        {503, server(503), server(503), server(503), server(503)},
    };
    for (const Case& c : cases) {
        this->server.respondAlways(Response::json(c.status, R"({"error":{"message":"nope"}})"));
        const QList<std::pair<LLMProvider, ApiKeyTestResult>> expected{{LLMProvider::anthropic, c.anthropic},
                                                                       {LLMProvider::openai, c.openai},
                                                                       {LLMProvider::gemini, c.gemini},
                                                                       {LLMProvider::groq, c.groq}};
        for (const auto& [provider, result] : expected) {
            this->server.clearRequests();
            EXPECT_EQ(check(provider), result) << c.status << " " << llmProviderName(provider).toStdString();
            // No retries, not even for the statuses the request chain retries.
            EXPECT_EQ(this->server.requests().size(), 1) << c.status;
        }
    }
    EXPECT_TRUE(waits.isEmpty());
}

TEST_F(ApiKeyTest, TheResultsKeepTheirFlagAndStatus) {
    // The wizard goes by the flag: a throttled key is usable, nothing else that failed is.
    const QList<std::tuple<ApiKeyTestResult, bool, QString>> cases{
        {ApiKeyTestResult::valid(), true, "ApiKeyStatus.valid"},
        {ApiKeyTestResult::rateLimited(), true, "ApiKeyStatus.rateLimited"},
        {ApiKeyTestResult::invalid(), false, "ApiKeyStatus.invalid"},
        {ApiKeyTestResult::timeout(), false, "ApiKeyStatus.timeout"},
        {ApiKeyTestResult::networkError("x"), false, "ApiKeyStatus.networkError"},
        {ApiKeyTestResult::serverError(500), false, "ApiKeyStatus.error"},
        {ApiKeyTestResult::empty(), false, "ApiKeyStatus.empty"},
    };
    for (const auto& [result, usable, text] : cases) {
        EXPECT_EQ(result.isValid(), usable) << text.toStdString();
        EXPECT_EQ(apiKeyStatusText(result.status()), text);
    }
}

TEST_F(ApiKeyTest, AnEmptyKeySendsNothing) {
    server.respondAlways(Response::json(200, "{}"));
    for (LLMProvider provider : allLlmProviders()) {
        const ApiKeyTestResult r = check(provider, QString());
        EXPECT_EQ(r, ApiKeyTestResult(false, ApiKeyStatus::empty, "API key is empty"));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ApiKeyTest, AProviderThatDoesNotAnswerInTimeIsATimeout) {
    server.respondAlways(Response::stalled());
    auto quick = makeService(std::chrono::milliseconds(300));
    for (LLMProvider provider : allLlmProviders()) {
        server.clearRequests();
        const ApiKeyTestResult r = run(quick->testApiKey(provider, kKey));
        EXPECT_EQ(r, ApiKeyTestResult(false, ApiKeyStatus::timeout, "Connection timeout"))
            << llmProviderName(provider).toStdString();
        // This server reads on the test's own event loop: on a loaded machine the time-out
        // can fire before the server has read the request it was already sent.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 5000))
            << "no check arrived: " << llmProviderName(provider).toStdString();
        EXPECT_EQ(server.requests().size(), 1) << "the check was not sent once: " << llmProviderName(provider).toStdString();
    }
}

// A server that sends the key check elsewhere must not get the key handed on, nor make a
// key count as valid because the other server accepted it.
TEST_F(ApiKeyTest, ARedirectIsNeitherFollowedNorValid) {
    LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.respondAlways(Response::json(200, "{}"));
    server.setHandler([&](const LoopbackHttpServer::Request& r) {
        auto moved = Response::text(307, "");
        moved.headers.append({QByteArray("Location"), elsewhere.baseUrl().toString().toUtf8() + r.target});
        return moved;
    });
    for (LLMProvider provider : allLlmProviders()) {
        EXPECT_FALSE(check(provider).isValid()) << llmProviderName(provider).toStdString();
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << llmProviderName(provider).toStdString();
    }
}

TEST_F(ApiKeyTest, SocketFailuresAreNetworkErrorsWithTheSocketsMessage) {
    server.respondAlways(Response::dropped());
    for (LLMProvider provider : allLlmProviders()) {
        const ApiKeyTestResult r = check(provider);
        EXPECT_FALSE(r.isValid());
        EXPECT_EQ(r.status(), ApiKeyStatus::networkError) << r.message().toStdString();
        EXPECT_TRUE(r.message().startsWith("Network error: ")) << r.message().toStdString();
        EXPECT_GT(r.message().size(), QString("Network error: ").size());
        EXPECT_FALSE(r.message().startsWith("Network error: Network error")) << r.message().toStdString();
    }

    // Nobody listening at the host at all.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    LLMServiceOptions options;
    options.endpoints = LLMEndpoints::allAt(nowhere);
    LLMService offline(settings, options);
    const ApiKeyTestResult refused = run(offline.testApiKey(LLMProvider::openai, kKey));
    EXPECT_EQ(refused.status(), ApiKeyStatus::networkError) << refused.message().toStdString();
    EXPECT_TRUE(refused.message().startsWith("Network error: "));
}

TEST_F(ApiKeyTest, AClosedClientIsAnErrorInItsTextForm) {
    server.respondAlways(Response::json(200, "{}"));
    service().dispose();
    const ApiKeyTestResult r = check(LLMProvider::groq);
    EXPECT_EQ(r, ApiKeyTestResult(false, ApiKeyStatus::error,
                                  "LLMException(LLMErrorType.networkError): HTTP client error: client closed"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ApiKeyTest, TheKeyReachesNoMessageNoLogAndNoActivityEntry) {
    const int entriesBefore = AIActivityLogService::instance().entries().size();
    const QList<Response> replies{
        // A provider that echoes the key it was sent.
        Response::json(401, R"({"error":{"message":"Incorrect API key provided: )" + kKey.toUtf8() + R"("}})"),
        Response::json(500, kKey.toUtf8()),
        Response::dropped(),
        {200, "{}", {}, LoopbackHttpServer::Behaviour::truncate},
    };
    for (const Response& reply : replies) {
        server.respondAlways(reply);
        for (LLMProvider provider : allLlmProviders()) {
            const ApiKeyTestResult r = check(provider);
            EXPECT_FALSE(r.message().contains(kKey)) << r.message().toStdString();
        }
    }
    for (const QString& line : logged) EXPECT_FALSE(line.contains(kKey)) << line.toStdString();
    EXPECT_EQ(AIActivityLogService::instance().entries().size(), entriesBefore);
}

}  // namespace
