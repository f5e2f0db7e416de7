#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "core/notes/models/voice_note.h"
#include "core/notes/models/auto_transcribe_result.h"

namespace quillora {

// What the note page asks of the home list, which has one owner: mark a note as busy,
// refresh the task marks, and queue a new recording the way the home screen does.
class HomeListHooks {
public:
    virtual ~HomeListHooks() = default;
    virtual void addTranscribingNote(const QString& noteId) = 0;
    virtual QCoro::Task<void> refreshTaskHighlights() = 0;
    virtual QCoro::Task<AutoTranscribeResult> autoTranscribeIfEnabled(VoiceNote note) = 0;
};

}  // namespace quillora
