/*
 * Turns project rows into models and derives their colour and shown name. The system lists are
 * recognised by their fixed ids, not by isSystem, and that match decides whose name comes from the
 * catalogue.
 */
#include "core/notes/models/project_model.h"

#include "core/database/daos/system_seed_dao.h"
#include "core/notes/models/argb_color.h"

namespace quillora {

ProjectModel ProjectModel::fromDb(const Project& row, int notesCount) {
    // Filled by position, so the order must follow the struct's members; swapped neighbours of one
    // type would still compile.
    return ProjectModel{row.id,         row.name,        row.description,   row.color,         row.icon,
                        row.sortOrder,  row.isArchived,  row.isSystem,      row.createdAt,     row.updatedAt,
                        row.synthesisText, row.synthesizedAt, row.context,  row.isLocked,      notesCount};
}

quint32 ProjectModel::colorValue() const {
    QString digits = color;
    // Only the first "#" goes: "#6366F1" is read as 0xFF6366F1.
    if (const qsizetype hash = digits.indexOf(QLatin1Char('#')); hash >= 0) digits.remove(hash, 1);
    return ArgbColor::parse(digits, color, QStringLiteral("Project"));
}

bool ProjectModel::isScratchpad() const { return id == SystemProjectIds::scratchpad; }
bool ProjectModel::isCalls() const { return id == SystemProjectIds::calls; }
bool ProjectModel::isTrash() const { return id == SystemProjectIds::trash; }

QString ProjectModel::shownName(const L10n& texts) const {
    if (isTrash()) return texts.trash();
    if (isScratchpad()) return texts.scratchpadProjectName();
    if (isCalls()) return texts.callsProjectName();
    return name;
}

}  // namespace quillora
