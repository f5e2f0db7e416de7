#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/sync/sync_pull_result.h"

namespace quillora {

class AppDatabase;
class BackendClient;
class SqlConnection;

// The pull half of a sync run: each step reads the backend rows changed since its own
// cursor, opens their payloads, applies each one unless the local row is newer, carries
// deletions over and moves its cursor past every row it saw. A row that cannot be read
// (no id, no valid time, a payload of the wrong shape) is logged and skipped, never
// applied; a failed query or local write ends the step before the cursor moves.
class SyncPuller {
public:
    static inline const QString cursorPrefix = QStringLiteral("last_pull_at_");

    SyncPuller(AppDatabase& database, BackendClient& backend);

    QCoro::Task<SyncPullResult> pullProjects(QByteArray key);
    QCoro::Task<SyncPullResult> pullTags(QByteArray key);
    QCoro::Task<SyncPullResult> pullNotes(QByteArray key);
    QCoro::Task<SyncPullResult> pullNoteTags();
    QCoro::Task<SyncPullResult> pullTasks(QByteArray key);

private:
    enum class RowOutcome { none, applied, deleted, appliedAndDeleted };
    // The local writes of one row, run on the database worker.
    using RowWork = std::function<RowOutcome(const SqlConnection&)>;
    // What to do with one backend row: nothing (none) or its local writes. Throws
    // SyncRowError for a row that cannot be read.
    using RowPlanner = std::function<std::optional<RowWork>(const QJsonObject& row, const QDateTime& cursorTime)>;

    // The frame every step shares: fetch past the cursor, plan and run each row, count,
    // skip unreadable rows, move the cursor past every row seen.
    QCoro::Task<SyncPullResult> pullTable(QString table, QString columns, QString cursorColumn, QString kind,
                                          RowPlanner planner);
    // The rows past the step's cursor, oldest first.
    QCoro::Task<QJsonArray> fetch(QString table, QString columns, QString cursorColumn);
    QCoro::Task<void> moveCursor(QString table, std::optional<QDateTime> greatest);
    // The payload, or none (logged) when it does not open.
    std::optional<QJsonObject> open(const QByteArray& key, const QJsonObject& row, const QString& kind,
                                    const QString& id) const;
    void skip(SyncPullResult& result, const QString& kind, const QString& reason) const;

    AppDatabase& db_;
    BackendClient& backend_;
};

}  // namespace quillora
