#pragma once

#include "core/services/transcription/transcription_note_store.h"

namespace quillora {

class NotesRepository;

// The queue's view of the notes, through the notes repository (so a note of a locked
// project gets its transcript encrypted while the vault is open).
class NotesRepositoryTranscriptionStore : public TranscriptionNoteStore {
public:
    explicit NotesRepositoryTranscriptionStore(NotesRepository& notes) : notes_(notes) {}

    QCoro::Task<std::optional<Note>> getNote(QString noteId) override;
    QCoro::Task<void> updateTranscript(QString noteId, QString text, QString provider, QString language) override;

private:
    NotesRepository& notes_;
};

}  // namespace quillora
