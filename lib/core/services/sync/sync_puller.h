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
// out is still seen. The rows come in pages of at most `pageRows`, ordered by the stamp
// and then by the row's key; each page starts right after the last row of the one before,
// and the step ends at a page shorter than asked (the backend answers no more than its
// own row limit, 1,000 on the hosted service, however many match). Rows already handled
// inside the overlap are recognised by key and stamp and not applied twice. A row that
// cannot be applied (a payload that does not open, a missing note or tag, a malformed
// row) is kept in the store and tried again by every later run until it applies or the
// backend replaces it; it counts as not applied. After each page the cursor and the place
// reached are stored, so a run that fails part-way (or is stopped) is resumed after the
// last page it applied; a failed query or local write ends the step there.
class SyncPuller {
public:
    static inline const QString cursorPrefix = QStringLiteral("last_pull_at_");
    // Rows handled within the overlap, by key and change stamp.
    static inline const QString seenPrefix = QStringLiteral("last_pull_seen_");
    // Rows kept for the next run.
    static inline const QString retryPrefix = QStringLiteral("last_pull_retry_");
    // Where a step that stopped part-way goes on: the stamp and key of its last row.
    static inline const QString resumePrefix = QStringLiteral("last_pull_resume_");
    // The rows one request asks for: the hosted service's default row limit.
    static constexpr int defaultPageRows = 1000;
    static inline const QString changeStamp = QStringLiteral("server_updated_at");
    static constexpr std::chrono::seconds cursorOverlap{120};
    // The sync_meta keys of every step (cursors, seen rows, kept rows).
    static QStringList metaKeys();

    SyncPuller(AppDatabase& database, BackendClient& backend);
    // Fewer rows per request, against a backend whose row limit was lowered (tests).
    void setPageRows(int rows) { pageRows_ = rows; }
    // What the last step had applied when it failed (the pages before the failure stay applied).
    SyncPullResult appliedBeforeFailure() const { return partial_; }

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
    struct StepRun;
    QCoro::Task<SyncPullResult> pullTable(QString table, QString columns, QStringList keyColumns, QString kind,
                                          RowPlanner planner);
    // A row opened and checked, with the local writes it needs.
    struct Planned;
    // Opens and checks `rows` (kept rows when `kept`) without the database.
    QList<Planned> plan(const QList<QJsonObject>& rows, bool kept, StepRun& run, const RowKey& keyOf,
                        const RowPlanner& planner) const;
    // Writes `planned` in one transaction, with `state` (and the rows it keeps for the
    // next run) when given; records what happened in `run`.
    QCoro::Task<void> applyRows(QList<Planned> planned, StepRun* run, QString kind, QString name,
                                std::optional<StepState> state);
    QCoro::Task<StepState> readState(QString name);
    static void storeState(const SqlConnection& c, const QString& name, const StepState& state, bool withSeen,
                           const QDateTime& now);
    // One page: after `position` (stamp and key of the last row read), else after the cursor less the overlap.
    QCoro::Task<QJsonArray> fetch(QString table, QString columns, QStringList keyColumns,
                                  std::optional<QDateTime> cursor, QStringList position);
    // With `withSeen` false the stored seen rows stay as they are (a page of a step not done yet).
    QCoro::Task<void> writeState(QString name, StepState state, bool withSeen);
    // The payload, or none (logged) when it does not open.
    std::optional<QJsonObject> open(const QByteArray& key, const QJsonObject& row, const QString& kind,
                                    const QString& id) const;

    AppDatabase& db_;
    BackendClient& backend_;
    int pageRows_ = defaultPageRows;
    SyncPullResult partial_;
};

}  // namespace quillora
