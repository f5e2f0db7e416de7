/*
 * Gives a language-model service it owns the form of a `SummaryClient`: questions are passed
 * straight on to the service, which is disposed of when the client goes.
 */
#include "app/llm_summary_client.h"

#include "core/services/llm_service.h"

namespace quillora {

LlmSummaryClient::LlmSummaryClient(std::unique_ptr<LLMService> llm) : llm_(std::move(llm)) {}

LlmSummaryClient::~LlmSummaryClient() {
    if (llm_) llm_->dispose();
}

QCoro::Task<bool> LlmSummaryClient::hasAnyApiKey() {
    const bool any = co_await llm_->hasAnyApiKey();
    co_return any;
}

QCoro::Task<LLMResponse> LlmSummaryClient::summarize(QString transcript, QString language) {
    LLMResponse response = co_await llm_->summarize(transcript, language);
    co_return response;
}

}  // namespace quillora
