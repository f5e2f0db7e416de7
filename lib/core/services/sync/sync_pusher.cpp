/*
 * Sends locally pending records, links and deletions to the backend and marks in the local
 * database what the backend accepted. Record steps run through pushSealed, which reads the pending
 * rows, seals them in parts on pool threads and passes each part by way of upsertAndMark to
 * upsertInBatches. Links need no sealing and enter at upsertInBatches directly, while tombstones
 * go out one update at a time. A row or tombstone is marked only after its request has returned
 * without throwing, so an interrupted step leaves the rest unmarked. The upsert steps share
 * acknowledged_, which each sets to zero at its start, so two of them must not overlap on one
 * object.
 */
#include "core/services/sync/sync_pusher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrent>
#include <qcoro/qcorofuture.h>

#include "core/database/app_database.h"
#include "core/database/daos/sync_dao.h"
#include "core/services/sync/backend_client.h"
#include "core/services/sync/sync_record_codec.h"
#include "core/services/sync/upsert_batches.h"
#include "core/services/sync/utc_time_text.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

using Records = SyncDao::Records;

// An absent text becomes an explicit JSON null, so the row still carries the key.
QJsonValue orNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); }

}  // namespace

SyncPusher::SyncPusher(AppDatabase& database, BackendClient& backend)
    : db_(database), backend_(backend) {}

