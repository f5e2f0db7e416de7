#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "core/database/daos/sync_dao.h"
#include "core/services/sync/sync_record_codec.h"

namespace quillora {

class AppDatabase;
class BackendClient;

// The push half of a sync run: each record step sends every pending local row of one
// table in one upsert and then marks the rows as sent; the tombstone steps send one
// deletion per request and absorb per-tombstone failures.
class SyncPusher {
public:
    SyncPusher(AppDatabase& database, BackendClient& backend);

    QCoro::Task<int> pushProjects(QByteArray key);
    QCoro::Task<int> pushTags(QByteArray key);
    QCoro::Task<int> pushNotes(QByteArray key);
    QCoro::Task<int> pushNoteTags();
    QCoro::Task<int> pushTasks(QByteArray key);
    QCoro::Task<int> pushTombstones(QString kind, QString table);
    QCoro::Task<int> pushNoteTagTombstones();

private:
    // The updated_at a pushed row had when it was read: a row edited meanwhile keeps a
    // later updated_at and stays pending.
    struct SentMark {
        QString id;
        QDateTime updatedAt;
    };
    // Marks the tasks and links of a note deleted for good as deleted on the server.
    QCoro::Task<void> deleteChildrenOfNote(QString noteId, QString deletedAt);
    // Sends every pending row `read` answers, sealed, beside its `plainColumns`.
    template <typename Record, typename Read, typename Columns>
    QCoro::Task<int> pushSealed(QByteArray key, Read read, OrderedJson (*serialize)(const Record&), Columns plainColumns,
                                QString table, SyncDao::Records records);
    QCoro::Task<int> upsertAndMark(QString table, QJsonArray rows, SyncDao::Records records, QList<SentMark> marks);
    // Adds the columns every encrypted record shares to the record's own plain `columns`.
    template <typename Record>
    static void addSealedRow(QJsonArray& out, QList<SentMark>& marks, const Record& record, const QString& userId,
                             const QString& ciphertext, QJsonObject columns);

    AppDatabase& db_;
    BackendClient& backend_;
};

}  // namespace quillora
