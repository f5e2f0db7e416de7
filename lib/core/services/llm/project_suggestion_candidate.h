#pragma once

#include <QString>
#include <optional>

namespace quillora {

// A project offered to the model when it suggests where a note belongs.
struct ProjectSuggestionCandidate {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> context;  // the project's AI context
};

}  // namespace quillora
