#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quillora {

// A task read from a language model's answer; the due moment is always 23:59 of its day.
struct ParsedTask {
    bool hasTask = false;
    std::optional<QString> title;
    std::optional<QDateTime> dueDate;
    std::optional<QString> notes;

    static ParsedTask none() { return {}; }
};

}  // namespace quillora
