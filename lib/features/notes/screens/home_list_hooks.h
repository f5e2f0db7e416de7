#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "features/notes/models/voice_note.h"

namespace quillora {

// What the note page asks of the home list, which has one owner: mark a note as busy,
// refresh the task marks, and queue a new recording the way the home screen does.
class HomeListHooks {
public:
    enum class AutoTranscribe { disabled, noApiKey, alreadyQueued, enqueued, error };

    virtual ~HomeListHooks() = default;
    virtual void addTranscribingNote(const QString& noteId) = 0;
    virtual QCoro::Task<void> refreshTaskHighlights() = 0;
    virtual QCoro::Task<AutoTranscribe> autoTranscribeIfEnabled(VoiceNote note) = 0;
};

}  // namespace quillora
