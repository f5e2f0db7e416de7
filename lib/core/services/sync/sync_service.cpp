#include "core/services/sync/sync_service.h"

#include "core/database/app_database.h"
#include "core/database/daos/sync_dao.h"
#include "core/services/sync/backend_client.h"
#include "core/services/sync/sync_key_source.h"
#include "core/services/sync/utc_time_text.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

const QString kLastSyncAt = QStringLiteral("last_sync_at");
const QString kPushed = QStringLiteral("last_sync_pushed");
const QString kPulled = QStringLiteral("last_sync_pulled");
const QString kDeletedRemote = QStringLiteral("last_sync_deleted_remote");
const QString kDeletedLocal = QStringLiteral("last_sync_deleted_local");
const QString kError = QStringLiteral("last_sync_error");

int countOf(const std::optional<QString>& text) {
    bool ok = false;
    const int value = text ? text->toInt(&ok) : 0;
    return ok ? value : 0;
}

void add(SyncReport& report, const SyncPullResult& pull) {
    report.pulled += pull.applied;
    report.deletedLocal += pull.deletedLocal;
    report.skipped += pull.skipped;
}

}  // namespace

SyncService::SyncService(AppDatabase& database, SyncKeySource& keys, BackendClient& backend, QObject* parent)
    : QObject(parent), db_(database), keys_(keys), backend_(backend), pusher_(database, backend), puller_(database, backend) {}

SyncService::~SyncService() = default;

QCoro::Task<SyncReport> SyncService::syncNow() {
    SyncReport report;
    if (!backend_.currentSession()) {
        report.error = QStringLiteral("not signed in");
        co_return report;
    }
    auto loading = keys_.loadFromKeychain();
    const std::optional<QByteArray> key = co_await loading;
    if (!key) {
        report.error = QStringLiteral("sync locked: master key unavailable");
        co_return report;
    }
    auto confirming = keys_.confirmDeviceSlot();
    if (!co_await confirming) {
        report.error = QStringLiteral("sync locked: this device was deactivated");
        co_return report;
    }
    QString step;
    try {
        step = QStringLiteral("push projects");
        auto s1 = pusher_.pushProjects(*key);
        report.pushed += co_await s1;
        step = QStringLiteral("push project deletions");
        auto s2 = pusher_.pushTombstones(QStringLiteral("project"), QStringLiteral("sync_projects"));
        report.deletedRemote += co_await s2;
        step = QStringLiteral("push tags");
        auto s3 = pusher_.pushTags(*key);
        report.pushed += co_await s3;
        step = QStringLiteral("push tag deletions");
        auto s4 = pusher_.pushTombstones(QStringLiteral("tag"), QStringLiteral("sync_tags"));
        report.deletedRemote += co_await s4;
        step = QStringLiteral("push notes");
        auto s5 = pusher_.pushNotes(*key);
        report.pushed += co_await s5;
        step = QStringLiteral("push note deletions");
        auto s6 = pusher_.pushTombstones(QStringLiteral("note"), QStringLiteral("sync_notes"));
        report.deletedRemote += co_await s6;
        step = QStringLiteral("push note-tag links");
        auto s7 = pusher_.pushNoteTags();
        report.pushed += co_await s7;
        step = QStringLiteral("push note-tag link deletions");
        auto s8 = pusher_.pushNoteTagTombstones();
        report.deletedRemote += co_await s8;
        step = QStringLiteral("push tasks");
        auto s9 = pusher_.pushTasks(*key);
        report.pushed += co_await s9;
        step = QStringLiteral("push task deletions");
        auto s10 = pusher_.pushTombstones(QStringLiteral("task"), QStringLiteral("sync_tasks"));
        report.deletedRemote += co_await s10;
        step = QStringLiteral("pull projects");
        auto s11 = puller_.pullProjects(*key);
        const SyncPullResult r11 = co_await s11;
        add(report, r11);
        step = QStringLiteral("pull tags");
        auto s12 = puller_.pullTags(*key);
        const SyncPullResult r12 = co_await s12;
        add(report, r12);
        step = QStringLiteral("pull notes");
        auto s13 = puller_.pullNotes(*key);
        const SyncPullResult r13 = co_await s13;
        add(report, r13);
        step = QStringLiteral("pull note-tag links");
        auto s14 = puller_.pullNoteTags();
        const SyncPullResult r14 = co_await s14;
        add(report, r14);
        step = QStringLiteral("pull tasks");
        auto s15 = puller_.pullTasks(*key);
        const SyncPullResult r15 = co_await s15;
        add(report, r15);
    } catch (const std::exception& e) {
        report.error = QString::fromUtf8(e.what());
    } catch (...) {
        report.error = QStringLiteral("unknown failure");
    }
    if (report.error) Logger::print(QStringLiteral("[SYNC] syncNow failed: %1\n    during: %2").arg(*report.error, step));
    auto storing = _persistLastReport(report);
    co_await storing;
    co_return report;
}

