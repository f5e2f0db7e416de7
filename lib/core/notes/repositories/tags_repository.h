#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "core/database/app_database.h"
#include "core/notes/models/tag_model.h"

namespace quillora {

// Tags found or created by name (case-insensitive, never twice for one name) with a
// palette colour, and the note-tag links.
class TagsRepository {
public:
    static const QStringList palette;
    using MillisecondClock = std::function<qint64()>;

    explicit TagsRepository(AppDatabase& db, MillisecondClock clock = {});

    QCoro::Task<QList<TagModel>> getAllTags();
    QCoro::Task<QList<TagModel>> getTagsForNote(QString noteId);
    QCoro::Task<QHash<QString, QSet<QString>>> getTagIdsForNotes(QStringList noteIds);
    QCoro::Task<TagModel> getOrCreateTag(QString name);
    QCoro::Task<TagModel> createTag(QString name);
    QCoro::Task<QList<TagModel>> addTagsByNames(QString noteId, QStringList names);
    QCoro::Task<void> addTagToNote(QString noteId, QString tagId);
    QCoro::Task<void> removeTagFromNote(QString noteId, QString tagId);
    QCoro::Task<void> setTagsForNote(QString noteId, QStringList tagIds);
    QCoro::Task<void> updateTagsFilteredAt(QStringList tagIds);
    // Takes back a tag made by mistake: deleted only while no note carries it.
    QCoro::Task<bool> deleteTagIfUnused(QString tagId);

    QString colorForNow() const;

private:
    QCoro::Task<TagModel> insertTag(QString name, bool reuseExisting);

    AppDatabase& db_;
    MillisecondClock clock_;
};

}  // namespace quillora
