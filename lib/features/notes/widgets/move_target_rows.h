#pragma once

#include <QList>
#include <QVariantList>

#include "features/notes/models/project_model.h"

namespace quillora {

class L10n;

// The projects a note may be moved to, as the move sheet lists them: id, name, icon and
// color (#AARRGGBB). The Trash is reached by deleting and archived projects take no
// notes, so neither is offered.
class MoveTargetRows {
public:
    static QVariantList from(const QList<ProjectModel>& projects, const L10n& texts);
};

}  // namespace quillora
