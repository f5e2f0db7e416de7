#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The task a model found in a note. When `hasTask` is false the other fields are empty.
struct ExtractedTask {
    bool hasTask = false;
    QString task;
    std::optional<QString> dueDate;
    std::optional<QString> notes;
};

}  // namespace quillora
