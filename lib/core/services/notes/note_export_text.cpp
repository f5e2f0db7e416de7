/*
 * Builds the text of a single note's export, plain or Markdown, and the name of the file that
 * holds it. Both forms run in the same order: title, date and duration, then the summary and the
 * transcript, each left out with its heading when the note has none. The functions keep no state
 * and touch no disk; the wording comes from the texts passed in, and the time in the file name
 * from the caller.
 */
#include "core/services/notes/note_export_text.h"

#include "core/services/export/project_markdown_writer.h"
#include "core/notes/models/note_title.h"

namespace quillora {

namespace {

// Neither a missing text nor an empty one gets a section; a text of white space alone still does.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Called with an empty string it gives a blank line. A text that already ends in LF gets a second
// one.
QString line(const QString& text) { return text + QLatin1Char('\n'); }

}  // namespace

// Both export forms take their date from here, so a change in the project writer's format changes
// them too.
QString NoteExportText::formatDate(const QDateTime& time) { return ProjectMarkdownWriter::recordingTime(time); }

QString NoteExportText::generatePlainText(const VoiceNote& note, const L10n& texts) {
    const QString title = NoteTitle::shown(texts, note);
    QString out;
    out += line(title);
    // QString::size() counts UTF-16 code units, the unit the underline is measured in.
    out += line(QString(title.size(), QLatin1Char('=')));
    out += line(QString());
    out += line(texts.exportDateLabel() + QLatin1Char(' ') + formatDate(note.createdAt));
    out += line(texts.exportDurationLabel() + QLatin1Char(' ') + note.durationString());
    out += line(QString());
    if (present(note.summary)) {
        out += line(QStringLiteral("--- ") + texts.exportSummaryHeading() + QStringLiteral(" ---"));
        out += line(*note.summary);
        out += line(QString());
    }
    if (present(note.transcript)) {
        out += line(QStringLiteral("--- ") + texts.exportTranscriptHeading() + QStringLiteral(" ---"));
        out += line(*note.transcript);
    }
    return out;
}

QString NoteExportText::generateMarkdown(const VoiceNote& note, const L10n& texts) {
    QString out;
    out += line(QStringLiteral("# ") + NoteTitle::shown(texts, note));
    out += line(QString());
    out += line(QStringLiteral("**") + texts.exportDateLabel() + QStringLiteral("** ") + formatDate(note.createdAt));
    out += line(QStringLiteral("**") + texts.exportDurationLabel() + QStringLiteral("** ") + note.durationString());
    out += line(QString());
    if (present(note.summary)) {
        out += line(QStringLiteral("## ") + texts.exportSummaryHeading());
        out += line(QString());
        out += line(*note.summary);
        out += line(QString());
    }
    if (present(note.transcript)) {
        out += line(QStringLiteral("## ") + texts.exportTranscriptHeading());
        out += line(QString());
        out += line(*note.transcript);
    }
    return out;
}

// Works on single UTF-16 units, so both halves of a character outside the basic plane are dropped.
// "Café plan #2" with 1700000000000 and "md" gives "Caf plan 2_1700000000000.md"; a title with
// nothing to keep gives "_1700000000000.md".
QString NoteExportText::fileName(const VoiceNote& note, const QString& extension, qint64 epochMilliseconds) {
    QString kept;
    for (const QChar c : note.displayTitle()) {
        const char16_t u = c.unicode();
        const bool asciiWord = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (asciiWord || c.isSpace()) kept += c;
    }
    // The chained arg calls rely on the filter above: '%' never gets into the kept text, so a
    // title cannot bring a place marker that the next call would fill.
    return QStringLiteral("%1_%2.%3").arg(kept).arg(epochMilliseconds).arg(extension);
}

}  // namespace quillora
