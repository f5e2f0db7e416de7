/*
 * Walks the notes in the order given and appends a heading, the recording time and the chosen text
 * for each, between a project heading and a closing footer. Notes without that text are passed
 * over, and the count of those written decides at the end between a document and a failure, so a
 * document with no notes in it is never returned. Times are turned to local time before they are
 * formatted.
 */
#include "core/services/export/project_markdown_writer.h"

namespace quillora {

QString ProjectMarkdownWriter::recordingTimeLine(const QDateTime& time) {
    return QLatin1Char('*') + recordingTime(time) + QLatin1Char('*');
}

QString ProjectMarkdownWriter::recordingTime(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(local.date().day())
        .arg(local.date().month())
        .arg(local.date().year())
        .arg(local.time().hour())
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

ProjectTextExportResult ProjectMarkdownWriter::render(const ProjectModel& project, const QList<VoiceNote>& notes,
                                                      const QString& contentType, const L10n& texts) {
    if (notes.isEmpty()) return ProjectTextExportResult::failure(texts.projectExportNoNotes());
    // Only the exact text "summary" selects summaries; any other value gives transcripts.
    const bool summaries = contentType == QLatin1String("summary");

    // Both values go into one arg() call, so a "%2" inside the icon is not replaced by the name.
    QString out = QStringLiteral("# %1 %2\n\n").arg(project.icon, project.name);
    if (project.description && !project.description->isEmpty()) out += *project.description + QStringLiteral("\n\n");
    out += QStringLiteral("---\n\n");

    int written = 0;
    for (const VoiceNote& note : notes) {
        const std::optional<QString>& text = summaries ? note.summary : note.transcript;
        if (!text || text->isEmpty()) continue;
        out += QStringLiteral("## %1\n\n").arg(note.title.value_or(texts.projectExportNoteHeading()));
        out += recordingTimeLine(note.createdAt) + QStringLiteral("\n\n");
        out += *text + QStringLiteral("\n\n---\n\n");
        ++written;
    }
    if (written == 0)
        return ProjectTextExportResult::failure(summaries ? texts.projectExportNoSummaries()
                                                          : texts.projectExportNoTranscripts());
    out += QStringLiteral("\n---\n*") + texts.projectExportFooter() + QStringLiteral("*\n");
    return {true, out, std::nullopt};
}

}  // namespace quillora
