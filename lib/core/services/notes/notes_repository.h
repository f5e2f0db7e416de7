#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/database/app_database.h"
#include "core/services/security/vault_cipher.h"
#include "core/storage/recordings_guard.h"
#include "core/notes/models/voice_note.h"
#include "l10n/l10n.h"

namespace quillora {

// The way into the notes of the store for screens and services. While the vault holds
// its key, titles, transcripts and summaries of notes in locked projects are stored
// encrypted, and marked texts come back opened. While it holds none, every read leaves
// the notes of locked projects out (those trashed from one too), whatever form their
// texts are stored in: no list, search, digest or page can show or open them, and no
// service can send them anywhere. Deleting a note deletes its recording first, but only
// a file inside the recordings folders.
class NotesRepository {
public:
    // The folders whose files may be deleted with their notes.
    using RecordingsFolders = RecordingsGuard::Folders;
    static QStringList defaultRecordingsFolders() { return RecordingsGuard::defaultFolders(); }

    NotesRepository(AppDatabase& db, const VaultCipher& vault, RecordingsFolders folders = defaultRecordingsFolders);

    QCoro::Task<std::optional<VoiceNote>> getNoteById(QString id);
    QCoro::Task<QList<VoiceNote>> getAllNotes();
    QCoro::Task<QList<VoiceNote>> getActiveNotes();
    // A slice of getActiveNotes, for a list that shows its first rows before it has read all.
    QCoro::Task<QList<VoiceNote>> getActiveNotesPage(ActiveNotesPage page);
    QCoro::Task<QList<VoiceNote>> getNotesByProject(std::optional<QString> projectId);
    QCoro::Task<QList<VoiceNote>> getArchivedNotes();
    QCoro::Task<QList<VoiceNote>> getTrashedNotes();
    QCoro::Task<QList<VoiceNote>> getAllNotesGlobal();
    // Every note, those a closed vault hides included (their texts as stored), for the
    // housekeeping that must know every recording; never for anything that shows notes.
    QCoro::Task<QList<VoiceNote>> getEveryNote();
    // The project's notes of getNotesByProject with their texts as stored (a closed vault
    // hides none), for a copy of a locked project that carries its texts sealed.
    QCoro::Task<QList<VoiceNote>> getStoredNotesByProject(QString projectId);
    // A locked project's text as a copy of it carries it: a marked one as stored, one
    // still in clear (written while the vault was closed) sealed now. False, and the text
    // unchanged, when it is in clear and the vault holds no key.
    bool sealForCopy(std::optional<QString>& text) const;
    // True while the vault holds its key: a text entering a locked project is sealed as it
    // is written.
    bool canSeal() const { return vault_.hasKey(); }
    QCoro::Task<QList<VoiceNote>> getNotesCreatedAfter(QDateTime time);
    QCoro::Task<QList<VoiceNote>> searchNotes(QString query);
    QCoro::Task<QList<VoiceNote>> searchNotesInContext(QString query, std::optional<QString> context);
    QCoro::Task<QList<VoiceNote>> searchNotesGlobal(QString query);
    QCoro::Task<int> countTrashedNotes();
    // The counts of the lists as the lists show them: while the vault is closed, without
    // the notes it hides (a locked project's own list opens with the password instead).
    QCoro::Task<NotesDao::ListedCounts> countListedNotes();
    // The ids every read leaves out now: none while the vault is open.
    QCoro::Task<QSet<QString>> hiddenNoteIds();
    // True while the vault is closed and the note is one of those every read leaves out.
    QCoro::Task<bool> isHiddenByVault(QString id);

    QCoro::Task<void> saveNote(VoiceNote note);
    // The row a new note is stored as, sealed as saveNote seals it, for a caller that
    // stores it together with rows of its own.
    QCoro::Task<NotesCompanion> rowToSave(VoiceNote note);
    // Saves `merged` in place of `sources` in one transaction (their tags and tasks move
    // to it), then deletes the sources' recordings. Answers the tags linked and tasks moved.
    QCoro::Task<std::pair<int, int>> saveMergedNote(VoiceNote merged, QList<VoiceNote> sources);
    QCoro::Task<void> updateTitle(QString id, QString title);
    QCoro::Task<void> updateTranscript(QString id, QString transcript, std::optional<QString> provider = std::nullopt,
                                       std::optional<QString> language = std::nullopt);
    QCoro::Task<void> updateSummary(QString id, QString summary);
    QCoro::Task<void> updateSummaryStatus(QString id, QString status, std::optional<QDateTime> attemptAt = std::nullopt,
                                          std::optional<QString> hash = std::nullopt);
    QCoro::Task<void> updateAudioPath(QString id, QString path);
    QCoro::Task<void> moveToProject(QString id, std::optional<QString> projectId);
    QCoro::Task<void> setKeepAudioForever(QString id, bool keep);
    QCoro::Task<void> updateArchived(QString id, bool archived);
    QCoro::Task<void> togglePin(QString id, bool pinned);
    QCoro::Task<void> moveToTrash(QString id);
    QCoro::Task<void> restoreFromTrash(QString id);
    QCoro::Task<int> deleteNote(QString id);
    QCoro::Task<void> permanentlyDelete(QString id);
    QCoro::Task<void> deleteAudioOnly(QString id);
    // Titled in the language of `texts`: the title is for people; synthesis notes are told
    // apart by their transcription provider.
    QCoro::Task<VoiceNote> createSynthesisNote(QString projectId, QString projectName, QString text, L10n texts);

    void markNoteAsLocked(const QString& id) { lockedNotes_.insert(id, true); }
    QCoro::Task<void> refreshLockedNoteCache(QSet<QString> projectIds);

    // True when `path` resolves to a file inside one of the recordings folders.
    bool isInsideRecordings(const QString& path) const;

private:
    // The rows as readers see them: opened, or without the hidden ones while locked.
    QCoro::Task<QList<VoiceNote>> shown(QList<Note> rows);
    QCoro::Task<QString> encryptIfNeeded(QString id, QString text);
    QCoro::Task<bool> isInLockedProject(QString id, std::optional<QString> projectId);
    QCoro::Task<void> saveRow(VoiceNote note);
    QCoro::Task<VoiceNote> sealIfNeeded(VoiceNote note);
    QCoro::Task<void> update(QString id, NoteFieldsUpdate fields);
    // One text field, encrypted like every edit of a note in a locked project, written
    // together with what `fields` already holds.
    QCoro::Task<void> updateText(QString id, std::optional<QString> NoteFieldsUpdate::*field, QString text,
                                 NoteFieldsUpdate fields = {});
    QCoro::Task<void> updateFlag(QString id, std::optional<bool> NoteFieldsUpdate::*field, bool value);
    void deleteRecording(const std::optional<QString>& path) const;
    VoiceNote toNote(const Note& row) const;
    QList<VoiceNote> toNotes(const QList<Note>& rows) const;

    AppDatabase& db_;
    const VaultCipher& vault_;
    RecordingsGuard recordings_;
    QHash<QString, bool> lockedNotes_;
};

}  // namespace quillora
