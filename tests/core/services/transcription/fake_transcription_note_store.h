/*
 * Keeps notes in a hash filled by the test and logs transcript updates in call order.
 */
#pragma once

#include "core/services/transcription/transcription_note_store.h"

#include <QHash>
#include <QStringList>

namespace quillora::test {

// Notes in memory; records every transcript written.
class FakeTranscriptionNoteStore : public TranscriptionNoteStore {
public:
    struct Write {
        QString noteId, text, provider, language;
    };
    QHash<QString, Note> notes;
    QList<Write> writes;

    QCoro::Task<std::optional<Note>> getNote(QString noteId) override {
        std::optional<Note> note;
        // An unknown id gives an empty optional, not a default note.
        if (notes.contains(noteId)) note = notes.value(noteId);
        co_return note;
    }
    QCoro::Task<void> updateTranscript(QString noteId, QString text, QString provider, QString language) override {
        // Logged even when the note does not exist.
        writes.append({noteId, text, provider, language});
        // The check matters because operator[] would insert an empty note for an unknown id.
        if (notes.contains(noteId)) notes[noteId].transcript = text;
        co_return;
    }
};

}  // namespace quillora::test
