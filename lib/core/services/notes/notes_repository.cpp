/*
 * Reads and writes notes through the database so that texts of locked projects are stored sealed
 * and reach readers opened. List reads fetch raw rows, pass them through shown(), which drops what
 * a closed vault hides, and then open the rest in toNotes(). Text edits run the other way:
 * encryptIfNeeded() decides on the form before a partial update is written, while whole notes pass
 * through sealIfNeeded(). Both rely on lockedNotes_, a per-id memory of whether the note's project
 * is locked, which has to be dropped whenever a note changes place. Recording files stand outside
 * the database's transactions, so their removal is ordered by hand around the row changes.
 */
#include "core/services/notes/notes_repository.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "core/database/daos/notes_dao.h"
#include "core/services/security/locked_texts.h"
#include "core/services/notes/readable_note.h"

namespace quillora {

// The database and the vault are held by reference and must outlive the repository and its running
// coroutines.
NotesRepository::NotesRepository(AppDatabase& db, const VaultCipher& vault, RecordingsFolders folders)
    : db_(db), vault_(vault), recordings_(std::move(folders)) {}

// While the vault is open every reader (screens, AI steps, merges, exports) sees the
// plain text; a text that does not open keeps its marked form.
VoiceNote NotesRepository::toNote(const Note& row) const { return readableNote(vault_, VoiceNote::fromDb(row)); }

// Converts without filtering. Callers either come from shown(), have had the query leave hidden
// notes out, or want those notes on purpose.
QList<VoiceNote> NotesRepository::toNotes(const QList<Note>& rows) const {
    QList<VoiceNote> notes;
    notes.reserve(rows.size());
    for (const auto& row : rows) notes << toNote(row);
    return notes;
}

// The common exit of the list reads. The rows come by value because the coroutine can outlive the
// caller's arguments. An open vault or an empty list costs no second query.
QCoro::Task<QList<VoiceNote>> NotesRepository::shown(QList<Note> rows) {
    // Asked after the read: a vault that closed meanwhile hides them all the same.
    if (!vault_.hasKey() && !rows.isEmpty()) {
        const QSet<QString> hidden = co_await db_.getLockedNoteIds();
        if (!hidden.isEmpty()) rows.removeIf([&hidden](const Note& row) { return hidden.contains(row.id); });
    }
    co_return toNotes(rows);
}

// Answers nothing both for an unknown id and for a note the closed vault hides, so a caller cannot
// tell the two apart.
QCoro::Task<std::optional<VoiceNote>> NotesRepository::getNoteById(QString id) {
    // The note and the test whether a closed vault hides it in one step on the store's
    // thread: the page patches and the queue's reads wait for one round trip, not two.
    const bool hide = !vault_.hasKey();
    // The lambda runs on the store's thread, so it carries copies of the id and the flag and does
    // not touch the vault there.
    auto reading = db_.run([id, hide](const SqlConnection& db) -> std::optional<Note> {
        std::optional<Note> row = NotesDao::getNoteById(db, id);
        if (row && hide && NotesDao::getLockedNoteIds(db).contains(row->id)) return std::nullopt;
        return row;
    });
    const std::optional<Note> row = co_await std::move(reading);
    if (!row) co_return std::nullopt;
    QList<Note> rows{*row};
    // Unless the vault closed while it was read.
    QList<VoiceNote> note;
    // With the flag set the query has already dropped a hidden note, so converting is enough.
    // Without it nothing was filtered, and shown() has to ask the vault again.
    if (hide)
        note = toNotes(rows);
    else
        note = co_await shown(std::move(rows));
    // Empty here means that shown() removed the single row, because the vault closed between the
    // first check and the end of the read.
    if (note.isEmpty()) co_return std::nullopt;
    co_return note.constFirst();
}

QCoro::Task<QList<VoiceNote>> NotesRepository::getAllNotes() {
    QList<Note> rows = co_await db_.getAllNotes();
    co_return co_await shown(std::move(rows));
}
QCoro::Task<QList<VoiceNote>> NotesRepository::getActiveNotes() {
    QList<Note> rows = co_await db_.getActiveNotes();
    co_return co_await shown(std::move(rows));
}
QCoro::Task<QList<VoiceNote>> NotesRepository::getActiveNotesPage(ActiveNotesPage page) {
    // The query leaves them out itself (a page of active notes holds no trashed one), so
    // that a page is still a page and the list's first rows wait for no second query.
    if (!vault_.hasKey()) page.excludeLockedProjects = true;
    // Read before the page is moved into the query. It is also true when the caller asked for the
    // exclusion itself, and then shown() has nothing left to remove.
    const bool excluded = page.excludeLockedProjects;
    QList<Note> rows = co_await db_.getActiveNotesPage(std::move(page));
    // Unless the vault closed while the page was read.
    if (!excluded) co_return co_await shown(std::move(rows));
    co_return toNotes(rows);
}
QCoro::Task<QList<VoiceNote>> NotesRepository::getNotesByProject(std::optional<QString> projectId) {
    QList<Note> rows = co_await db_.getNotesByProject(projectId);
    co_return co_await shown(std::move(rows));
}
QCoro::Task<QList<VoiceNote>> NotesRepository::getArchivedNotes() {
    QList<Note> rows = co_await db_.getArchivedNotes();
    co_return co_await shown(std::move(rows));
}
QCoro::Task<QList<VoiceNote>> NotesRepository::getTrashedNotes() {
    QList<Note> rows = co_await db_.getTrashedNotes();
    co_return co_await shown(std::move(rows));
}
QCoro::Task<QList<VoiceNote>> NotesRepository::getAllNotesGlobal() {
    QList<Note> rows = co_await db_.getAllNotesGlobal();
    co_return co_await shown(std::move(rows));
}
// Goes past shown(), so notes of locked projects stay in the list with the vault closed. toNotes()
// still opens their texts while the key is there.
QCoro::Task<QList<VoiceNote>> NotesRepository::getEveryNote() { co_return toNotes(co_await db_.getAllNotesGlobal()); }
// Builds the notes with fromDb() directly instead of toNote(), so a sealed text stays sealed even
// while the vault is open.
QCoro::Task<QList<VoiceNote>> NotesRepository::getStoredNotesByProject(QString projectId) {
    QList<VoiceNote> notes;
    const auto rows = co_await db_.getNotesByProject(projectId);
    for (const Note& row : rows) notes << VoiceNote::fromDb(row);
    co_return notes;
}

bool NotesRepository::sealForCopy(std::optional<QString>& text) const {
    if (!text || text->isEmpty() || VaultCipher::isEncrypted(text)) return true;
    // The result goes into a local first, so a failed encryption leaves the caller's text as it
    // was. Absent, empty and already marked texts have returned true above without needing a key.
    const std::optional<QString> sealed = vault_.encryptText(text);
    if (!sealed) return false;
    text = sealed;
    return true;
}

QCoro::Task<QList<VoiceNote>> NotesRepository::getNotesCreatedAfter(QDateTime time) {
    QList<Note> rows = co_await db_.getNotesCreatedAfter(time);
    co_return co_await shown(std::move(rows));
}

// The hidden notes are left out before the ranking is cut, so they crowd out no match.
QCoro::Task<QList<VoiceNote>> NotesRepository::searchNotes(QString query) {
    // A query of blanks only, such as three spaces, gives no matches without asking the store. Any
    // other query is passed on untrimmed.
    if (query.trimmed().isEmpty()) co_return QList<VoiceNote>();
    const bool withoutLocked = !vault_.hasKey();
    QList<Note> rows = co_await db_.searchNotes(query, withoutLocked);
    // The flag was taken before the search. shown() checks once more, for a vault that closed
    // while the search ran.
    co_return co_await shown(std::move(rows));
}

QCoro::Task<QList<VoiceNote>> NotesRepository::searchNotesInContext(QString query, std::optional<QString> context) {
    if (query.trimmed().isEmpty()) co_return QList<VoiceNote>();
    const bool withoutLocked = !vault_.hasKey();
    QList<Note> rows = co_await db_.searchNotesInContext(query, context, withoutLocked);
    co_return co_await shown(std::move(rows));
}

QCoro::Task<QList<VoiceNote>> NotesRepository::searchNotesGlobal(QString query) {
    if (query.trimmed().isEmpty()) co_return QList<VoiceNote>();
    const bool withoutLocked = !vault_.hasKey();
    QList<Note> rows = co_await db_.searchNotesGlobal(query, withoutLocked);
    co_return co_await shown(std::move(rows));
}

QCoro::Task<bool> NotesRepository::isHiddenByVault(QString id) {
    if (vault_.hasKey()) co_return false;
    const QSet<QString> hidden = co_await db_.getLockedNoteIds();
    co_return hidden.contains(id);
}

// Taken from the same counts as the lists, so the trash number follows the same rule about hidden
// notes.
QCoro::Task<int> NotesRepository::countTrashedNotes() { co_return (co_await countListedNotes()).trashed; }

QCoro::Task<NotesDao::ListedCounts> NotesRepository::countListedNotes() {
    // The flag asks the query to leave out what a closed vault hides, so the counts need no
    // filtering afterwards.
    co_return co_await db_.countListedNotes(!vault_.hasKey());
}

QCoro::Task<QSet<QString>> NotesRepository::hiddenNoteIds() {
    if (vault_.hasKey()) co_return QSet<QString>();
    co_return co_await db_.getLockedNoteIds();
}

// The remembered answer wins over `projectId`, which matters only on a miss. If note "a" was asked
// about without a project, false is remembered, and a later call naming a locked project still
// gets false until the entry is removed. Code that changes a note's project must therefore remove
// the entry before asking.
QCoro::Task<bool> NotesRepository::isInLockedProject(QString id, std::optional<QString> projectId) {
    if (const auto it = lockedNotes_.constFind(id); it != lockedNotes_.constEnd()) co_return it.value();
    bool locked = false;
    if (projectId) {
        const auto lockedProjects = co_await db_.getLockedProjects();
        for (const auto& project : lockedProjects)
            if (project.id == *projectId) locked = true;
    }
    // The negative answer is kept too, so repeated edits of an ordinary note do not read the list
    // of locked projects each time.
    lockedNotes_.insert(id, locked);
    co_return locked;
}

QCoro::Task<QString> NotesRepository::encryptIfNeeded(QString id, QString text) {
    // An already marked text is returned as it is, since sealing it again would wrap one
    // encryption in another. Without a key there is nothing to seal with, so the lookup is spared.
    if (text.isEmpty() || !vault_.hasKey() || VaultCipher::isEncrypted(text)) co_return text;
    std::optional<QString> projectId;
    // The row is read only to learn the project, which isInLockedProject() needs just when the id
    // is not remembered yet.
    if (!lockedNotes_.contains(id)) {
        const auto row = co_await db_.getNoteById(id);
        if (row) projectId = row->projectId;
    }
    const bool locked = co_await isInLockedProject(id, projectId);
    if (!locked) co_return text;
    co_return vault_.encryptText(text).value_or(text);
}

QCoro::Task<void> NotesRepository::update(QString id, NoteFieldsUpdate fields) {
    co_await db_.updateNoteFields(id, fields);
}

QCoro::Task<VoiceNote> NotesRepository::sealIfNeeded(VoiceNote note) {
    // A note saved straight into a locked project is encrypted like any later edit.
    bool seal = vault_.hasKey() && note.projectId;
    if (seal) seal = co_await isInLockedProject(note.id, note.projectId);
    if (seal) {
        // Each field is judged on its own: with a marked title and a clear transcript, only the
        // transcript is encrypted. The changes are made to this coroutine's own copy of the note.
        for (std::optional<QString>* field : {&note.title, &note.transcript, &note.summary})
            if (*field && !field->value().isEmpty() && !VaultCipher::isEncrypted(*field))
                *field = vault_.encryptText(*field).value_or(field->value());
    }
    co_return note;
}

QCoro::Task<NotesCompanion> NotesRepository::rowToSave(VoiceNote note) {
    const VoiceNote sealed = co_await sealIfNeeded(std::move(note));
    co_return sealed.toDbCompanion();
}

QCoro::Task<void> NotesRepository::saveRow(VoiceNote note) {
    const NotesCompanion row = co_await rowToSave(std::move(note));
    co_await db_.insertNote(row);
}

QCoro::Task<std::pair<int, int>> NotesRepository::saveMergedNote(VoiceNote merged, QList<VoiceNote> sources) {
    // Sealing may need a lookup in the store, so it is finished before the merge transaction is
    // asked for.
    const VoiceNote sealed = co_await sealIfNeeded(std::move(merged));
    QStringList ids;
    for (const VoiceNote& source : sources) ids << source.id;
    const auto moved = co_await db_.mergeNotes(sealed.toDbCompanion(), ids);
    // Files cannot take part in the transaction: they go once the store no longer needs them.
    for (const VoiceNote& source : sources) {
        deleteRecording(source.audioPath);
        // The sources' ids are no longer in use after the merge, so their remembered answers go as
        // well.
        lockedNotes_.remove(source.id);
    }
    co_return moved;
}

QCoro::Task<void> NotesRepository::saveNote(VoiceNote note) { co_await saveRow(std::move(note)); }

// The member pointer picks the text column, so title, transcript and summary share one path
// through encryption. What `fields` already holds goes out in the same write: a new transcript
// never appears without its transcribed mark.
QCoro::Task<void> NotesRepository::updateText(QString id, std::optional<QString> NoteFieldsUpdate::*field, QString text,
                                              NoteFieldsUpdate fields) {
    fields.*field = co_await encryptIfNeeded(id, text);
    co_await update(id, fields);
}

QCoro::Task<void> NotesRepository::updateFlag(QString id, std::optional<bool> NoteFieldsUpdate::*field, bool value) {
    NoteFieldsUpdate fields;
    fields.*field = value;
    co_await update(id, fields);
}

QCoro::Task<void> NotesRepository::updateTitle(QString id, QString title) {
    co_await updateText(id, &NoteFieldsUpdate::title, title);
}

QCoro::Task<void> NotesRepository::updateTranscript(QString id, QString transcript, std::optional<QString> provider,
                                                    std::optional<QString> language) {
    NoteFieldsUpdate f;
    f.isTranscribed = true;
    f.transcriptionProvider = provider;
    f.transcriptionLanguage = language;
    co_await updateText(id, &NoteFieldsUpdate::transcriptRaw, transcript, f);
}

QCoro::Task<void> NotesRepository::updateSummary(QString id, QString summary) {
    co_await updateText(id, &NoteFieldsUpdate::summaryShort, summary);
}

// None of these values is one of the note's sealed texts, so they go straight to update() without
// encryption.
QCoro::Task<void> NotesRepository::updateSummaryStatus(QString id, QString status, std::optional<QDateTime> attemptAt,
                                                       std::optional<QString> hash) {
    NoteFieldsUpdate f;
    f.summaryStatus = status;
    f.lastSummaryAttemptAt = attemptAt;
    f.transcriptHash = hash;
    co_await update(id, f);
}

QCoro::Task<void> NotesRepository::updateAudioPath(QString id, QString path) {
    NoteFieldsUpdate f;
    f.audioPath = path;
    co_await update(id, f);
}

QCoro::Task<void> NotesRepository::moveToProject(QString id, std::optional<QString> projectId) {
    NoteFieldsUpdate f;
    f.projectId = projectId;
    // An empty projectId alone would not tell "leave the project as it is" from "take the note out
    // of its project". The flag says the second.
    f.clearProjectId = !projectId.has_value();
    // The texts take the state of the project they now lie in with the same write, so no
    // copy of the store (a backup, a sync push) ever holds a locked note in clear. With
    // the vault closed nothing can be sealed now; its next unlock does it.
    bool locked = false;
    if (vault_.hasKey()) {
        // Must come before the question below, which would otherwise answer from memory for the
        // project the note is leaving.
        lockedNotes_.remove(id);
        locked = co_await isInLockedProject(id, projectId);
        // The stored row supplies the current texts, which are put into the form the target
        // project calls for and added to the same update. If the row is gone, only the project
        // change remains in it.
        const std::optional<Note> row = co_await db_.getNoteById(id);
        if (row) LockedTexts::setStoredTexts(vault_, *row, locked, f);
    }
    co_await update(id, f);
    // The note may have entered or left a locked project.
    lockedNotes_.remove(id);
    if (vault_.hasKey()) lockedNotes_.insert(id, locked);
}

QCoro::Task<void> NotesRepository::setKeepAudioForever(QString id, bool keep) {
    co_await updateFlag(id, &NoteFieldsUpdate::keepAudioForever, keep);
}

QCoro::Task<void> NotesRepository::updateArchived(QString id, bool archived) {
    co_await updateFlag(id, &NoteFieldsUpdate::isArchived, archived);
}

QCoro::Task<void> NotesRepository::togglePin(QString id, bool pinned) {
    co_await updateFlag(id, &NoteFieldsUpdate::isPinned, pinned);
}

QCoro::Task<void> NotesRepository::moveToTrash(QString id) {
    co_await db_.moveNoteToTrash(id);
    // Forgetting the answer makes the next text edit look the project up again from the row.
    lockedNotes_.remove(id);
}

QCoro::Task<void> NotesRepository::restoreFromTrash(QString id) {
    co_await db_.restoreNoteFromTrash(id);
    lockedNotes_.remove(id);
}

bool NotesRepository::isInsideRecordings(const QString& path) const { return recordings_.contains(path); }

// Does not report back: a file outside the folders or a failed removal is only logged, and the
// caller's work on the row goes on. An absent path is ignored.
void NotesRepository::deleteRecording(const std::optional<QString>& path) const {
    if (!path) return;
    switch (recordings_.remove(*path)) {
    case RecordingsGuard::Removal::outside:
        qDebug().noquote() << QStringLiteral("[NotesRepo] Audio outside the recordings folders was left alone: ") + *path;
        break;
    case RecordingsGuard::Removal::failed:
        qDebug().noquote() << QStringLiteral("[NotesRepo] Chyba pri mazaní audio súboru: ") + *path;
        break;
    default:
        break;
    }
}

QCoro::Task<int> NotesRepository::deleteNote(QString id) {
    // The row is read first because it alone names the recording. The file goes before the row, so
    // if the work stops in between, the note is still there and can be deleted again; the other
    // order could leave a file that no note points to.
    const auto note = co_await db_.getNoteById(id);
    if (note) deleteRecording(note->audioPath);
    lockedNotes_.remove(id);
    co_return co_await db_.deleteNote(id);
}

QCoro::Task<void> NotesRepository::permanentlyDelete(QString id) { co_await deleteNote(id); }

QCoro::Task<void> NotesRepository::deleteAudioOnly(QString id) {
    const auto note = co_await db_.getNoteById(id);
    // An unknown id, no path and an empty path all end here without a write.
    if (!note || !note->audioPath || note->audioPath->isEmpty()) co_return;
    deleteRecording(note->audioPath);
    NoteFieldsUpdate f;
    // Removing the path needs its own flag, as an audioPath left unset in the update does not ask
    // for that.
    f.clearAudioPath = true;
    co_await update(id, f);
}

// The same text serves as transcript and summary, so the note can be read in either place.
QCoro::Task<VoiceNote> NotesRepository::createSynthesisNote(QString projectId, QString projectName, QString text,
                                                            L10n texts) {
    VoiceNote note;
    note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    note.title = texts.synthesisNoteTitle(projectName);
    note.transcript = text;
    note.summary = text;
    note.createdAt = db_.now();
    note.isTranscribed = true;
    note.syncStatus = QStringLiteral("synced");
    note.transcriptionProvider = QStringLiteral("synthesis");
    note.projectId = projectId;
    // saveRow() gets a copy and seals that one, so the note returned below keeps its plain texts
    // even when the project is locked.
    co_await saveRow(note);
    co_return note;
}

// Rebuilds the memory from the given projects. Clearing drops the negative answers too: for one
// project holding notes a and b, just those two remain, both true, and any other note is looked up
// at its next edit. An edit that comes in between the reads finds a miss at worst and asks the
// store.
QCoro::Task<void> NotesRepository::refreshLockedNoteCache(QSet<QString> projectIds) {
    lockedNotes_.clear();
    for (const auto& projectId : projectIds) {
        const auto rows = co_await db_.getNotesByProject(projectId);
        for (const auto& row : rows) lockedNotes_.insert(row.id, true);
    }
}

}  // namespace quillora
