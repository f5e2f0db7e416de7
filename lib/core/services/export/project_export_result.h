#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The outcome of writing a project archive. On failure the counts are 0 and there is no path.
struct ProjectExportResult {
    bool success = false;
    std::optional<QString> filePath;
    std::optional<QString> error;
    int notesCount = 0;
    qint64 fileSize = 0;

    static ProjectExportResult failure(const QString& error) { return {false, std::nullopt, error, 0, 0}; }
};

}  // namespace quillora
