#include "core/services/llm/api_key_tester.h"
#include "core/services/llm_service.h"

namespace quillora {

QCoro::Task<ApiKeyTestResult> LLMService::testApiKey(LLMProvider provider, QString key) {
    // A key check waits as long as one attempt of the request chain.
    ApiKeyTester tester(*transport_, options_.endpoints, transport_->defaultTimeout());
    auto testing = tester.test(provider, std::move(key));
    co_return co_await testing;
}

}  // namespace quillora
