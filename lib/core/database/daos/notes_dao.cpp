/*
 * Reads and writes the notes table; the list, count and search queries are built from a few shared
 * condition strings. The methods keep no state between calls: the connection and the current time
 * come from the caller. Condition text and bound values grow side by side, and the order of the
 * question marks must match the order of the values. Permanent deletions all end in
 * deleteNotesNow, which also records tombstones, while trashing only updates the row. The three
 * public searches differ just in the scope they hand to search.
 */
#include "core/database/daos/notes_dao.h"

#include <QDebug>
#include <QRegularExpression>
#include <algorithm>

#include "core/database/daos/id_chunks.h"
#include "core/database/daos/projects_tags_dao.h"
#include "core/database/daos/system_seed_dao.h"
#include "core/database/daos/tombstones_dao.h"
#include "core/database/database_exception.h"
#include "core/database/database_schema.h"
#include "core/database/pseudo_view_ids.h"

namespace quillora {

namespace {

// Both conditions are needed: trashing leaves is_archived as it was, so a trashed note can still
// have the flag at 0.
const QString kActive = QStringLiteral("is_archived = 0 AND trashed_at IS NULL");
// The same rows for queries that also name a project: the unary plus keeps the planner on
// the project index, where it would otherwise walk every unarchived note for the flag.
const QString kActiveInProject = QStringLiteral("+is_archived = 0 AND +trashed_at IS NULL");
const QString kPinnedThenNewest = QStringLiteral(" ORDER BY is_pinned DESC, recorded_at DESC");
const QString kNewest = QStringLiteral(" ORDER BY recorded_at DESC");

// The condition and the order are pasted into the statement as they stand, so they may hold only
// fixed SQL with question marks; values go through args. An empty order leaves the rows in
// whatever order SQLite yields them.
QList<Note> notesWhere(const SqlConnection& db, const QString& where, const QList<SqlValue>& args = {},
                       const QString& order = kNewest) {
    return db.select(DatabaseSchema::notes(), QStringLiteral("SELECT * FROM notes WHERE ") + where + order, args);
}

int count(const SqlConnection& db, const QString& where, const QList<SqlValue>& args = {}) {
    return int(fromSql<qint64>(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE ") + where, args).value_or(SqlValue(qint64(0)))));
}

// In SQL nothing equals NULL, so a missing project needs IS NULL and binds no value. With an id
// the value is appended to args, so the returned text must follow every question mark whose value
// is already there.
QString projectCondition(const std::optional<QString>& projectId, QList<SqlValue>& args) {
    if (!projectId) return QStringLiteral("project_id IS NULL");
    args << *projectId;
    return QStringLiteral("project_id = ?");
}

// Turns the query into a pattern that finds it literally anywhere in a text. The case folding
// pairs with quillora_fold on the columns in search.
QString likePattern(const QString& query) {
    QString escaped = query.toCaseFolded();
    // The backslash must be doubled first; done later, this would also double the backslashes that
    // the next two steps add. For example 50%_a becomes %50\%\_a% in the end.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString optionalText(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

// The one statement of which notes a closed vault hides: each half on its own index.
const QString kLockedNoteIds = QStringLiteral(
    "SELECT id FROM notes WHERE project_id IN (SELECT id FROM projects WHERE is_locked = 1) "
    "UNION SELECT id FROM notes WHERE trashed_at IS NOT NULL "
    "AND previous_project_id IN (SELECT id FROM projects WHERE is_locked = 1)");

// The brackets keep an OR inside the scope from bypassing the lock condition. The added text has
// no question marks, so the scope's values still fit.
QString withoutLockedNotes(const QString& scope, bool withoutLocked) {
    if (!withoutLocked) return scope;
    return QStringLiteral("(") + scope + QStringLiteral(") AND notes.id NOT IN (") + kLockedNoteIds + QLatin1Char(')');
}

}  // namespace

QList<Note> NotesDao::getActiveNotes(const SqlConnection& db) {
    const auto notes = notesWhere(db, kActive, {}, kPinnedThenNewest);
    qDebug().noquote() << QStringLiteral("[DB] getActiveNotes: returned %1 notes").arg(notes.size());
    return notes;
}

// Gives the pinned notes whole, ignoring cursor and limit, and the others in slices. A caller can
// ask once with pinned set and then page by page, handing back the time and id of the last row it
// got.
QList<Note> NotesDao::getActiveNotesPage(const SqlConnection& db, const ActiveNotesPage& page) {
    // The unary plus keeps the planner off the flag and project indexes, so that it walks
    // the recording-time index and stops after `limit` rows instead of sorting them all.
    QString where = QStringLiteral("+is_archived = 0 AND +trashed_at IS NULL");
    QList<SqlValue> args;
    // NULL NOT IN (...) is NULL rather than true, so without the IS NULL branch the notes outside
    // projects would vanish as soon as one project is excluded.
    if (!page.excludedProjectIds.isEmpty()) {
        QStringList marks;
        for (const QString& id : page.excludedProjectIds) {
            marks << QStringLiteral("?");
            args << id;
        }
        where += QStringLiteral(" AND (project_id IS NULL OR +project_id NOT IN (") + marks.join(',') + QStringLiteral("))");
    }
    if (page.excludeLockedProjects)
        where += QStringLiteral(" AND (project_id IS NULL OR +project_id NOT IN (SELECT id FROM projects WHERE is_locked = 1))");
    if (page.pinned)
        return notesWhere(db, where + QStringLiteral(" AND is_pinned = 1"), args, QStringLiteral(" ORDER BY recorded_at DESC, id DESC"));
    where += QStringLiteral(" AND +is_pinned = 0");
    // The cursor repeats the sort order as a condition, with the id deciding between equal times.
    // After the row (10:00, m) a row (10:00, k) still follows, while (10:00, p) counts as already
    // shown. Unlike an offset, this does not shift when newer notes arrive between two pages.
    if (page.afterRecordedAt) {
        where += QStringLiteral(" AND (recorded_at < ? OR (recorded_at = ? AND id < ?))");
        args << toSql(*page.afterRecordedAt) << toSql(*page.afterRecordedAt) << page.afterId;
    }
    args << qint64(page.limit);
    return notesWhere(db, where, args, QStringLiteral(" ORDER BY recorded_at DESC, id DESC LIMIT ?"));
}

QList<Note> NotesDao::getNotesByProject(const SqlConnection& db, const std::optional<QString>& projectId) {
    QList<SqlValue> args;
    const QString where = kActiveInProject + QStringLiteral(" AND ") + projectCondition(projectId, args);
    return notesWhere(db, where, args, kPinnedThenNewest);
}

// Archived notes are included here; only the trash is left out.
QList<Note> NotesDao::getAllNotes(const SqlConnection& db) { return notesWhere(db, QStringLiteral("trashed_at IS NULL")); }

QList<Note> NotesDao::getArchivedNotes(const SqlConnection& db) {
    return notesWhere(db, QStringLiteral("is_archived = 1 AND trashed_at IS NULL"));
}

QList<Note> NotesDao::getTrashedNotes(const SqlConnection& db) {
    return notesWhere(db, QStringLiteral("trashed_at IS NOT NULL"), {}, QStringLiteral(" ORDER BY trashed_at DESC"));
}

QList<Note> NotesDao::getAllNotesGlobal(const SqlConnection& db) { return notesWhere(db, QStringLiteral("1")); }

// Compares the recording time, and strictly: a note recorded exactly at the given time is left
// out, while archived notes are included.
QList<Note> NotesDao::getNotesCreatedAfter(const SqlConnection& db, const QDateTime& time) {
    return notesWhere(db, QStringLiteral("recorded_at > ? AND trashed_at IS NULL"), {toSql(time)});
}

// A trashed note sits in the Trash project, so its old project finds it only through
// previous_project_id. The empty order replaces the default sort by time.
QList<Note> NotesDao::getAllNotesByProjectUnfiltered(const SqlConnection& db, const QString& projectId) {
    return notesWhere(db, QStringLiteral("project_id = ? OR previous_project_id = ?"), {projectId, projectId},
                      QString());
}

std::optional<Note> NotesDao::getNoteById(const SqlConnection& db, const QString& id) {
    return db.selectOne(DatabaseSchema::notes(), QStringLiteral("SELECT * FROM notes WHERE id = ?"), {id});
}

QList<Project> NotesDao::getLockedProjects(const SqlConnection& db) {
    return db.select(DatabaseSchema::projects(), QStringLiteral("SELECT * FROM projects WHERE is_locked = 1"));
}

QSet<QString> NotesDao::getLockedNoteIds(const SqlConnection& db) {
    QSet<QString> ids;
    db.query(kLockedNoteIds, {}, [&ids](const Statement& st) { ids.insert(fromSql<QString>(st.column(0))); });
    return ids;
}

int NotesDao::countNotesByProject(const SqlConnection& db, const std::optional<QString>& projectId) {
    QList<SqlValue> args;
    // The id is appended to args while the condition is built; count takes args by reference and
    // so sees it, whatever order the arguments are evaluated in.
    return count(db, kActiveInProject + QStringLiteral(" AND ") + projectCondition(projectId, args), args);
}

// Projects without active notes have no entry, so a lookup must treat a missing key as 0. Notes
// outside projects are not counted.
QHash<QString, int> NotesDao::countNotesPerProject(const SqlConnection& db) {
    QHash<QString, int> counts;
    Statement st = db.prepare(QStringLiteral("SELECT project_id, COUNT(*) FROM notes WHERE project_id IS NOT NULL AND ") +
                              kActiveInProject + QStringLiteral(" GROUP BY project_id"));
    while (st.step()) counts.insert(fromSql<QString>(st.column(0)), int(fromSql<qint64>(st.column(1))));
    return counts;
}

int NotesDao::countTrashedNotes(const SqlConnection& db) { return count(db, QStringLiteral("trashed_at IS NOT NULL")); }

NotesDao::ListedCounts NotesDao::countListedNotes(const SqlConnection& db, bool withoutLocked) {
    const QString allNotes = kActive + QStringLiteral(" AND (project_id IS NULL OR project_id NOT IN (?, ?))");
    ListedCounts counts;
    // The two question marks take the ids of the two system projects; the lock filter adds none,
    // so the same values serve with and without it.
    counts.allNotes = count(db, withoutLockedNotes(allNotes, withoutLocked), {SystemProjectIds::scratchpad, SystemProjectIds::calls});
    counts.archived = count(db, withoutLockedNotes(QStringLiteral("is_archived = 1 AND trashed_at IS NULL"), withoutLocked));
    counts.trashed = count(db, withoutLockedNotes(QStringLiteral("trashed_at IS NOT NULL"), withoutLocked));
    return counts;
}

int NotesDao::countArchivedNotes(const SqlConnection& db) {
    return count(db, QStringLiteral("is_archived = 1 AND trashed_at IS NULL"));
}

void NotesDao::insertNote(const SqlConnection& db, const NotesCompanion& note) {
    db.insert(DatabaseSchema::notes(), note);
}

// Copies just the given fields into the companion, so that the other columns stay as they are. The
// update time is set in any case, so even an empty update touches the row.
int NotesDao::updateNoteFields(const SqlConnection& db, const QString& id, const NoteFieldsUpdate& f,
                               const QDateTime& now) {
    NotesCompanion c;
    if (f.title) c.title = *f.title;
    if (f.transcriptRaw) {
        c.transcriptRaw = *f.transcriptRaw;
        c.transcriptClean = f.transcriptClean;
    } else if (f.transcriptClean) {
        c.transcriptClean = *f.transcriptClean;
    }
    if (f.summaryShort) c.summaryShort = *f.summaryShort;
    // The clear flag is looked at first and wins over a path given along with it. An empty
    // optional writes NULL, unlike a field that is not assigned at all.
    if (f.clearAudioPath)
        c.audioPath = std::optional<QString>();
    else if (f.audioPath)
        c.audioPath = *f.audioPath;
    if (f.isTranscribed) c.isTranscribed = *f.isTranscribed;
    if (f.isPinned) c.isPinned = *f.isPinned;
    if (f.isArchived) c.isArchived = *f.isArchived;
    if (f.keepAudioForever) c.keepAudioForever = *f.keepAudioForever;
    if (f.transcriptionProvider) c.transcriptionProvider = *f.transcriptionProvider;
    if (f.transcriptionLanguage) c.transcriptionLanguage = *f.transcriptionLanguage;
    if (f.clearProjectId)
        c.projectId = std::optional<QString>();
    else if (f.projectId)
        c.projectId = *f.projectId;
    if (f.summaryStatus) c.summaryStatus = *f.summaryStatus;
    if (f.lastSummaryAttemptAt) c.lastSummaryAttemptAt = *f.lastSummaryAttemptAt;
    if (f.transcriptHash) c.transcriptHash = *f.transcriptHash;
    c.updatedAt = now;
    return db.update(DatabaseSchema::notes(), c, QStringLiteral("id = ?"), {id});
}

// Keeps the row with its tags and tasks; only the project, the trash time, the remembered project
// and the update time change. A note from project A gets the Trash with A remembered; one outside
// projects remembers nothing and later returns to the inbox.
void NotesDao::moveNoteToTrash(const SqlConnection& db, const QString& id, const QDateTime& now) {
    const auto note = getNoteById(db, id);
    NotesCompanion c;
    c.projectId = SystemProjectIds::trash;
    c.trashedAt = now;
    // A note already in the trash keeps the project it came from, not the Trash itself.
    if (note && note->trashedAt)
        c.previousProjectId = note->previousProjectId;
    else
        c.previousProjectId = note ? note->projectId : std::nullopt;
    c.updatedAt = now;
    db.update(DatabaseSchema::notes(), c, QStringLiteral("id = ?"), {id});
}

// Reverses moveNoteToTrash. The archive flag is not written, so a note that was archived before
// goes back to the archive.
void NotesDao::restoreNoteFromTrash(const SqlConnection& db, const QString& id, const QDateTime& now) {
    const auto note = getNoteById(db, id);
    if (!note) {
        qDebug().noquote() << QStringLiteral("[DB] restoreNoteFromTrash: CHYBA - poznámka %1 neexistuje (možno bola "
                                             "vymazaná trash cleanup servisom)")
                                  .arg(id);
        return;
    }
    qDebug().noquote() << QStringLiteral("[DB] restoreNoteFromTrash: noteId=%1, previousProjectId=%2")
                              .arg(id, optionalText(note->previousProjectId));
    qDebug().noquote() << QStringLiteral("[DB] Note before restore: trashedAt=%1, projectId=%2, isArchived=%3")
                              .arg(note->trashedAt ? note->trashedAt->toString(Qt::ISODate) : QStringLiteral("null"),
                                   optionalText(note->projectId), note->isArchived ? "true" : "false");
    // A project deleted meanwhile cannot take the note back: it goes to the inbox.
    std::optional<QString> target = note->previousProjectId;
    if (target && !db.scalar(QStringLiteral("SELECT 1 FROM projects WHERE id = ?"), {*target})) target.reset();
    NotesCompanion c;
    c.projectId = target;
    c.trashedAt = std::optional<QDateTime>();
    c.previousProjectId = std::optional<QString>();
    c.updatedAt = now;
    db.update(DatabaseSchema::notes(), c, QStringLiteral("id = ?"), {id});
    if (const auto after = getNoteById(db, id))
        qDebug().noquote() << QStringLiteral("[DB] Note after restore: trashedAt=%1, projectId=%2, isArchived=%3")
                                  .arg(after->trashedAt ? after->trashedAt->toString(Qt::ISODate) : QStringLiteral("null"),
                                       optionalText(after->projectId), after->isArchived ? "true" : "false");
}

int NotesDao::deleteNote(const SqlConnection& db, const QString& id, const QDateTime& now) {
    return deleteNotes(db, {id}, now);
}

int NotesDao::deleteNotes(const SqlConnection& db, const QStringList& ids, const QDateTime& now) {
    int deleted = 0;
    db.transaction([&] { deleted = deleteNotesNow(db, ids, now); });
    return deleted;
}

// Opens no transaction of its own, so the caller must hold one: deleteNotes opens it, and
// mergeNotes calls this within its larger one. Links and tasks go first, while the notes they name
// still exist.
int NotesDao::deleteNotesNow(const SqlConnection& db, const QStringList& ids, const QDateTime& now) {
    for (const char* sql : {"DELETE FROM note_tags WHERE note_id IN (%1)", "DELETE FROM tasks WHERE note_id IN (%1)"})
        IdChunks::forEach(ids, [&](const QString& marks, const QList<SqlValue>& values) {
            return db.execute(QString::fromLatin1(sql).arg(marks), values);
        });
    // Only the note rows make up the answer; the sums for links and tasks are dropped.
    const int deleted = IdChunks::forEach(ids, [&](const QString& marks, const QList<SqlValue>& values) {
        return db.execute(QStringLiteral("DELETE FROM notes WHERE id IN (%1)").arg(marks), values);
    });
    TombstonesDao::recordTombstones(db, QStringLiteral("note"), ids, now);
    return deleted;
}

std::pair<int, int> NotesDao::mergeNotes(const SqlConnection& db, const NotesCompanion& merged,
                                         const QStringList& sourceIds, const QDateTime& now) {
    const QString target = merged.id.value();
    int tags = 0;
    int tasks = 0;
    db.transaction([&] {
        insertNote(db, merged);
        for (const QString& source : sourceIds) {
            // The tag ids are gathered before any link is written, so that note_tags is not
            // changed while a query is still walking it.
            QStringList tagIds;
            db.query(QStringLiteral("SELECT tag_id FROM note_tags WHERE note_id = ? ORDER BY created_at, tag_id"), {source},
                     [&](const Statement& st) { tagIds << fromSql<QString>(st.column(0)); });
            for (const QString& tagId : tagIds) {
                // addTagToNote would skip an existing link too, but without saying so, and the
                // count needs to know. Sources tagged a, b and b, c give 3 links, not 4.
                if (db.scalar(QStringLiteral("SELECT 1 FROM note_tags WHERE note_id = ? AND tag_id = ?"), {target, tagId}))
                    continue;
                ProjectsTagsDao::addTagToNote(db, target, tagId);
                ++tags;
            }
            // Every task, not only the first: a task left behind would go with its note.
            tasks += db.execute(QStringLiteral("UPDATE tasks SET note_id = ?, updated_at = ? WHERE note_id = ?"),
                                {target, toSql(now), source});
        }
        // Must come last: deleteNotesNow removes the tasks that still name a source, so they have
        // to be moved by then.
        deleteNotesNow(db, sourceIds, now);
    });
    return {tags, tasks};
}

int NotesDao::emptyTrash(const SqlConnection& db, const QDateTime& now) {
    const auto trashed = getTrashedNotes(db);
    if (trashed.isEmpty()) return 0;
    QStringList ids;
    for (const auto& n : trashed) ids << n.id;
    deleteNotes(db, ids, now);
    return int(trashed.size());
}

// Inside quotes the full-text index reads words such as AND as plain text. Quotes in the query are
// doubled to stay inside their term, and stars and round brackets are dropped. The query say "hi"
// (now) becomes "say"* OR """hi"""* OR "now"*.
QString NotesDao::escapeFtsQuery(const QString& query) {
    QString text = query;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    text.remove(QLatin1Char('*')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList pieces = text.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return QStringLiteral("\"\"");
    QStringList terms;
    for (const auto& p : pieces) terms << QLatin1Char('"') + p + QStringLiteral("\"*");
    return terms.join(QStringLiteral(" OR "));
}

// Walks whole code points, so a letter that takes two UTF-16 units stays in one piece. Marks
// belong to the word, which keeps a base letter and its combining accent together. The query
// e-mail 2 gives e, mail and 2.
QStringList NotesDao::fullTextWords(const QString& query) {
    QStringList words;
    QString word;
    for (const char32_t c : query.toUcs4()) {
        const auto category = QChar::category(c);
        const bool inWord = QChar::isLetterOrNumber(c) || QChar::isMark(c) || category == QChar::Other_PrivateUse;
        if (inWord) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty()) words << word;
    return words;
}

std::optional<QString> NotesDao::fullTextMatch(const QString& query) {
    if (fullTextWords(query).isEmpty()) return std::nullopt;
    return escapeFtsQuery(query);
}

QList<Note> NotesDao::search(const SqlConnection& db, const QString& query, const QString& scope,
                             const QList<SqlValue>& scopeArgs) {
    // Fewer than two characters, with the white space around them not counted, give an empty
    // result without touching the database.
    if (query.trimmed().size() < 2) return {};
    // The index answers every query that has a word; LIKE is left for queries made only
    // of punctuation (which the index does not hold) and for a failing index.
    if (const std::optional<QString> match = fullTextMatch(query)) {
        try {
            // Ranked among all notes first, which costs no more than the bare index query,
            // then kept to the scope. When the scope hides so many of the best matches that
            // fewer than the limit remain, the ranking widens until it covers every match,
            // so hidden notes cannot crowd out visible ones.
            const QString ranking = QStringLiteral(
                                        "SELECT notes.* FROM (SELECT rowid AS r, bm25(notes_fts) AS score FROM notes_fts "
                                        "WHERE notes_fts MATCH ? ORDER BY score LIMIT ?) AS top "
                                        "JOIN notes ON notes.rowid = top.r WHERE (%1) ORDER BY top.score LIMIT %2")
                                        .arg(scope)
                                        .arg(searchLimit);
            QList<Note> ranked;
            // The window runs 400, 1600, 6400 and so on. Say 1000 notes match and the scope leaves
            // 150 of the best 400: the window was full, so a second round with 1600 follows, sees
            // 1000 candidates and stops.
            for (qint64 window = 2 * searchLimit;; window *= 4) {
                QList<SqlValue> args{*match, window};
                // The scope's question marks stand after those for the match and the window, so
                // its values follow them; in the LIKE query below the scope comes first.
                args << scopeArgs;
                ranked = db.select(DatabaseSchema::notes(), ranking, args);
                if (ranked.size() >= searchLimit) break;
                // Counts up to the window, not beyond. A count equal to the window means that more
                // matches may follow; a smaller one means that the ranking has seen them all.
                const auto candidates = db.scalar(
                    QStringLiteral("SELECT count(*) FROM (SELECT rowid FROM notes_fts WHERE notes_fts MATCH ? LIMIT ?)"),
                    {*match, window});
                if (!candidates || fromSql<qint64>(*candidates) < window) break;
            }
            // The score has decided which notes are kept; from here on the newest come first. The
            // stable sort leaves notes with equal times in score order.
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const Note& a, const Note& b) { return a.recordedAt > b.recordedAt; });
            return ranked;
        } catch (const DatabaseException& e) {
            qDebug().noquote() << QStringLiteral("[DB] Full-text search failed, using LIKE: ") + e.message();
        }
    }
    // Unlike the ranked query, this one has no limit and returns every match, newest first.
    const QString pattern = likePattern(query);
    QList<SqlValue> args = scopeArgs;
    args << pattern << pattern << pattern;
    return notesWhere(db,
                      QStringLiteral("(%1) AND (quillora_fold(title) LIKE ? ESCAPE '\\' OR quillora_fold(transcript_raw) "
                                     "LIKE ? ESCAPE '\\' OR quillora_fold(summary_short) LIKE ? ESCAPE '\\')")
                          .arg(scope),
                      args);
}

QList<Note> NotesDao::searchNotes(const SqlConnection& db, const QString& query, bool withoutLocked) {
    return search(db, query, withoutLockedNotes(kActive, withoutLocked), {});
}

// No context searches all active notes, the inbox those outside projects, and any other id that
// one project. For project p1 the scope ends in project_id = ? and args holds p1.
QList<Note> NotesDao::searchNotesInContext(const SqlConnection& db, const QString& query,
                                           const std::optional<QString>& context, bool withoutLocked) {
    QList<SqlValue> args;
    QString scope = kActive;
    if (context == PseudoViewIds::inbox)
        scope += QStringLiteral(" AND project_id IS NULL");
    else if (context)
        scope = kActiveInProject + QStringLiteral(" AND ") + projectCondition(context, args);
    return search(db, query, withoutLockedNotes(scope, withoutLocked), args);
}

// The scope 1 lets archived and trashed notes in as well.
QList<Note> NotesDao::searchNotesGlobal(const SqlConnection& db, const QString& query, bool withoutLocked) {
    return search(db, query, withoutLockedNotes(QStringLiteral("1"), withoutLocked), {});
}

}  // namespace quillora
