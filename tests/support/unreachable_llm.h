#pragma once

#include <QUrl>
#include <memory>

#include "core/services/llm_service.h"

namespace quillora::test {

// A language-model client for code that must have one but is asked nothing by the test:
// it could only reach a closed local port, never a real service.
inline std::unique_ptr<LLMService> unreachableLlm() {
    return std::make_unique<LLMService>(nullptr, LLMServiceOptions{LLMEndpoints::allAt(QUrl(QStringLiteral("http://127.0.0.1:9")))});
}

}  // namespace quillora::test
