/*
 * A stored title wins unless it is missing or empty; otherwise the creation time, converted to
 * local time, goes into the catalogue's wording for text or voice notes.
 */
#include "core/notes/models/note_title.h"

#include "core/notes/models/voice_note.h"
#include "l10n/l10n.h"

namespace quillora {

QString NoteTitle::shown(const L10n& l10n, const VoiceNote& note) {
    if (note.title && !note.title->isEmpty()) return *note.title;
    const QString time = clock(note.createdAt.toLocalTime());
    return note.isTextNote() ? l10n.textNoteTitle(time) : l10n.voiceNoteTitle(time);
}

QString NoteTitle::clock(const QDateTime& time) {
    return QStringLiteral("%1:%2").arg(time.time().hour()).arg(time.time().minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace quillora
