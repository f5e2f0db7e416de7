/*
 * Builds the avatar and the notes line for an archive from its name and metadata.
 */
#include "core/services/backup/import_target_summary.h"

namespace quillora {

QString ImportTargetSummary::avatar(const QString& projectName) {
    // Counted in code points, so an emoji is one character and never splits into surrogates.
    const QList<uint> characters = projectName.toUcs4();
    if (characters.size() <= 1) return QStringLiteral("📁");
    const char32_t first = characters.first();
    return QString::fromUcs4(&first, 1).toUpper();
}

QString ImportTargetSummary::notesLine(const ProjectExportMetadata& archive, const L10n& l10n) {
    QString line = l10n.noteCountLabel(archive.notesCount);
    if (archive.includesAudio) line += QStringLiteral(" + audio");
    return line;
}

}  // namespace quillora
