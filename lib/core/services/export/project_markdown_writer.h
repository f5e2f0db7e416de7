#pragma once

#include <QList>
#include <QString>

#include "core/services/export/project_text_export_result.h"
#include "core/notes/models/project_model.h"
#include "core/notes/models/voice_note.h"
#include "l10n/l10n.h"

namespace quillora {

// Renders a project's notes as one Markdown document, with each note's summary
// (content type "summary") or transcript; its own words and its failures are in the
// language of `texts`, the interface's when the document is made.
class ProjectMarkdownWriter {
public:
    static ProjectTextExportResult render(const ProjectModel& project, const QList<VoiceNote>& notes,
                                          const QString& contentType, const L10n& texts);
    // "*5.3.2026 9:07*" for a note recorded on 5 March 2026 at 9:07.
    static QString recordingTimeLine(const QDateTime& time);
    // "5.3.2026 9:07": exported documents keep one numeric form in every language, so a
    // reader of another locale is not misled by a day and month swapped.
    static QString recordingTime(const QDateTime& time);
};

}  // namespace quillora
