/*
 * Builds the rows of the move sheet in the order of the given projects, leaving out the trash and
 * archived ones.
 */
#include "features/notes/widgets/move_target_rows.h"

#include <QColor>
#include <QVariantMap>

#include "l10n/l10n.h"

namespace quillora {

QVariantList MoveTargetRows::from(const QList<ProjectModel>& projects, const L10n& texts) {
    QVariantList rows;
    for (const ProjectModel& project : projects) {
        if (project.isTrash() || project.isArchived) continue;
        const QString name = project.isScratchpad() ? texts.scratchpadProjectName() : project.name;
        // Alpha comes first in the text: 0x80336699 gives "#80336699".
        rows << QVariantMap{{"id", project.id}, {"name", name}, {"icon", project.icon},
                            {"color", QColor::fromRgba(project.colorValue()).name(QColor::HexArgb)}};
    }
    return rows;
}

}  // namespace quillora
