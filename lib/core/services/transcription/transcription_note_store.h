#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quillora {

// What the queue reads of a note and how it writes the transcript; the notes repository
// answers it.
class TranscriptionNoteStore {
public:
    struct Note {
        QString id;
        std::optional<QString> transcript;  // opened while the vault is open
        std::optional<QString> projectId;
        // The note lies in a locked project and the vault is closed: its transcript is
        // unknown (none here) and nothing may be written to it.
        bool locked = false;
    };

    virtual ~TranscriptionNoteStore() = default;
    virtual QCoro::Task<std::optional<Note>> getNote(QString noteId) = 0;
    // Stores the raw transcript, marks the note transcribed and records provider and language.
    virtual QCoro::Task<void> updateTranscript(QString noteId, QString text, QString provider, QString language) = 0;
};

}  // namespace quillora
