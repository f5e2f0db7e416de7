/*
 * Finds or creates tags by name and keeps the links between tags and notes. getOrCreateTag and
 * createTag meet in insertTag, which prepares id, trimmed name and colour and hands them to
 * findOrInsert as a database job. addTagsByNames builds on this and links each tag in turn. Most
 * other methods pass straight on to the database, turning rows into models where tags are
 * returned.
 */
#include "core/notes/repositories/tags_repository.h"

#include <QDateTime>
#include <QUuid>

#include "core/database/daos/projects_tags_dao.h"
#include "core/database/database_exception.h"

namespace quillora {

// Written without "#", since TagModel::colorValue parses the text as it is. The list must not be
// empty, because colorForNow divides by its size.
const QStringList TagsRepository::palette{"6366F1", "EC4899", "10B981", "F59E0B", "3B82F6",
                                          "EF4444", "8B5CF6", "06B6D4", "84CC16", "F97316"};

TagsRepository::TagsRepository(AppDatabase& db, MillisecondClock clock) : db_(db), clock_(std::move(clock)) {
    // Calling an empty std::function throws, so a missing clock is replaced by the system time.
    if (!clock_) clock_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// The time picks the entry: 1234 ms with ten colours gives index 4, "3B82F6".
QString TagsRepository::colorForNow() const { return palette[int(clock_() % palette.size())]; }

namespace {
QList<TagModel> toModels(const QList<Tag>& rows) {
    QList<TagModel> models;
    for (const auto& row : rows) models << TagModel::fromDb(row);
    return models;
}

// Look-up and insert run as one job on the database worker, so two taggings of the
// same new name cannot both insert it.
Tag findOrInsert(const SqlConnection& db, const QString& id, const QString& name, const QString& color, bool reuse) {
    // A tag that is found keeps its own id and colour, and the ones prepared for a new tag go
    // unused.
    if (reuse)
        if (auto existing = ProjectsTagsDao::getTagByName(db, name)) return *existing;
    TagsCompanion row = TagsCompanion::insert(id, name);
    row.color = color;
    ProjectsTagsDao::insertTag(db, row);
    // Read back so that the result also holds the columns not set above.
    const auto stored = ProjectsTagsDao::getTagById(db, id);
    if (!stored) throw DatabaseException(QStringLiteral("The new tag could not be read back"));
    return *stored;
}
}  // namespace

QCoro::Task<QList<TagModel>> TagsRepository::getAllTags() { co_return toModels(co_await db_.getAllTags()); }

QCoro::Task<QList<TagModel>> TagsRepository::getTagsForNote(QString noteId) {
    co_return toModels(co_await db_.getTagsForNote(noteId));
}

QCoro::Task<QHash<QString, QSet<QString>>> TagsRepository::getTagIdsForNotes(QStringList noteIds) {
    co_return co_await db_.getTagIdsForNotes(noteIds);
}

QCoro::Task<TagModel> TagsRepository::insertTag(QString name, bool reuseExisting) {
    // Trimmed before look-up and insert, so " work " and "work" are one name.
    const QString trimmed = name.trimmed();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString color = colorForNow();
    auto job = db_.run(std::bind(&findOrInsert, std::placeholders::_1, id, trimmed, color, reuseExisting));
    co_return TagModel::fromDb(co_await std::move(job));
}

QCoro::Task<TagModel> TagsRepository::getOrCreateTag(QString name) { co_return co_await insertTag(name, true); }

QCoro::Task<TagModel> TagsRepository::createTag(QString name) { co_return co_await insertTag(name, false); }

QCoro::Task<QList<TagModel>> TagsRepository::addTagsByNames(QString noteId, QStringList names) {
    QList<TagModel> added;
    for (const auto& name : names) {
        // Blank names are left out, so the result can be shorter than `names`.
        if (name.trimmed().isEmpty()) continue;
        // Each name is finished before the next begins, so a repeated name finds the tag made for
        // the first.
        const TagModel tag = co_await getOrCreateTag(name);
        co_await db_.addTagToNote(noteId, tag.id);
        added << tag;
    }
    co_return added;
}

QCoro::Task<void> TagsRepository::addTagToNote(QString noteId, QString tagId) { co_await db_.addTagToNote(noteId, tagId); }

QCoro::Task<void> TagsRepository::removeTagFromNote(QString noteId, QString tagId) {
    co_await db_.removeTagFromNote(noteId, tagId);
}

QCoro::Task<void> TagsRepository::setTagsForNote(QString noteId, QStringList tagIds) {
    co_await db_.setTagsForNote(noteId, tagIds);
}

QCoro::Task<void> TagsRepository::updateTagsFilteredAt(QStringList tagIds) {
    if (tagIds.isEmpty()) co_return;
    co_await db_.updateTagsFilteredAt(tagIds);
}

QCoro::Task<bool> TagsRepository::deleteTagIfUnused(QString tagId) {
    const QDateTime now = db_.now();
    // Named, not a temporary of the co_await expression: g++ 12 destroys the lambda twice,
    // and with it the copy of the id, which frees the string its caller still holds.
    auto deleting = db_.run([tagId, now](const SqlConnection& db) { return ProjectsTagsDao::deleteTagIfUnused(db, tagId, now); });
    co_return co_await std::move(deleting);
}

}  // namespace quillora
