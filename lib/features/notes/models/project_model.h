#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/database/tables/projects_table.h"

namespace quillora {

// A project as the screens see it, with its number of active notes (for the Trash, of
// all trashed notes).
struct ProjectModel {
    QString id;
    QString name;
    std::optional<QString> description;
    QString color;
    QString icon;
    qint64 sortOrder = 0;
    bool isArchived = false;
    bool isSystem = false;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> synthesisText;
    std::optional<QDateTime> synthesizedAt;
    std::optional<QString> context;
    bool isLocked = false;
    int notesCount = 0;

    static ProjectModel fromDb(const Project& row, int notesCount);
    quint32 colorValue() const;
    bool isScratchpad() const;
    bool isTrash() const;
};

}  // namespace quillora
