#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>

#include "core/services/llm/api_key_test_result.h"
#include "core/services/llm/llm_endpoints.h"
#include "core/services/llm/llm_provider.h"

namespace quillora {

class LLMHttpTransport;

// One cheap request per provider that tells whether it accepts a key. It goes
// straight through the client's HTTP transport: no retries, no rejection handling,
// no learned caps, and nothing is logged or stored.
class ApiKeyTester {
public:
    // The model the Anthropic check asks for one token of.
    static inline const QString anthropicTestModel = QStringLiteral("claude-3-haiku-20240307");

    ApiKeyTester(LLMHttpTransport& transport, LLMEndpoints endpoints, std::chrono::milliseconds timeout);

    // Never throws: every failure is part of the result.
    QCoro::Task<ApiKeyTestResult> test(LLMProvider provider, QString key);

    // One request each; a time-out or a transport failure throws LLMException.
    QCoro::Task<ApiKeyTestResult> testAnthropicKey(QString key);
    QCoro::Task<ApiKeyTestResult> testOpenAIKey(QString key);
    QCoro::Task<ApiKeyTestResult> testGeminiKey(QString key);
    QCoro::Task<ApiKeyTestResult> testGroqKey(QString key);

    // The result a reply status stands for.
    static ApiKeyTestResult resultOfStatus(LLMProvider provider, int status);

private:
    QCoro::Task<ApiKeyTestResult> testByModelList(LLMProvider provider, QString key);
    QCoro::Task<ApiKeyTestResult> run(LLMProvider provider, QString key);

    LLMHttpTransport& transport_;
    LLMEndpoints endpoints_;
    std::chrono::milliseconds timeout_;
};

}  // namespace quillora
