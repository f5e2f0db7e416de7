#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "core/services/llm/llm_response.h"

namespace quillora {

// What the summary catch-up asks of a language-model client.
class SummaryClient {
public:
    virtual ~SummaryClient() = default;
    virtual QCoro::Task<bool> hasAnyApiKey() = 0;
    virtual QCoro::Task<LLMResponse> summarize(QString transcript, QString language) = 0;
};

}  // namespace quillora