void SyncService::requestSync(std::chrono::milliseconds delay) {
    if (debounce_) debounce_->stop();
    debounce_ = std::make_unique<QTimer>();
    debounce_->setSingleShot(true);
    connect(debounce_.get(), &QTimer::timeout, this, [this] { _safeSync(QStringLiteral("debounced")); });
    debounce_->start(delay);
}

void SyncService::startAutoSync() {
    periodic_ = std::make_unique<QTimer>();
    connect(periodic_.get(), &QTimer::timeout, this, [this] { _safeSync(QStringLiteral("periodic")); });
    periodic_->start(autoSyncInterval);
    Logger::print(QStringLiteral("[SYNC] startAutoSync interval=120s"));
}

void SyncService::stopAutoSync() {
    periodic_.reset();
    debounce_.reset();
}

QCoro::Task<void> SyncService::_safeSync(QString reason) {
    if (running_) {
        Logger::print(QStringLiteral("[SYNC] _safeSync(%1) skipped \u2014 already running").arg(reason));
        co_return;
    }
    if (!backend_.currentSession()) co_return;
    running_ = true;
    try {
        auto running = syncNow();
        const SyncReport report = co_await running;
        Logger::print(QStringLiteral("[SYNC] auto(%1) %2").arg(reason, report.toString()));
    } catch (const std::exception& e) {
        // Nobody awaits a guarded run: its failure ends here, in the log.
        Logger::print(QStringLiteral("[SYNC] auto(%1) failed: %2").arg(reason, QString::fromUtf8(e.what())));
    }
    running_ = false;
    emit guardedRunFinished();
}

QCoro::Task<void> SyncService::forceFullSync() {
    auto clearing = db_.run([](const SqlConnection& c) {
        SyncDao::clearSyncMarks(c);
        QStringList cursors;
        for (const char* table : {"notes", "projects", "tags", "note_tags", "tasks"})
            cursors << SyncPuller::cursorPrefix + QLatin1String(table);
        SyncDao::deleteMeta(c, cursors);
    });
    co_await clearing;
    Logger::print(QStringLiteral("[SYNC] forceFullSync: cleared cursors, next syncNow re-syncs all"));
}

void SyncService::setLastReport(const SyncReport& report, std::optional<QDateTime> at) {
    lastReport_ = report;
    lastSyncAt_ = at;
    emit lastReportChanged();
}

QCoro::Task<void> SyncService::_persistLastReport(SyncReport report) {
    const QDateTime now = db_.now();
    setLastReport(report, now);
    try {
        auto w1 = _writeMeta(kLastSyncAt, UtcTimeText::format(now));
        co_await w1;
        auto w2 = _writeMeta(kPushed, QString::number(report.pushed));
        co_await w2;
        auto w3 = _writeMeta(kPulled, QString::number(report.pulled));
        co_await w3;
        auto w4 = _writeMeta(kDeletedRemote, QString::number(report.deletedRemote));
        co_await w4;
        auto w5 = _writeMeta(kDeletedLocal, QString::number(report.deletedLocal));
        co_await w5;
        if (report.error) {
            auto w6 = _writeMeta(kError, *report.error);
            co_await w6;
        } else {
            auto removing = db_.run([](const SqlConnection& c) { SyncDao::deleteMeta(c, {kError}); });
            co_await removing;
        }
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC] _persistLastReport failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> SyncService::_writeMeta(QString key, QString value) {
    const QDateTime now = db_.now();
    auto writing = db_.run([key, value, now](const SqlConnection& c) { SyncDao::writeMeta(c, key, value, now); });
    co_await writing;
}

QCoro::Task<std::optional<QString>> SyncService::_readMeta(QString key) {
    auto reading = db_.run([key](const SqlConnection& c) { return SyncDao::readMeta(c, key); });
    co_return co_await reading;
}

QCoro::Task<std::optional<SyncReport>> SyncService::loadLastPersistedReport() {
    auto r0 = _readMeta(kLastSyncAt);
    const std::optional<QString> at = co_await r0;
    if (!at || at->isEmpty()) co_return std::nullopt;
    const std::optional<QDateTime> time = UtcTimeText::parse(*at);
    SyncReport report;
    auto r1 = _readMeta(kPushed);
    report.pushed = countOf(co_await r1);
    auto r2 = _readMeta(kPulled);
    report.pulled = countOf(co_await r2);
    auto r3 = _readMeta(kDeletedRemote);
    report.deletedRemote = countOf(co_await r3);
    auto r4 = _readMeta(kDeletedLocal);
    report.deletedLocal = countOf(co_await r4);
    auto r5 = _readMeta(kError);
    const std::optional<QString> error = co_await r5;
    if (error && !error->isEmpty()) report.error = error;
    setLastReport(report, time ? std::optional<QDateTime>(time->toLocalTime()) : std::nullopt);
    co_return report;
}

}  // namespace quillora
