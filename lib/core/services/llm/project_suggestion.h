#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The project a model matched a note to; `projectId` none when it found no match.
struct ProjectSuggestion {
    std::optional<QString> projectId;
    double confidence = 0.0;  // clamped to 0.0 .. 1.0
};

}  // namespace quillora
