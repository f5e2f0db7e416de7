#include "core/services/backup/import_target_summary.h"

namespace quillora {

QString ImportTargetSummary::avatar(const QString& projectName) {
    const QList<uint> characters = projectName.toUcs4();
    if (characters.size() <= 1) return QStringLiteral("📁");
    const char32_t first = characters.first();
    return QString::fromUcs4(&first, 1).toUpper();
}

QString ImportTargetSummary::notesLine(const ProjectExportMetadata& archive, const L10n& l10n) {
    QString line = QString::number(archive.notesCount) + QLatin1Char(' ') + l10n.notes();
    if (archive.includesAudio) line += QStringLiteral(" + audio");
    return line;
}

}  // namespace quillora
