#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The outcome of rendering a project as Markdown.
struct ProjectTextExportResult {
    bool success = false;
    std::optional<QString> text;
    std::optional<QString> error;

    static ProjectTextExportResult failure(const QString& error) { return {false, std::nullopt, error}; }
};

}  // namespace quillora
