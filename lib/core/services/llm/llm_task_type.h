#pragma once

#include <QString>

namespace quillora {

// The kind of work a model is chosen for.
enum class LLMTaskType { fast, strong, rewrite };

// "LLMTaskType." and the name.
QString llmTaskTypeText(LLMTaskType type);

}  // namespace quillora
