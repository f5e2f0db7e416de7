/*
 * Checks a key by sending one request to its provider and judging the reply by its HTTP status
 * alone. The test method is the guarded way in: it answers an empty key without a request, lets
 * run pick the provider's check, and turns whatever is thrown into a result. Anthropic is asked
 * for a tiny chat reply, the others for their model list, and both paths end in resultOfStatus.
 */
#include "core/services/llm/api_key_tester.h"

#include <exception>

#include "core/services/llm/llm_exception.h"
#include "core/services/llm/llm_http_transport.h"
#include "core/services/llm/llm_provider_protocol.h"
#include "core/utils/secret_redactor.h"

namespace quillora {

// g++ 12 destroys the temporaries of a full expression that holds co_await twice:
// every coroutine is started in a statement of its own and awaited in the next.

namespace {

// Has to match the prefix that ApiKeyTestResult::networkError adds: test cuts it off so that it
// does not appear twice.
const QString kNetworkPrefix = QStringLiteral("Network error: ");

}  // namespace

ApiKeyTester::ApiKeyTester(LLMHttpTransport& transport, LLMEndpoints endpoints, std::chrono::milliseconds timeout)
    : transport_(transport), endpoints_(std::move(endpoints)), timeout_(timeout) {}

ApiKeyTestResult ApiKeyTester::resultOfStatus(LLMProvider provider, int status) {
    // The same status can mean different things by provider: 403 from Gemini is an invalid key,
    // from OpenAI it becomes "Server error: 403".
    if (status == 200 || (provider == LLMProvider::anthropic && status == 201)) return ApiKeyTestResult::valid();
    if (status == 401 || (provider == LLMProvider::gemini && (status == 400 || status == 403)))
        return ApiKeyTestResult::invalid();
    if (status == 429) return ApiKeyTestResult::rateLimited();
    return ApiKeyTestResult::serverError(status);
}

QCoro::Task<ApiKeyTestResult> ApiKeyTester::test(LLMProvider provider, QString key) {
    if (key.isEmpty()) co_return ApiKeyTestResult::empty();
    QString failure;
    try {
        // The key is copied, not moved, because the redaction after the handlers still needs it.
        auto running = run(provider, key);
        // Awaited inside the try block, since a failure in the task is rethrown here.
        co_return co_await running;
    } catch (const LLMException& e) {
        if (e.type() == LLMErrorType::timeout) co_return ApiKeyTestResult::timeout();
        // A network error without the prefix falls through and is reported as a general error with
        // its full text.
        if (e.type() == LLMErrorType::networkError && e.message().startsWith(kNetworkPrefix))
            co_return ApiKeyTestResult::networkError(e.message().mid(kNetworkPrefix.size()));
        failure = e.toString();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // The transport already scrubs its own texts; anything else is scrubbed here.
    co_return ApiKeyTestResult::error(SecretRedactor::redact(failure, {key}));
}

QCoro::Task<ApiKeyTestResult> ApiKeyTester::run(LLMProvider provider, QString key) {
    // Not a coroutine itself: it hands the chosen check's task straight to the caller. A value
    // outside the cases is checked as OpenAI.
    switch (provider) {
    case LLMProvider::anthropic: return testAnthropicKey(std::move(key));
    case LLMProvider::openai: return testOpenAIKey(std::move(key));
    case LLMProvider::gemini: return testGeminiKey(std::move(key));
    case LLMProvider::groq: return testGroqKey(std::move(key));
    }
    return testOpenAIKey(std::move(key));
}

QCoro::Task<ApiKeyTestResult> ApiKeyTester::testAnthropicKey(QString key) {
    // The smallest chat request: one token of the cheapest model.
    LLMHttpRequest request = LLMProviderProtocol::chatRequest(endpoints_, LLMProvider::anthropic, key,
                                                              anthropicTestModel, QStringLiteral("Hi"), 1, false);
    auto posting = transport_.postWithTimeout(std::move(request), timeout_);
    const LLMHttpReply reply = co_await posting;
    co_return resultOfStatus(LLMProvider::anthropic, reply.status);
}

QCoro::Task<ApiKeyTestResult> ApiKeyTester::testOpenAIKey(QString key) {
    return testByModelList(LLMProvider::openai, std::move(key));
}

QCoro::Task<ApiKeyTestResult> ApiKeyTester::testGeminiKey(QString key) {
    return testByModelList(LLMProvider::gemini, std::move(key));
}

QCoro::Task<ApiKeyTestResult> ApiKeyTester::testGroqKey(QString key) {
    return testByModelList(LLMProvider::groq, std::move(key));
}

QCoro::Task<ApiKeyTestResult> ApiKeyTester::testByModelList(LLMProvider provider, QString key) {
    // Listing models generates no text, so no model has to be named here.
    LLMHttpRequest request = LLMProviderProtocol::modelListRequest(endpoints_, provider, key);
    auto getting = transport_.get(std::move(request), timeout_);
    const LLMHttpReply reply = co_await getting;
    co_return resultOfStatus(provider, reply.status);
}

}  // namespace quillora
