#pragma once

#include <QDateTime>
#include <QString>

#include "core/notes/models/voice_note.h"
#include "l10n/l10n.h"

namespace quillora {

// The plain-text and Markdown forms of one note and the name of its export file. The
// labels, and the title of a note without one (as its page shows it: a typed note is no
// recording), are in the language of `texts`, the interface's when the file is written (a
// file is read by people only; nothing reads its labels back); every line ends with LF.
class NoteExportText {
public:
    static QString generatePlainText(const VoiceNote& note, const L10n& texts);
    static QString generateMarkdown(const VoiceNote& note, const L10n& texts);
    // The display title with everything but ASCII letters, digits, '_', white space and
    // '-' removed, then "_<milliseconds>.<extension>".
    static QString fileName(const VoiceNote& note, const QString& extension, qint64 epochMilliseconds);
    // "7.3.2026 9:05".
    static QString formatDate(const QDateTime& time);
};

}  // namespace quillora
