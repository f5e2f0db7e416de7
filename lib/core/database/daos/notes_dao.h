#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <optional>

#include "core/database/daos/active_notes_page.h"
#include "core/database/daos/note_fields_update.h"
#include "core/database/sql_connection.h"
#include "core/database/tables/notes_table.h"
#include "core/database/tables/projects_table.h"

namespace quillora {

// Notes: lists, counts, full-text search, partial updates, the trash and deletions with
// their tombstones. A note is active when neither archived nor trashed; a trashed note
// lies in the Trash project and remembers its previous project.
class NotesDao {
public:
    static constexpr int searchLimit = 200;

    static QList<Note> getActiveNotes(const SqlConnection& db);
    // A slice of the active notes in the order of getActiveNotes (ties on the recording
    // time by id, descending).
    static QList<Note> getActiveNotesPage(const SqlConnection& db, const ActiveNotesPage& page);
    static QList<Note> getNotesByProject(const SqlConnection& db, const std::optional<QString>& projectId);
    static QList<Note> getAllNotes(const SqlConnection& db);
    static QList<Note> getArchivedNotes(const SqlConnection& db);
    static QList<Note> getTrashedNotes(const SqlConnection& db);
    static QList<Note> getAllNotesGlobal(const SqlConnection& db);
    static QList<Note> getNotesCreatedAfter(const SqlConnection& db, const QDateTime& time);
    static QList<Note> getAllNotesByProjectUnfiltered(const SqlConnection& db, const QString& projectId);
    static std::optional<Note> getNoteById(const SqlConnection& db, const QString& id);
    static QList<Project> getLockedProjects(const SqlConnection& db);
    // The notes of locked projects, those trashed from one included: while the vault is
    // closed they are shown nowhere, whatever form their texts are stored in.
    static QSet<QString> getLockedNoteIds(const SqlConnection& db);

    static int countNotesByProject(const SqlConnection& db, const std::optional<QString>& projectId);
    // The active notes of every project that has any, keyed by project id, in one pass.
    static QHash<QString, int> countNotesPerProject(const SqlConnection& db);
    static int countTrashedNotes(const SqlConnection& db);
    static int countArchivedNotes(const SqlConnection& db);
    // How many notes the all-notes list (active, outside the Scratchpad and Calls), the
    // archive and the trash hold; `withoutLocked` leaves out what a closed vault hides.
    struct ListedCounts {
        int allNotes = 0;
        int archived = 0;
        int trashed = 0;
    };
    static ListedCounts countListedNotes(const SqlConnection& db, bool withoutLocked);

    static void insertNote(const SqlConnection& db, const NotesCompanion& note);
    // Writes the given fields and updated_at. A new raw transcript without a cleaned
    // one clears the cleaned transcript, which readers would otherwise show instead.
    static int updateNoteFields(const SqlConnection& db, const QString& id, const NoteFieldsUpdate& fields,
                                const QDateTime& now);
    static void moveNoteToTrash(const SqlConnection& db, const QString& id, const QDateTime& now);
    static void restoreNoteFromTrash(const SqlConnection& db, const QString& id, const QDateTime& now);
    static int deleteNote(const SqlConnection& db, const QString& id, const QDateTime& now);
    // Deletes notes with their tag links and tasks in one transaction; one tombstone each.
    static int deleteNotes(const SqlConnection& db, const QStringList& ids, const QDateTime& now);
    // In one transaction: inserts `merged`, links it to every tag of the sources (each
    // once), moves every task of the sources to it and deletes the sources. Answers the
    // number of tags linked and of tasks moved; on a failure nothing of it remains.
    static std::pair<int, int> mergeNotes(const SqlConnection& db, const NotesCompanion& merged,
                                          const QStringList& sourceIds, const QDateTime& now);
    static int emptyTrash(const SqlConnection& db, const QDateTime& now);

    // `withoutLocked` leaves out the notes of getLockedNoteIds before the ranking is cut.
    static QList<Note> searchNotes(const SqlConnection& db, const QString& query, bool withoutLocked = false);
    static QList<Note> searchNotesInContext(const SqlConnection& db, const QString& query,
                                            const std::optional<QString>& context, bool withoutLocked = false);
    static QList<Note> searchNotesGlobal(const SqlConnection& db, const QString& query, bool withoutLocked = false);

    // The MATCH expression: each piece between runs of white space a quoted prefix term,
    // joined by OR.
    static QString escapeFtsQuery(const QString& query);
    // The words of the query as the full-text tokenizer cuts them: runs of letters,
    // digits and marks; everything else separates them.
    static QStringList fullTextWords(const QString& query);
    // What the search asks the index: the query's pieces as `escapeFtsQuery` quotes them,
    // so that a word with punctuation inside ("don't", "e-mail") is searched as the phrase
    // the index holds; none for a query without any word, which is matched literally.
    static std::optional<QString> fullTextMatch(const QString& query);

private:
    static int deleteNotesNow(const SqlConnection& db, const QStringList& ids, const QDateTime& now);
    static QList<Note> search(const SqlConnection& db, const QString& query, const QString& scope,
                              const QList<SqlValue>& scopeArgs);
};

}  // namespace quillora
