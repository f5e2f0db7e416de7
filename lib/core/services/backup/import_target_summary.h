#pragma once

#include <QString>

#include "core/services/export/project_export_metadata.h"
#include "l10n/l10n.h"

namespace quillora {

// The texts of the archive card in the import target dialog.
class ImportTargetSummary {
public:
    // The first character of the name in upper case; "📁" for a name of at most one character.
    static QString avatar(const QString& projectName);
    // "<count> notes", and " + audio" when the archive holds recordings.
    static QString notesLine(const ProjectExportMetadata& archive, const L10n& l10n);
};

}  // namespace quillora
