#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/services/llm/llm_response.h"

namespace quillora {

// A task read from a language model's answer; the due moment is always 23:59 of its day.
struct ParsedTask {
    bool hasTask = false;
    std::optional<QString> title{};
    std::optional<QDateTime> dueDate{};
    std::optional<QString> notes{};
    // The model could not be asked or gave no answer (then there is no task either).
    std::optional<LLMResponse> failedAnswer{};

    static ParsedTask none() { return {}; }
};

}  // namespace quillora
