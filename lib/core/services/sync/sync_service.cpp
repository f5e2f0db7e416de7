/*
 * Runs the sync from start to stored result, one run at a time. syncNow() takes the running_ flag,
 * obtains the key, confirms the device slot, lets runSteps() push and then pull, and stores the
 * report. The timers of requestSync() and startAutoSync() reach it through _safeSync(), which
 * skips its turn when a run is under way, whereas a direct syncNow() waits for it. The last report
 * lives both in memory and as meta entries in the database, from which loadLastPersistedReport()
 * restores it.
 */
#include "core/services/sync/sync_service.h"


#include <functional>
#include <vector>

#include "core/database/app_database.h"
#include "core/database/daos/sync_dao.h"
#include "core/services/sync/backend_client.h"
#include "core/services/sync/sync_key_source.h"
#include "core/services/sync/utc_time_text.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/utils/signal_wait.h"

namespace quillora {

namespace {

// _persistLastReport() and loadLastPersistedReport() meet only through these texts. Changing one
// leaves the stored value unread: a count would load as 0, and without the time entry no report
// would load at all.
const QString kLastSyncAt = QStringLiteral("last_sync_at");
const QString kPushed = QStringLiteral("last_sync_pushed");
const QString kPulled = QStringLiteral("last_sync_pulled");
const QString kDeletedRemote = QStringLiteral("last_sync_deleted_remote");
const QString kDeletedLocal = QStringLiteral("last_sync_deleted_local");
const QString kError = QStringLiteral("last_sync_error");
const QString kNotApplied = QStringLiteral("last_sync_not_applied");
const QString kFailure = QStringLiteral("last_sync_failure");
const QString kFailureStatus = QStringLiteral("last_sync_failure_status");

// Stored counts are text, so "12" gives 12, while a missing entry, "abc" or a number too large for
// int gives 0 instead of an error.
int countOf(const std::optional<QString>& text) {
    bool ok = false;
    const int value = text ? text->toInt(&ok) : 0;
    return ok ? value : 0;
}

// It adds rather than assigns, because runSteps() calls it once for each finished pull step and
// once more for the applied part of a failed one.
void add(SyncReport& report, const SyncPullResult& pull) {
    report.pulled += pull.applied;
    report.deletedLocal += pull.deletedLocal;
    report.notApplied += pull.notApplied;
}

}  // namespace

// The pusher keeps references to the database and the backend, so both must outlive this object.
SyncService::SyncService(AppDatabase& database, SyncKeySource& keys, BackendClient& backend, QObject* parent)
    : QObject(parent), db_(database), keys_(keys), backend_(backend), pusher_(database, backend), puller_(database, backend) {}

SyncService::~SyncService() = default;

bool SyncService::signedIn() const { return backend_.config().isConfigured() && backend_.currentSession(); }

// Several callers may wait on the same runEnded signal. The first to resume takes the flag, so the
// others must test running_ again and go on waiting. The early exits below return a failed report
// without storing it, and the last stored report stays as it was.
QCoro::Task<SyncReport> SyncService::syncNow() {
    SyncReport report;
    while (running_ && signedIn()) co_await SignalWait(this, &SyncService::runEnded);
    // Tested again after the wait, since the session may have ended meanwhile; the loop also stops
    // for that reason.
    if (!signedIn()) {
        report.fail({SyncFailure::Cause::notSignedIn}, QStringLiteral("not signed in"));
        co_return report;
    }
    // No co_await lies between the loop's last test and this line, so no other call on this thread
    // can take the flag in between.
    running_ = true;
    // Cleared however the run ends, so that a failure cannot leave every later run waiting.
    struct RunningFlag {
        SyncService* self;
        ~RunningFlag() {
            // The flag must fall before the signal goes out: a waiter resumed by runEnded tests
            // running_ at once and would otherwise wait again.
            self->running_ = false;
            emit self->runEnded();
        }
    } flag{this};
    auto loading = keys_.loadFromKeychain();
    const std::optional<QByteArray> key = co_await loading;
    if (!key) {
        report.fail({SyncFailure::Cause::keyUnavailable}, QStringLiteral("sync locked: master key unavailable"));
        co_return report;
    }
    auto confirming = keys_.confirmDeviceSlot();
    const bool slotHeld = co_await confirming;
    if (!slotHeld) {
        report.fail({SyncFailure::Cause::deviceDeactivated}, QStringLiteral("sync locked: this device was deactivated"));
        co_return report;
    }
    // runSteps() puts a step's failure into the report instead of throwing, so failed runs are
    // stored below as well.
    auto running = runSteps(*key);
    report = co_await running;
    auto storing = _persistLastReport(report);
    co_await storing;
    co_return report;
}

// Runs the steps strictly one after another. The first exception skips all steps after it, so a
// failed push means that nothing is pulled, but the counts gathered until then stay in the report.
QCoro::Task<SyncReport> SyncService::runSteps(QByteArray key) {
    SyncReport report;
    QString step;
    // Parents go up before their children and come down before them, so a note never
    // arrives at a peer before the project it lies in.
    auto tombstones = [this](const char* entity, const char* table) {
        // The inner lambda copies entity and table because it is called after the outer one has
        // returned.
        return [this, entity, table] {
            return pusher_.pushTombstones(QString::fromLatin1(entity), QString::fromLatin1(table));
        };
    };
    // `count` names the report field that a step's result is added to. It also tells record steps
    // from deletion steps when a failure is worked out after the loops.
    struct PushStep {
        const char* name;
        std::function<QCoro::Task<int>()> run;
        int SyncReport::*count;
    };
    // Building the list starts nothing; each step begins when the loop calls its run(). The
    // lambdas refer to `key` in this coroutine's frame, which outlives the steps because each one
    // is awaited here.
    const std::vector<PushStep> pushes = {
        {"push projects", [&] { return pusher_.pushProjects(key); }, &SyncReport::pushed},
        {"push project deletions", tombstones("project", "sync_projects"), &SyncReport::deletedRemote},
        {"push tags", [&] { return pusher_.pushTags(key); }, &SyncReport::pushed},
        {"push tag deletions", tombstones("tag", "sync_tags"), &SyncReport::deletedRemote},
        {"push notes", [&] { return pusher_.pushNotes(key); }, &SyncReport::pushed},
        {"push note deletions", tombstones("note", "sync_notes"), &SyncReport::deletedRemote},
        {"push note-tag links", [&] { return pusher_.pushNoteTags(); }, &SyncReport::pushed},
        {"push note-tag link deletions", [&] { return pusher_.pushNoteTagTombstones(); }, &SyncReport::deletedRemote},
        {"push tasks", [&] { return pusher_.pushTasks(key); }, &SyncReport::pushed},
        {"push task deletions", tombstones("task", "sync_tasks"), &SyncReport::deletedRemote},
    };
    struct PullStep {
        const char* name;
        std::function<QCoro::Task<SyncPullResult>()> run;
    };
    const std::vector<PullStep> pulls = {
        {"pull projects", [&] { return puller_.pullProjects(key); }},
        {"pull tags", [&] { return puller_.pullTags(key); }},
        {"pull notes", [&] { return puller_.pullNotes(key); }},
        {"pull note-tag links", [&] { return puller_.pullNoteTags(); }},
        {"pull tasks", [&] { return puller_.pullTasks(key); }},
    };
    // These two tell the code after the try where a failure struck. If projects sent 3 rows and
    // the tag step fails after 500 were acknowledged, pushed becomes 503. A failed deletion step
    // adds nothing, because acknowledgedRows() would still hold the preceding record step's rows,
    // which are already counted.
    const PushStep* pushing = nullptr;
    bool pullingNow = false;
    try {
        for (const PushStep& push : pushes) {
            step = QString::fromLatin1(push.name);
            pushing = &push;
            auto running = push.run();
            report.*push.count += co_await running;
        }
        // Cleared before pulling, so that a pull failure does not add the last record step's rows
        // a second time.
        pushing = nullptr;
        pullingNow = true;
        for (const PullStep& pull : pulls) {
            step = QString::fromLatin1(pull.name);
            auto running = pull.run();
            const SyncPullResult result = co_await running;
            add(report, result);
        }
    } catch (...) {
        // A step that throws never reaches its own addition in the loop, so the partial counts
        // added below are not counted twice.
        report.fail(SyncFailure::caught(std::current_exception()), exceptionText(std::current_exception()));
    }
    // The batches of a failed record step that the backend took are pushed all the same.
    if (report.error && pushing && pushing->count == &SyncReport::pushed) report.pushed += pusher_.acknowledgedRows();
    // So are the pages of a failed pull step that were applied.
    if (report.error && pullingNow) add(report, puller_.appliedBeforeFailure());
    if (report.error) Logger::print(QStringLiteral("[SYNC] syncNow failed: %1\n    during: %2").arg(*report.error, step));
    // Rows that could not be applied are kept and tried again by every run; they do not
    // make a run whose every step succeeded a failure (the report counts them).
    if (report.notApplied > 0)
        Logger::print(QStringLiteral("[SYNC] %1 backend row(s) not applied, kept for the next run").arg(report.notApplied));
    co_return report;
}

// Each request discards the pending one and starts the delay anew. With a delay of 2000 ms,
// requests at 0 and 500 ms lead to one run, at 2500 ms.
void SyncService::requestSync(std::chrono::milliseconds delay) {
    if (debounce_) debounce_->stop();
    debounce_ = std::make_unique<QTimer>();
    debounce_->setSingleShot(true);
    connect(debounce_.get(), &QTimer::timeout, this, [this] { _safeSync(QStringLiteral("debounced")); });
    debounce_->start(delay);
}

// The first run comes after a whole interval, not at once. A second call replaces the timer and so
// starts the interval again.
void SyncService::startAutoSync() {
    periodic_ = std::make_unique<QTimer>();
    connect(periodic_.get(), &QTimer::timeout, this, [this] { _safeSync(QStringLiteral("periodic")); });
    periodic_->start(autoSyncInterval);
    Logger::print(QStringLiteral("[SYNC] startAutoSync interval=120s"));
}

// This also cancels a run still pending from requestSync(). A run already in progress is not
// stopped.
void SyncService::stopAutoSync() {
    periodic_.reset();
    debounce_.reset();
}

// Skipping is enough for the timers, as the periodic one comes round again. guardedRunFinished is
// emitted only for an attempt that passed both guards, whether it succeeded or failed.
QCoro::Task<void> SyncService::_safeSync(QString reason) {
    if (running_) {
        Logger::print(QStringLiteral("[SYNC] _safeSync(%1) skipped \u2014 already running").arg(reason));
        co_return;
    }
    if (!signedIn()) co_return;
    try {
        auto running = syncNow();
        // A failed step arrives here as a report with its error text; the catch below is for
        // exceptions thrown outside the steps, such as while the key is loaded.
        const SyncReport report = co_await running;
        Logger::print(QStringLiteral("[SYNC] auto(%1) %2").arg(reason, report.toString()));
    } catch (const std::exception& e) {
        // Nobody awaits a guarded run: its failure ends here, in the log.
        Logger::print(QStringLiteral("[SYNC] auto(%1) failed: %2").arg(reason, QString::fromUtf8(e.what())));
    }
    emit guardedRunFinished();
}

// Only resets the stored state and starts no run: the caller must ask for one, or wait for the
// next timer. The marks and the puller's meta entries are cleared in a single database call.
QCoro::Task<void> SyncService::forceFullSync() {
    auto clearing = db_.run([](const SqlConnection& c) {
        SyncDao::clearSyncMarks(c);
        SyncDao::deleteMeta(c, SyncPuller::metaKeys());
    });
    co_await clearing;
    Logger::print(QStringLiteral("[SYNC] forceFullSync: cleared cursors, next syncNow re-syncs all"));
}

// Both fields are set before the signal, so a slot that reads them sees a report together with its
// own time.
void SyncService::setLastReport(const SyncReport& report, std::optional<QDateTime> at) {
    lastReport_ = report;
    lastSyncAt_ = at;
    emit lastReportChanged();
}

QCoro::Task<void> SyncService::_persistLastReport(SyncReport report) {
    const QDateTime now = db_.now();
    // Memory comes first, so listeners get the new report even if storing it fails. Such a failure
    // is logged below and does not reach syncNow(), which still returns its report.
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
        auto w5b = _writeMeta(kNotApplied, QString::number(report.notApplied));
        co_await w5b;
        if (report.error) {
            auto w6 = _writeMeta(kError, *report.error);
            co_await w6;
            // An error without a cause is stored under the name of a default SyncFailure, so the
            // entry from an earlier failure is overwritten.
            const SyncFailure failure = report.failure.value_or(SyncFailure{});
            auto w7 = _writeMeta(kFailure, failure.name());
            co_await w7;
            auto w8 = _writeMeta(kFailureStatus, QString::number(failure.status));
            co_await w8;
        } else {
            // After a good run the old failure entries must go, or loadLastPersistedReport() would
            // find them and report the run as failed.
            auto removing = db_.run([](const SqlConnection& c) { SyncDao::deleteMeta(c, {kError, kFailure, kFailureStatus}); });
            co_await removing;
        }
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC] _persistLastReport failed: ") + QString::fromUtf8(e.what()));
    }
}

// The key and value are taken by value and copied into the lambda, so they stay valid while the
// coroutine is suspended.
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
    // The time entry stands for the whole report: without it the method answers none and leaves
    // the report in memory untouched.
    if (!at || at->isEmpty()) co_return std::nullopt;
    // A time that does not parse does not discard the report; it is loaded with no time.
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
    auto r4b = _readMeta(kNotApplied);
    report.notApplied = countOf(co_await r4b);
    auto r5 = _readMeta(kError);
    const std::optional<QString> error = co_await r5;
    // The cause and status are read only beside an error text, so a report without one has
    // neither.
    if (error && !error->isEmpty()) {
        // A report stored before its cause was kept reads as a failure of another kind.
        auto r6 = _readMeta(kFailure);
        const std::optional<QString> cause = co_await r6;
        auto r7 = _readMeta(kFailureStatus);
        const int status = countOf(co_await r7);
        report.fail({SyncFailure::causeNamed(cause.value_or(QString())), status}, *error);
    }
    // Loading also replaces the report in memory and emits lastReportChanged, just as a finished
    // run does.
    setLastReport(report, time ? std::optional<QDateTime>(time->toLocalTime()) : std::nullopt);
    co_return report;
}

}  // namespace quillora
