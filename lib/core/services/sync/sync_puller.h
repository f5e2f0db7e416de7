#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/sync/sync_pull_result.h"

namespace quillora {

class AppDatabase;
class BackendClient;
class SqlConnection;

// The pull half of a sync run. Each step reads the backend rows whose change stamp (set
// by the backend's own clock on every write) is past the step's cursor, less a short
// overlap, so that a write whose transaction committed after later stamps were handed
// out is still seen. Rows already handled inside the overlap are recognised by key and
// stamp and not applied twice. A row that cannot be applied (a payload that does not
// open, a missing note or tag, a malformed row) is kept in the store and tried again by
// every later run until it applies or the backend replaces it; it counts as failed.
// A failed query or local write ends the step before its cursor moves.
class SyncPuller {
public:
    static inline const QString cursorPrefix = QStringLiteral("last_pull_at_");
    // Rows handled within the overlap, by key and change stamp.
    static inline const QString seenPrefix = QStringLiteral("last_pull_seen_");
    // Rows kept for the next run.
    static inline const QString retryPrefix = QStringLiteral("last_pull_retry_");
    static inline const QString changeStamp = QStringLiteral("server_updated_at");
    static constexpr std::chrono::seconds cursorOverlap{120};
    // The sync_meta keys of every step (cursors, seen rows, kept rows).
    static QStringList metaKeys();

    SyncPuller(AppDatabase& database, BackendClient& backend);

    QCoro::Task<SyncPullResult> pullProjects(QByteArray key);
    QCoro::Task<SyncPullResult> pullTags(QByteArray key);
    QCoro::Task<SyncPullResult> pullNotes(QByteArray key);
    QCoro::Task<SyncPullResult> pullNoteTags();
    QCoro::Task<SyncPullResult> pullTasks(QByteArray key);

private:
    // `unapplied`: the row is sound but cannot land yet (its note or tag is not here).
    enum class RowOutcome { none, applied, deleted, appliedAndDeleted, unapplied };
    // The local writes of one row, run on the database worker.
    using RowWork = std::function<RowOutcome(const SqlConnection&)>;
    // The local writes of one backend row, or none when the row cannot be applied (its
    // payload does not open). Throws SyncRowError for a malformed row.
    using RowPlanner = std::function<std::optional<RowWork>(const QJsonObject& row)>;
    // The identity of a row within its table ("id", or "note_id:tag_id" for links).
    using RowKey = std::function<QString(const QJsonObject& row)>;

    struct StepState;
    QCoro::Task<SyncPullResult> pullTable(QString table, QString columns, QString kind, RowKey keyOf,
                                          RowPlanner planner);
    QCoro::Task<StepState> readState(QString name);
    QCoro::Task<QJsonArray> fetch(QString table, QString columns, std::optional<QDateTime> cursor);
    QCoro::Task<void> writeState(QString name, StepState state);
    // The payload, or none (logged) when it does not open.
    std::optional<QJsonObject> open(const QByteArray& key, const QJsonObject& row, const QString& kind,
                                    const QString& id) const;

    AppDatabase& db_;
    BackendClient& backend_;
};

}  // namespace quillora
