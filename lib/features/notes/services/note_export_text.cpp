/*
 * Renders a voice note as plain text or Markdown and derives a file name for the result. Both
 * renderers keep the same order (title, date, duration, summary, transcript) and build it from
 * whole lines, so the output ends in a newline. No state is kept between calls, and the time stamp
 * in a file name comes from the caller.
 */
#include "features/notes/services/note_export_text.h"

#include "features/notes/screens/note_detail_format.h"

namespace quillora {

namespace {

// A missing text and an empty one count alike: either drops the section together with its heading.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QString line(const QString& text) { return text + QLatin1Char('\n'); }

}  // namespace

QString NoteExportText::formatDate(const QDateTime& time) { return NoteDetailFormat::recordingTime(time); }

QString NoteExportText::generatePlainText(const VoiceNote& note) {
    const QString title = note.displayTitle();
    QString out;
    out += line(title);
    // QString::size() counts UTF-16 code units, the unit the underline is measured in.
    out += line(QString(title.size(), QLatin1Char('=')));
    out += line(QString());
    out += line(QStringLiteral("Dátum: ") + formatDate(note.createdAt));
    out += line(QStringLiteral("Dĺžka: ") + note.durationString());
    out += line(QString());
    if (present(note.summary)) {
        out += line(QStringLiteral("--- Súhrn ---"));
        out += line(*note.summary);
        out += line(QString());
    }
    if (present(note.transcript)) {
        out += line(QStringLiteral("--- Prepis ---"));
        out += line(*note.transcript);
    }
    return out;
}

QString NoteExportText::generateMarkdown(const VoiceNote& note) {
    QString out;
    out += line(QStringLiteral("# ") + note.displayTitle());
    out += line(QString());
    out += line(QStringLiteral("**Dátum:** ") + formatDate(note.createdAt));
    out += line(QStringLiteral("**Dĺžka:** ") + note.durationString());
    out += line(QString());
    if (present(note.summary)) {
        out += line(QStringLiteral("## Súhrn"));
        out += line(QString());
        out += line(*note.summary);
        out += line(QString());
    }
    if (present(note.transcript)) {
        out += line(QStringLiteral("## Prepis"));
        out += line(QString());
        out += line(*note.transcript);
    }
    return out;
}

// Accented letters are dropped, not transliterated: "Súhrn 1" with 1700000000000 and "txt" gives
// "Shrn 1_1700000000000.txt". A title with nothing to keep leaves just "_1700000000000.txt".
QString NoteExportText::fileName(const VoiceNote& note, const QString& extension, qint64 epochMilliseconds) {
    QString kept;
    for (const QChar c : note.displayTitle()) {
        const char16_t u = c.unicode();
        const bool asciiWord = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (asciiWord || c.isSpace()) kept += c;
    }
    // The filter has removed any '%', so the title cannot bring in a place marker that the later
    // arg calls would fill.
    return QStringLiteral("%1_%2.%3").arg(kept).arg(epochMilliseconds).arg(extension);
}

}  // namespace quillora
