#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/notes/models/voice_note.h"
#include "l10n/l10n.h"

namespace quillora {

class NotesRepository;

// The notes that hold a project's synthesis: which they are, the newest of them, and
// saving a synthesis as such a note without storing the same text twice.
class SynthesisNotes {
public:
    static bool isSynthesisNote(const VoiceNote& note);
    // The most recently created synthesis note among `notes`, if any.
    static std::optional<VoiceNote> newest(const QList<VoiceNote>& notes);
    // The project's newest synthesis note when it already holds `text`; otherwise a new
    // synthesis note. Throws when the store fails.
    static QCoro::Task<VoiceNote> saveOnce(NotesRepository& notes, QString projectId, QString projectName, QString text,
                                           L10n texts);
};

}  // namespace quillora