// The positions given to `mark` index into `rows`, so whatever list the callback captured must
// have the same order and length. The returned count reaches the caller only on success; after a
// failure acknowledged_ still tells how many rows the backend took.
QCoro::Task<int> SyncPusher::upsertInBatches(QString table, QString onConflict, QList<QByteArray> rows, BatchMark mark) {
    int sent = 0;
    // The marks of an acknowledged batch are written while the next batch is sent; a
    // batch's marks are written only once its request has succeeded, and all of them are
    // written before the step ends, also when a later batch fails.
    std::optional<QCoro::Task<void>> marking;
    // An exception is kept here and rethrown at the end because C++ allows no co_await inside a
    // catch handler, and the marking still under way has to be awaited first.
    std::exception_ptr failure;
    try {
        for (const UpsertBatches::Batch& batch : UpsertBatches::split(rows)) {
            auto sending = backend_.upsertBody(table, batch.body, onConflict);
            co_await sending;
            if (marking) {
                // The task is taken out of `marking` before it is awaited. If it throws, the block
                // after the loop then finds nothing there and does not await the same task twice.
                // Awaiting it here also keeps at most one marking in progress.
                auto previous = std::move(*marking);
                marking.reset();
                co_await previous;
            }
            // One commit per batch: a commit per row would wait on the disk per row.
            const QDateTime now = db_.now();
            // Plain copies, because the lambda runs on the database worker and `batch` refers to
            // an element that is gone once the loop ends.
            const int first = batch.first, count = batch.count;
            marking.emplace(db_.run([mark, first, count, now](const SqlConnection& c) {
                c.transaction([&] { mark(c, first, count, now); });
            }));
            // Both counts rise on the backend's acknowledgement, before the marks are known to be
            // committed.
            sent += batch.count;
            acknowledged_ += batch.count;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached with the marks of the last batch, or with those of the batch before a failed
    // request. An earlier failure takes precedence over one raised by this marking.
    if (marking) {
        try {
            co_await *marking;
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    co_return sent;
}

// `rows[i]` and `marks[i]` must describe the same record. Each mark carries the updatedAt that was
// read together with the contents sent, not whatever the store holds by the time the marking runs.
QCoro::Task<int> SyncPusher::upsertAndMark(QString table, QList<QByteArray> rows, SyncDao::Records records,
                                           QList<SentMark> marks) {
    const BatchMark mark = [records, marks](const SqlConnection& c, int first, int count, const QDateTime&) {
        for (int i = first; i < first + count; ++i) SyncDao::markSynced(c, records, marks[i].id, marks[i].updatedAt);
    };
    auto sending = upsertInBatches(table, QStringLiteral("id"), rows, mark);
    co_return co_await sending;
}

// `columns` arrives with the values particular to one table and gains those common to all sealed
// tables; a common value replaces one of the same name. Everything except the ciphertext travels
// readable, including both times.
template <typename Record>
QByteArray SyncPusher::sealedRow(const Record& record, const QString& userId, const QString& ciphertext,
                                 QJsonObject columns) {
    columns.insert(QStringLiteral("id"), record.id);
    columns.insert(QStringLiteral("user_id"), userId);
    columns.insert(QStringLiteral("ciphertext"), ciphertext);
    columns.insert(QStringLiteral("created_at"), UtcTimeText::format(record.createdAt));
    columns.insert(QStringLiteral("updated_at"), UtcTimeText::format(record.updatedAt));
    return QJsonDocument(columns).toJson(QJsonDocument::Compact);
}

// `Record` is deduced from `serialize`, and `read` must yield a list of that type. Parts are sent
// strictly one after another, so when one fails, the parts before it stay sent and marked and the
// later ones are never sent.
template <typename Record, typename Read, typename Columns>
QCoro::Task<int> SyncPusher::pushSealed(QByteArray key, Read read, OrderedJson (*serialize)(const Record&),
                                        Columns plainColumns, QString table, SyncDao::Records records) {
    acknowledged_ = 0;
    auto reading = db_.run(read);
    const QList<Record> rows = co_await reading;
    // With nothing pending the step ends before it asks for a session.
    if (rows.isEmpty()) co_return 0;
    const QString userId = backend_.requireSession().userId;
    // Sealing a row and writing it out is most of a record step's own work: it runs on
    // every core, off this thread, a part at a time, so that the next part is sealed while
    // the batches of this one are sent. A failure is carried back whole and raised here.
    struct Sealed {
        QByteArray row;
        std::exception_ptr failure;
    };
    // The outer run moves the blocking map onto a pool thread, so the calling thread stays free.
    // The map returns its results in input order, which the pairing of sealed rows with `rows`
    // below depends on.
    const auto seal = [key, serialize, plainColumns, userId](QList<Record> part) {
        return QtConcurrent::run([key, part, serialize, plainColumns, userId] {
            return QtConcurrent::blockingMapped<QList<Sealed>>(part, [&](const Record& record) {
                try {
                    return Sealed{sealedRow(record, userId, SyncRecordCodec::seal(key, serialize(record)),
                                            plainColumns(record)),
                                  nullptr};
                } catch (...) {
                    return Sealed{{}, std::current_exception()};
                }
            });
        });
    };
    // A whole number of full batches, so that parts send as many requests as the whole would.
    constexpr qsizetype partRows = 4 * UpsertBatches::defaultMaxRows;
    QFuture<QList<Sealed>> sealing = seal(rows.mid(0, partRows));
    int sent = 0;
    // With a batch limit of N a part holds 4N rows: 10N pending rows go as parts of 4N, 4N and 2N,
    // starting at 0, 4N and 8N. The last mid() simply returns what is left.
    for (qsizetype from = 0; from < rows.size(); from += partRows) {
        const QList<Sealed> sealed = co_await sealing;
        const qsizetype nextFrom = from + partRows;
        // Only one part is sealed ahead, so the sealed rows held at a time stay at about two parts
        // however many are pending.
        if (nextFrom < rows.size()) sealing = seal(rows.mid(nextFrom, partRows));
        std::exception_ptr failure;
        QList<QByteArray> out;
        QList<SentMark> marks;
        // One row that fails to seal stops its whole part: `out` is dropped unsent, including the
        // rows sealed before it.
        for (qsizetype i = 0; i < sealed.size() && !failure; ++i) {
            failure = sealed[i].failure;
            out.append(sealed[i].row);
            // `i` counts within the part, so `from` is added to reach the record in the full list.
            marks.append({rows[from + i].id, rows[from + i].updatedAt});
        }
        if (failure) {
            // Nothing of the step is left running after it.
            if (nextFrom < rows.size()) co_await sealing;
            std::rethrow_exception(failure);
        }
        auto sending = upsertAndMark(table, out, records, marks);
        try {
            sent += co_await sending;
        } catch (...) {
            failure = std::current_exception();
        }
        // The part being sealed ahead is awaited here, outside the handler, before the failure
        // leaves the step.
        if (failure) {
            if (nextFrom < rows.size()) co_await sealing;
            std::rethrow_exception(failure);
        }
    }
    co_return sent;
}

QCoro::Task<int> SyncPusher::pushProjects(QByteArray key) {
    return pushSealed(
        std::move(key), [](const SqlConnection& c) { return SyncDao::pendingProjects(c); },
        &SyncRecordCodec::serializeProject, [](const Project& p) { return QJsonObject{{"is_system", p.isSystem}}; },
        QStringLiteral("sync_projects"), Records::projects);
}

QCoro::Task<int> SyncPusher::pushTags(QByteArray key) {
    return pushSealed(
        std::move(key), [](const SqlConnection& c) { return SyncDao::pendingTags(c); }, &SyncRecordCodec::serializeTag,
        [](const Tag& t) { return QJsonObject{{"usage_count", t.usageCount}}; }, QStringLiteral("sync_tags"),
        Records::tags);
}

// Unlike the other record steps this one is a coroutine itself, because the plain columns depend
// on the system project ids, which must be read first.
QCoro::Task<int> SyncPusher::pushNotes(QByteArray key) {
    auto readingSystem = db_.run([](const SqlConnection& c) { return SyncDao::systemProjectIds(c); });
    const QSet<QString> systemIds = co_await readingSystem;
    auto pushing = pushSealed(
        std::move(key), [](const SqlConnection& c) { return SyncDao::pendingNotes(c); },
        &SyncRecordCodec::serializeNote,
        [systemIds](const Note& n) {
            // The system lists exist on every device under fixed ids: only the payload names them.
            const bool inSystemProject = n.projectId && systemIds.contains(*n.projectId);
            // A note in ordinary project "p7" sends "p7"; a note in a system project and a note
            // without a project both send null. A trashed note keeps its ciphertext beside
            // deleted_at, whereas a tombstone clears it, and that tells the trash from a final
            // deletion.
            return QJsonObject{{"project_id", inSystemProject ? QJsonValue(QJsonValue::Null) : orNull(n.projectId)},
                               {"deleted_at", UtcTimeText::json(n.trashedAt)}};
        },
        QStringLiteral("sync_notes"), Records::notes);
    co_return co_await pushing;
}

// No key is needed, since a link row holds only ids and times and has no ciphertext.
QCoro::Task<int> SyncPusher::pushNoteTags() {
    acknowledged_ = 0;
    auto reading = db_.run([](const SqlConnection& c) { return SyncDao::pendingNoteTags(c); });
    const QList<NoteTag> rows = co_await reading;
    if (rows.isEmpty()) co_return 0;
    const QString userId = backend_.requireSession().userId;
    // Links are many and small: they are written out on every core, off this thread.
    auto writing = QtConcurrent::run([rows, userId] {
        return QtConcurrent::blockingMapped<QList<QByteArray>>(rows, [&userId](const NoteTag& l) {
            return QJsonDocument(QJsonObject{{"user_id", userId},
                                             {"note_id", l.noteId},
                                             {"tag_id", l.tagId},
                                             {"created_at", UtcTimeText::format(l.createdAt)},
                                             // A link added again after it was removed is alive again everywhere.
                                             {"deleted_at", QJsonValue(QJsonValue::Null)}})
                .toJson(QJsonDocument::Compact);
        });
    });
    const QList<QByteArray> out = co_await writing;
    // Links are marked with the time taken after their batch was acknowledged, where sealed
    // records are marked with their own updatedAt. `out` keeps the order of `rows`, so the same
    // index fits both.
    const BatchMark mark = [rows](const SqlConnection& c, int first, int count, const QDateTime& now) {
        for (int i = first; i < first + count; ++i) SyncDao::markNoteTagSynced(c, rows[i].noteId, rows[i].tagId, now);
    };
    // A link has no id column of its own, so the three ids together decide whether a row is
    // inserted or replaced.
    auto sending = upsertInBatches(QStringLiteral("sync_note_tags"), QStringLiteral("user_id,note_id,tag_id"), out, mark);
    co_return co_await sending;
}

// note_id is sent as a plain column, and deleteChildrenOfNote relies on that to find a note's
// tasks on the server.
QCoro::Task<int> SyncPusher::pushTasks(QByteArray key) {
    return pushSealed(
        std::move(key), [](const SqlConnection& c) { return SyncDao::pendingTasks(c); },
        &SyncRecordCodec::serializeTask,
        [](const Task& t) { return QJsonObject{{"note_id", t.noteId}, {"is_completed", t.isCompleted}}; },
        QStringLiteral("sync_tasks"), Records::tasks);
}

// Each tombstone stands alone: a failure is logged and the next one is tried, so the caller sees
// it only as a count lower than the number pending.
QCoro::Task<int> SyncPusher::pushTombstones(QString kind, QString table) {
    auto reading = db_.run([kind](const SqlConnection& c) { return SyncDao::pendingTombstones(c, kind); });
    const QList<SyncTombstone> tombstones = co_await reading;
    int sent = 0;
    for (const SyncTombstone& t : tombstones) {
        try {
            const QString deletedAt = UtcTimeText::format(t.deletedAt);
            // A deleted record's contents do not stay behind on the server, and a row
            // without them reads as deleted for good on every device.
            const QJsonObject values{{"deleted_at", deletedAt}, {"updated_at", deletedAt},
                                     {"ciphertext", QJsonValue(QJsonValue::Null)}};
            auto sending = backend_.update(table, values, {{QStringLiteral("id"), t.entityId}});
            co_await sending;
            if (kind == QLatin1String("note")) {
                // The children go before the mark. If this fails, the tombstone stays unmarked
                // although the note's row is already updated; repeating both updates is harmless,
                // as they write the same deletedAt again.
                auto cascading = deleteChildrenOfNote(t.entityId, deletedAt);
                co_await cascading;
            }
            const QDateTime now = db_.now();
            const QString id = t.entityId;
            auto marking = db_.run([kind, id, now](const SqlConnection& c) { SyncDao::markTombstoneSynced(c, kind, id, now); });
            co_await marking;
            ++sent;
        } catch (const std::exception& e) {
            Logger::print(QStringLiteral("[SYNC] tombstone push failed (%1 %2): %3").arg(kind, t.entityId, QString::fromUtf8(e.what())));
        }
    }
    co_return sent;
}

QCoro::Task<void> SyncPusher::deleteChildrenOfNote(QString noteId, QString deletedAt) {
    // The store takes a note's tasks and links with it and writes no tombstones for them;
    // on the server they would stay alive and wait forever for a note that never comes.
    const QString userId = backend_.requireSession().userId;
    auto tasks = backend_.update(QStringLiteral("sync_tasks"),
                                 {{"deleted_at", deletedAt}, {"updated_at", deletedAt}, {"ciphertext", QJsonValue(QJsonValue::Null)}},
                                 {{QStringLiteral("note_id"), noteId}});
    co_await tasks;
    // Link rows carry neither ciphertext nor updated_at in this code, so only deleted_at is set.
    auto links = backend_.update(QStringLiteral("sync_note_tags"), {{"deleted_at", deletedAt}},
                                 {{QStringLiteral("user_id"), userId}, {QStringLiteral("note_id"), noteId}});
    co_await links;
}

QCoro::Task<int> SyncPusher::pushNoteTagTombstones() {
    const QString kind = QStringLiteral("note_tag");
    auto reading = db_.run([kind](const SqlConnection& c) { return SyncDao::pendingTombstones(c, kind); });
    const QList<SyncTombstone> tombstones = co_await reading;
    if (tombstones.isEmpty()) co_return 0;
    // Asked for outside the per-tombstone handler, so a failure to get the session ends the whole
    // step instead of being logged for each link.
    const QString userId = backend_.requireSession().userId;
    int sent = 0;
    for (const SyncTombstone& t : tombstones) {
        // The id joins note and tag: "n1:t2" gives "n1" and "t2". An id such as "n1" or "a:b:c"
        // does not split into two parts and is logged and skipped, neither counted nor marked.
        const QStringList parts = t.entityId.split(QLatin1Char(':'));
        if (parts.size() != 2) {
            Logger::print(QStringLiteral("[SYNC] bad note_tag tombstone id: %1").arg(t.entityId));
            continue;
        }
        try {
            // The link's row stays on the server with deleted_at set; pushNoteTags clears that
            // column when the same link is sent again.
            const QJsonObject values{{"deleted_at", UtcTimeText::format(t.deletedAt)}};
            const BackendEquals match{{QStringLiteral("user_id"), userId},
                                      {QStringLiteral("note_id"), parts[0]},
                                      {QStringLiteral("tag_id"), parts[1]}};
            auto sending = backend_.update(QStringLiteral("sync_note_tags"), values, match);
            co_await sending;
            const QDateTime now = db_.now();
            const QString id = t.entityId;
            auto marking = db_.run([kind, id, now](const SqlConnection& c) { SyncDao::markTombstoneSynced(c, kind, id, now); });
            co_await marking;
            ++sent;
        } catch (const std::exception& e) {
            Logger::print(QStringLiteral("[SYNC] note_tag tombstone push failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    co_return sent;
}

}  // namespace quillora
