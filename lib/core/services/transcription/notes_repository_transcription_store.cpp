/*
 * Lets the transcription queue read and update notes through the notes repository, sorting a
 * lookup into found, hidden or absent.
 */
#include "core/services/transcription/notes_repository_transcription_store.h"

#include "core/services/notes/notes_repository.h"

namespace quillora {

QCoro::Task<std::optional<TranscriptionNoteStore::Note>> NotesRepositoryTranscriptionStore::getNote(QString noteId) {
    // The repository's read opens a sealed transcript, so a call header in it is found.
    const auto note = co_await notes_.getNoteById(noteId);
    if (note) co_return Note{note->id, note->transcript, note->projectId};
    // Asked only when the read found nothing, to tell a hidden note from an absent one.
    const bool hidden = co_await notes_.isHiddenByVault(noteId);
    // Carries just the id and a set flag, with neither transcript nor project.
    if (hidden) co_return Note{noteId, std::nullopt, std::nullopt, true};
    co_return std::nullopt;
}

QCoro::Task<void> NotesRepositoryTranscriptionStore::updateTranscript(QString noteId, QString text, QString provider,
                                                                      QString language) {
    co_await notes_.updateTranscript(noteId, text, provider, language);
}

}  // namespace quillora
