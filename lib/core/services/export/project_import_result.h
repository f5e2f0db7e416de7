#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The outcome of importing a project archive; a failed import reports no count.
struct ProjectImportResult {
    bool success = false;
    std::optional<QString> error;
    std::optional<QString> projectName;
    int importedNotes = 0;

    static ProjectImportResult failure(const QString& error) { return {false, error, std::nullopt, 0}; }
};

}  // namespace quillora
