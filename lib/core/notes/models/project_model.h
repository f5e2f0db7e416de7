#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/database/tables/projects_table.h"
#include "l10n/l10n.h"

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
    bool isCalls() const;
    bool isTrash() const;
    // The name a person sees: the system lists' names in the language of `texts` (the
    // store keeps the words of the language they were seeded in), a user project's own.
    QString shownName(const L10n& texts) const;
};

}  // namespace quillora
