#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "core/database/daos/sync_dao.h"
#include "core/services/sync/sync_record_codec.h"

namespace quillora {

class AppDatabase;
class BackendClient;

// The push half of a sync run: each record step sends the pending local rows of one
// table in upserts of at most 500 rows and 1 MiB each, and marks a batch's rows as sent
// once its request has succeeded; the tombstone steps send one deletion per request and
// absorb per-tombstone failures.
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
    // The rows the backend acknowledged in the last record step, also when it failed later.
    int acknowledgedRows() const { return acknowledged_; }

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
    QCoro::Task<int> upsertAndMark(QString table, QList<QByteArray> rows, SyncDao::Records records, QList<SentMark> marks);
    // Marks rows [first, first + count) of a batch the backend took, at local time `now`.
    using BatchMark = std::function<void(const SqlConnection&, int first, int count, const QDateTime& now)>;
    // `rows`: each row as a compact JSON object.
    QCoro::Task<int> upsertInBatches(QString table, QString onConflict, QList<QByteArray> rows, BatchMark mark);
    // The record's own plain `columns` and those every encrypted record shares, as the
    // compact JSON object sent.
    template <typename Record>
    static QByteArray sealedRow(const Record& record, const QString& userId, const QString& ciphertext,
                                QJsonObject columns);

    AppDatabase& db_;
    BackendClient& backend_;
    int acknowledged_ = 0;
};

}  // namespace quillora
