/*
 * Gives each task type a fixed text; a value outside the enumerators gives an empty string.
 */
#include "core/services/llm/llm_task_type.h"

namespace quillora {

QString llmTaskTypeText(LLMTaskType type) {
    switch (type) {
    case LLMTaskType::fast: return QStringLiteral("LLMTaskType.fast");
    case LLMTaskType::strong: return QStringLiteral("LLMTaskType.strong");
    case LLMTaskType::rewrite: return QStringLiteral("LLMTaskType.rewrite");
    }
    return {};
}

}  // namespace quillora
