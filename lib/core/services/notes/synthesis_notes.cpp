/*
 * Recognises synthesis notes by their provider or a mark in the title, and uses that to avoid a
 * repeated save: the project's newest synthesis is compared with the new text before a note is
 * created.
 */
#include "core/services/notes/synthesis_notes.h"

#include "core/services/notes/notes_repository.h"

namespace quillora {

bool SynthesisNotes::isSynthesisNote(const VoiceNote& note) {
    if (note.transcriptionProvider == QLatin1String("synthesis")) return true;
    const QString title = note.title.value_or(QString());
    return title.contains(QString::fromUtf8("[Syntéza]")) || title.contains(QStringLiteral("[Synthesis]"));
}

std::optional<VoiceNote> SynthesisNotes::newest(const QList<VoiceNote>& notes) {
    // The comparison is strict, so of two notes created at the same moment the earlier in the list
    // stays.
    std::optional<VoiceNote> found;
    for (const VoiceNote& note : notes)
        if (isSynthesisNote(note) && (!found || note.createdAt > found->createdAt)) found = note;
    return found;
}

QCoro::Task<VoiceNote> SynthesisNotes::saveOnce(NotesRepository& notes, QString projectId, QString projectName,
                                                QString text, L10n texts) {
    const QList<VoiceNote> stored = co_await notes.getNotesByProject(projectId);
    const std::optional<VoiceNote> last = newest(stored);
    // Only the newest counts: with "one" and then "two" stored, saving "one" again creates a third
    // note.
    if (last && last->transcript.value_or(QString()) == text) co_return *last;
    co_return co_await notes.createSynthesisNote(projectId, projectName, text, texts);
}

}  // namespace quillora
