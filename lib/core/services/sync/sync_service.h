#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/sync/sync_scheduler.h"
#include "core/services/sync/sync_pull_result.h"
#include "core/services/sync/sync_puller.h"
#include "core/services/sync/sync_pusher.h"
#include "core/services/sync/sync_report.h"

namespace quillora {

class AppDatabase;
class BackendClient;
class SyncKeySource;

// The sync engine: one run pushes the local changes of projects, tags, notes, note-tag
// links and tasks (with their deletions) and then pulls what other devices left, all
// contents sealed under the master key. Runs happen only on request: now, after a
// debounce, or every 120 s once auto-sync is started. The outcome of the last run is
// kept in sync_meta and published as `lastReport` / `lastSyncAt`.
class SyncService : public QObject, public SyncScheduler {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds autoSyncInterval{120};

    SyncService(AppDatabase& database, SyncKeySource& keys, BackendClient& backend, QObject* parent = nullptr);
    ~SyncService() override;

    // One run; a failure is carried in the report, never raised. A call while another run
    // is in progress waits for it to end and then runs, so that runs never overlap and
    // the caller's latest edits are pushed. Signed out (or no backend configured): at once
    // "not signed in".
    QCoro::Task<SyncReport> syncNow();
    void requestSync(std::chrono::milliseconds delay) override;
    void startAutoSync();
    void stopAutoSync();
    // The next run sends every row again and pulls every remote row from the start.
    QCoro::Task<void> forceFullSync();
    QCoro::Task<std::optional<SyncReport>> loadLastPersistedReport();

    std::optional<SyncReport> lastReport() const { return lastReport_; }
    std::optional<QDateTime> lastSyncAt() const { return lastSyncAt_; }
    bool isRunning() const { return running_; }
    bool isAutoSyncActive() const { return periodic_ != nullptr; }

signals:
    void lastReportChanged();
    // A guarded run (debounced or periodic) has ended.
    void guardedRunFinished();
    // Any run has ended and the running flag is clear again.
    void runEnded();

private:
    QCoro::Task<void> _safeSync(QString reason);
    // Signed in to a configured backend.
    bool signedIn() const;
    // The steps of one run, after the guards.
    QCoro::Task<SyncReport> runSteps(QByteArray key);
    QCoro::Task<void> _persistLastReport(SyncReport report);
    QCoro::Task<void> _writeMeta(QString key, QString value);
    QCoro::Task<std::optional<QString>> _readMeta(QString key);
    void setLastReport(const SyncReport& report, std::optional<QDateTime> at);

    AppDatabase& db_;
    SyncKeySource& keys_;
    BackendClient& backend_;
    SyncPusher pusher_;
    SyncPuller puller_;
    std::unique_ptr<QTimer> periodic_;
    std::unique_ptr<QTimer> debounce_;
    bool running_ = false;
    std::optional<SyncReport> lastReport_;
    std::optional<QDateTime> lastSyncAt_;
};

}  // namespace quillora
