/*
 * Reads and writes projects, tags and the note_tags links between notes and tags. A tag's
 * usage_count is a stored tally of its links, so the methods that add, remove or replace links
 * also adjust it, and recalculateAllTagUsageCounts rebuilds it from the links. Removing a link
 * records a tombstone, and adding the link again takes the tombstone away. Updates fill a
 * companion with just the columns to change, and the rest of the row stays as it is.
 */
#include "core/database/daos/projects_tags_dao.h"

#include "core/database/daos/id_chunks.h"
#include "core/database/daos/sync_dao.h"
#include "core/database/daos/tombstones_dao.h"
#include "core/database/database_schema.h"

namespace quillora {

namespace {
const QString kByIdWhere = QStringLiteral("id = ?");

void setTagUsage(const SqlConnection& db, const QString& tagId, qint64 count) {
    TagsCompanion c;
    c.usageCount = count;
    db.update(DatabaseSchema::tags(), c, kByIdWhere, {tagId});
}
}  // namespace

void ProjectsTagsDao::insertProject(const SqlConnection& db, const ProjectsCompanion& project) {
    db.insert(DatabaseSchema::projects(), project);
}

// Archived projects are left out, so this is not the full table; sort_order matters only between
// projects with the same last use.
QList<Project> ProjectsTagsDao::getAllProjects(const SqlConnection& db) {
    return db.select(DatabaseSchema::projects(), QStringLiteral("SELECT * FROM projects WHERE is_archived = 0 "
                                                                "ORDER BY last_used_at DESC, sort_order ASC"));
}

std::optional<Project> ProjectsTagsDao::getProjectById(const SqlConnection& db, const QString& id) {
    return db.selectOne(DatabaseSchema::projects(), QStringLiteral("SELECT * FROM projects WHERE id = ?"), {id});
}

// Writes only the given fields and the update time. A synthesis text set here leaves
// synthesized_at alone, whereas saveProjectSynthesis sets both.
int ProjectsTagsDao::updateProject(const SqlConnection& db, const QString& id, const ProjectUpdate& update,
                                   const QDateTime& now) {
    ProjectsCompanion c;
    if (update.name) c.name = *update.name;
    if (update.color) c.color = *update.color;
    if (update.icon) c.icon = *update.icon;
    if (update.isLocked) c.isLocked = *update.isLocked;
    if (update.synthesisText) c.synthesisText = update.synthesisText;
    c.updatedAt = now;
    return db.update(DatabaseSchema::projects(), c, kByIdWhere, {id});
}

// Notes are released before the project row goes and land outside any project, with a new update
// time. A trashed note keeps the deleted id in previous_project_id; NotesDao::restoreNoteFromTrash
// looks the project up and then sends the note to the inbox.
void ProjectsTagsDao::deleteProject(const SqlConnection& db, const QString& id, const QDateTime& now) {
    db.transaction([&] {
        db.execute(QStringLiteral("UPDATE notes SET project_id = NULL, updated_at = ? WHERE project_id = ?"),
                   {toSql(now), id});
        db.execute(QStringLiteral("DELETE FROM projects WHERE id = ?"), {id});
        TombstonesDao::recordTombstone(db, QStringLiteral("project"), id, now);
    });
}

void ProjectsTagsDao::saveProjectContext(const SqlConnection& db, const QString& id, const QString& text,
                                         const QDateTime& now) {
    ProjectsCompanion c;
    c.context = text;
    c.updatedAt = now;
    db.update(DatabaseSchema::projects(), c, kByIdWhere, {id});
}

void ProjectsTagsDao::clearProjectContext(const SqlConnection& db, const QString& id) {
    ProjectsCompanion c;
    // An empty optional writes NULL; leaving the field unassigned would keep the old context.
    c.context = std::optional<QString>();
    db.update(DatabaseSchema::projects(), c, kByIdWhere, {id});
}

void ProjectsTagsDao::saveProjectSynthesis(const SqlConnection& db, const QString& id, const QString& text,
                                           const QDateTime& now) {
    ProjectsCompanion c;
    c.synthesisText = text;
    c.synthesizedAt = now;
    c.updatedAt = now;
    db.update(DatabaseSchema::projects(), c, kByIdWhere, {id});
}

// Moves the project up in getAllProjects without changing updated_at, so mere use does not look
// like an edit.
int ProjectsTagsDao::updateProjectLastUsed(const SqlConnection& db, const QString& id, const QDateTime& now) {
    ProjectsCompanion c;
    c.lastUsedAt = now;
    return db.update(DatabaseSchema::projects(), c, kByIdWhere, {id});
}

// SQLite sorts NULL as the smallest value, so in descending order the tags without a filter time
// come last, sorted by name.
QList<Tag> ProjectsTagsDao::getAllTags(const SqlConnection& db) {
    return db.select(DatabaseSchema::tags(),
                     QStringLiteral("SELECT * FROM tags ORDER BY last_filtered_at DESC, name ASC"));
}

std::optional<Tag> ProjectsTagsDao::getTagById(const SqlConnection& db, const QString& id) {
    return db.selectOne(DatabaseSchema::tags(), QStringLiteral("SELECT * FROM tags WHERE id = ?"), {id});
}

// Both names pass through quillora_fold, so several tags can match; the oldest wins, and rowid
// settles equal creation times, which keeps the answer the same from call to call.
std::optional<Tag> ProjectsTagsDao::getTagByName(const SqlConnection& db, const QString& name) {
    return db.selectOne(DatabaseSchema::tags(),
                        QStringLiteral("SELECT * FROM tags WHERE quillora_fold(name) = quillora_fold(?) "
                                       "ORDER BY created_at ASC, rowid ASC LIMIT 1"),
                        {name});
}

void ProjectsTagsDao::insertTag(const SqlConnection& db, const TagsCompanion& tag) { db.insert(DatabaseSchema::tags(), tag); }

// Notes without tags get no entry, so a missing key means an empty set.
QHash<QString, QSet<QString>> ProjectsTagsDao::getTagIdsForNotes(const SqlConnection& db, const QStringList& noteIds) {
    QHash<QString, QSet<QString>> links;
    IdChunks::forEach(noteIds, [&](const QString& marks, const QList<SqlValue>& values) {
        db.query(QStringLiteral("SELECT note_id, tag_id FROM note_tags WHERE note_id IN (%1)").arg(marks), values,
                 [&](const Statement& st) {
                     links[fromSql<QString>(st.column(0))].insert(fromSql<QString>(st.column(1)));
                 });
        return 0;
    });
    return links;
}

QStringList ProjectsTagsDao::getTagIdsForNote(const SqlConnection& db, const QString& noteId) {
    QStringList ids;
    db.query(QStringLiteral("SELECT tag_id FROM note_tags WHERE note_id = ?"), {noteId},
             [&](const Statement& st) { ids << fromSql<QString>(st.column(0)); });
    return ids;
}

QList<Tag> ProjectsTagsDao::getTagsForNote(const SqlConnection& db, const QString& noteId) {
    return db.select(DatabaseSchema::tags(),
                     QStringLiteral("SELECT tags.* FROM tags JOIN note_tags ON note_tags.tag_id = tags.id "
                                    "WHERE note_tags.note_id = ?"),
                     {noteId});
}

// The check and the deletion share a transaction, so the answer of the check still holds when the
// row goes. The return inside only ends the transaction body and leaves deleted false; the
// tombstone is written only when a row was really deleted.
bool ProjectsTagsDao::deleteTagIfUnused(const SqlConnection& db, const QString& id, const QDateTime& now) {
    bool deleted = false;
    db.transaction([&] {
        if (db.scalar(QStringLiteral("SELECT 1 FROM note_tags WHERE tag_id = ?"), {id})) return;
        deleted = db.execute(QStringLiteral("DELETE FROM tags WHERE id = ?"), {id}) > 0;
        if (deleted) TombstonesDao::recordTombstone(db, QStringLiteral("tag"), id, now);
    });
    return deleted;
}

void ProjectsTagsDao::addTagToNote(const SqlConnection& db, const QString& noteId, const QString& tagId,
                                   const std::optional<QDateTime>& createdAt) {
    // Adding a link twice changes nothing: the early return keeps the usage count from rising for
    // a link that already exists.
    if (db.scalar(QStringLiteral("SELECT 1 FROM note_tags WHERE note_id = ? AND tag_id = ?"), {noteId, tagId})) return;
    NoteTagsCompanion link = NoteTagsCompanion::insert(noteId, tagId);
    // Sync orders a link's addition and removal by these times: both from one clock.
    if (createdAt) link.createdAt = *createdAt;
    db.insert(DatabaseSchema::noteTags(), link);
    // The link is back: its earlier removal must not travel after it and remove it again.
    SyncDao::deleteTombstone(db, QStringLiteral("note_tag"), TombstonesDao::noteTagId(noteId, tagId));
    incrementTagUsage(db, tagId);
}

void ProjectsTagsDao::incrementTagUsage(const SqlConnection& db, const QString& tagId) {
    if (const auto tag = getTagById(db, tagId)) setTagUsage(db, tagId, tag->usageCount + 1);
}

void ProjectsTagsDao::removeTagFromNote(const SqlConnection& db, const QString& noteId, const QString& tagId,
                                        const QDateTime& now) {
    // If no row was deleted there was no link, so neither the count nor the tombstones may change.
    if (db.execute(QStringLiteral("DELETE FROM note_tags WHERE note_id = ? AND tag_id = ?"), {noteId, tagId}) == 0)
        return;
    decrementTagUsage(db, tagId);
    TombstonesDao::recordTombstone(db, QStringLiteral("note_tag"), TombstonesDao::noteTagId(noteId, tagId), now);
}

// The count stops at 0 and never turns negative, even if it had fallen behind the links.
void ProjectsTagsDao::decrementTagUsage(const SqlConnection& db, const QString& tagId) {
    const auto tag = getTagById(db, tagId);
    if (tag && tag->usageCount > 0) setTagUsage(db, tagId, tag->usageCount - 1);
}

// Replaces the whole set. With a and b linked and b, c, c wanted, a loses a use and gets a
// tombstone, all links are deleted, then b and c are written and only c gains a use. An empty list
// removes every tag.
void ProjectsTagsDao::setTagsForNote(const SqlConnection& db, const QString& noteId, const QStringList& tagIds,
                                     const QDateTime& now) {
    // Read before the deletion below: the old set decides which counts go down and which go up.
    const QStringList current = getTagIdsForNote(db, noteId);
    QStringList removed;
    for (const auto& id : current) {
        if (tagIds.contains(id)) continue;
        decrementTagUsage(db, id);
        removed << TombstonesDao::noteTagId(noteId, id);
    }
    TombstonesDao::recordTombstones(db, QStringLiteral("note_tag"), removed, now);
    db.execute(QStringLiteral("DELETE FROM note_tags WHERE note_id = ?"), {noteId});
    QSet<QString> written;
    for (const auto& id : tagIds) {
        // A repeated id would break the link's key; it counts once.
        if (written.contains(id)) continue;
        written.insert(id);
        db.insert(DatabaseSchema::noteTags(), NoteTagsCompanion::insert(noteId, id));
        SyncDao::deleteTombstone(db, QStringLiteral("note_tag"), TombstonesDao::noteTagId(noteId, id));
        if (!current.contains(id)) incrementTagUsage(db, id);
    }
}

void ProjectsTagsDao::updateTagsFilteredAt(const SqlConnection& db, const QStringList& tagIds, const QDateTime& now) {
    for (const auto& id : tagIds) {
        TagsCompanion c;
        c.lastFilteredAt = now;
        db.update(DatabaseSchema::tags(), c, kByIdWhere, {id});
    }
}

// Takes note_tags as the truth and overwrites each stored count, also with 0 for a tag without
// links. COUNT(*) yields a row even when nothing matches, so the scalar can be read directly.
void ProjectsTagsDao::recalculateAllTagUsageCounts(const SqlConnection& db) {
    for (const auto& tag : getAllTags(db)) {
        const qint64 links = fromSql<qint64>(
            *db.scalar(QStringLiteral("SELECT COUNT(*) FROM note_tags WHERE tag_id = ?"), {tag.id}));
        setTagUsage(db, tag.id, links);
    }
}

}  // namespace quillora
