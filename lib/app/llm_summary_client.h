#pragma once

#include <memory>

#include "app/summary_client.h"

namespace quillora {

class LLMService;

// A new language-model client of its own, as the summary catch-up makes one per run.
class LlmSummaryClient : public SummaryClient {
public:
    explicit LlmSummaryClient(std::unique_ptr<LLMService> llm);
    ~LlmSummaryClient() override;
    QCoro::Task<bool> hasAnyApiKey() override;
    QCoro::Task<LLMResponse> summarize(QString transcript, QString language) override;

private:
    std::unique_ptr<LLMService> llm_;
};

}  // namespace quillora
