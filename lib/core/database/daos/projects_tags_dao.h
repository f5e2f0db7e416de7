#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "core/database/sql_connection.h"
#include "core/database/tables/projects_table.h"
#include "core/database/tables/tags_table.h"

namespace quillora {

// The project fields updateProject may write; empty ones keep their column.
struct ProjectUpdate {
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<QString> icon;
    std::optional<bool> isLocked;
    // The last synthesis in another form (sealed or opened); its time stays.
    std::optional<QString> synthesisText;
};

// Projects, tags and note-tag links. Usage counts follow the links; removed links and
// deleted projects leave tombstones.
class ProjectsTagsDao {
public:
    static void insertProject(const SqlConnection& db, const ProjectsCompanion& project);
    static QList<Project> getAllProjects(const SqlConnection& db);
    static std::optional<Project> getProjectById(const SqlConnection& db, const QString& id);
    static int updateProject(const SqlConnection& db, const QString& id, const ProjectUpdate& update, const QDateTime& now);
    // Unassigns the project's notes (trashed ones keep theirs), deletes it, one tombstone.
    static void deleteProject(const SqlConnection& db, const QString& id, const QDateTime& now);
    static void saveProjectContext(const SqlConnection& db, const QString& id, const QString& text, const QDateTime& now);
    static void clearProjectContext(const SqlConnection& db, const QString& id);
    static void saveProjectSynthesis(const SqlConnection& db, const QString& id, const QString& text, const QDateTime& now);
    static int updateProjectLastUsed(const SqlConnection& db, const QString& id, const QDateTime& now);

    static QList<Tag> getAllTags(const SqlConnection& db);
    static std::optional<Tag> getTagById(const SqlConnection& db, const QString& id);
    // Case-insensitive with Unicode folding; of several matches the oldest.
    static std::optional<Tag> getTagByName(const SqlConnection& db, const QString& name);
    static void insertTag(const SqlConnection& db, const TagsCompanion& tag);
    // Deletes the tag with a tombstone, only while no note carries it; true when it went.
    static bool deleteTagIfUnused(const SqlConnection& db, const QString& id, const QDateTime& now);
    static QHash<QString, QSet<QString>> getTagIdsForNotes(const SqlConnection& db, const QStringList& noteIds);
    static QStringList getTagIdsForNote(const SqlConnection& db, const QString& noteId);
    static QList<Tag> getTagsForNote(const SqlConnection& db, const QString& noteId);
    // `createdAt`: the store's clock, which also dates the link's removal; none takes SQLite's.
    static void addTagToNote(const SqlConnection& db, const QString& noteId, const QString& tagId,
                             const std::optional<QDateTime>& createdAt = std::nullopt);
    static void incrementTagUsage(const SqlConnection& db, const QString& tagId);
    static void removeTagFromNote(const SqlConnection& db, const QString& noteId, const QString& tagId,
                                  const QDateTime& now);
    static void decrementTagUsage(const SqlConnection& db, const QString& tagId);
    static void setTagsForNote(const SqlConnection& db, const QString& noteId, const QStringList& tagIds,
                               const QDateTime& now);
    static void updateTagsFilteredAt(const SqlConnection& db, const QStringList& tagIds, const QDateTime& now);
    static void recalculateAllTagUsageCounts(const SqlConnection& db);
};

}  // namespace quillora
