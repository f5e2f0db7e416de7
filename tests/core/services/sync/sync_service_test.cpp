/*
 * Drives the sync service against a loopback backend, from the guards before a run to the rows two
 * devices exchange. Runs start in two ways: requestSync debounces and skips when a run is in
 * progress, while syncNow, which the direct runs use, waits its turn. Timing tests watch the
 * service's signals, the captured log and the server's request count, and slow the answers to hold
 * a run open. Other tests read the notes and sync_meta tables to see what a run stored, which a
 * second service on the same database must read back as the same report.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>

#include "core/services/sync/sync_crypto.h"
#include "core/services/sync/utc_time_text.h"
#include "sync_test_device.h"

namespace quillora::test {
namespace {

// Epoch seconds for rows inserted with raw SQL; being fixed, they lie before the 2030 times used
// for the backend's rows.
const qint64 T0 = 1'750'000'000;

// Gives each test a fresh backend and a way to make it slow. The assertions in SetUp are fatal, so
// a test body does not run against a server that failed to start.
class SyncServiceTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL, so the schema's own policies meet the client.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
    }
    // Every request is answered with an empty list after `delayMs`, so that a run lasts.
    void answerSlowly(int delayMs) {
        // An interceptor that returns a response replaces the backend's own answer; one that
        // returns nullopt lets the request through. The empty list leaves a run nothing to pull,
        // so its length depends only on the number of requests and the delay.
        server.setInterceptor([delayMs](const LoopbackHttpServer::Request&) -> std::optional<LoopbackHttpServer::Response> {
            LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::json(200, "[]");
            slow.delayMs = delayMs;
            return slow;
        });
    }
    LoopbackBackendServer server;
};

// The guards are reached in turn: each step mends the condition before it and breaks the next, so
// the report shows which one answered. A guarded answer is returned to the caller but leaves no
// trace: no sync_meta row, no request and no last report.
TEST_F(SyncServiceTest, TheGuardsAnswerAtOnceAndStoreNothing) {
    SyncTestDevice device(server, "alice", "token-alice");
    device.signOut();
    EXPECT_EQ(device.sync(), (SyncReport{0, 0, 0, 0, QString("not signed in"), 0, SyncFailure{SyncFailure::Cause::notSignedIn}}));
    device.signedIn = true;
    device.keys.key.reset();
    EXPECT_EQ(device.sync(), (SyncReport{0, 0, 0, 0, QString("sync locked: master key unavailable"), 0,
                                         SyncFailure{SyncFailure::Cause::keyUnavailable}}));
    device.keys.key = testMasterKey();
    device.keys.slotHeld = false;
    EXPECT_EQ(device.sync(), (SyncReport{0, 0, 0, 0, QString("sync locked: this device was deactivated"), 0,
                                         SyncFailure{SyncFailure::Cause::deviceDeactivated}}));
    EXPECT_EQ(device.t.scalar("SELECT COUNT(*) FROM sync_meta"), SqlValue(qint64(0)));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(device.service->lastReport(), std::nullopt);
}

// A locked device still logs its report and emits guardedRunFinished, but a signed-out one stays
// silent in both, so that being signed out does not fill the log.
TEST_F(SyncServiceTest, AGuardedRunLogsItsReportButNothingWhenSignedOut) {
    SyncTestDevice device(server, "alice", "token-alice");
    QSignalSpy finished(device.service.get(), &SyncService::guardedRunFinished);
    LogCapture log;
    device.keys.key.reset();
    device.service->requestSync(std::chrono::milliseconds(1));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(log.count("[SYNC] auto(debounced) SyncReport(pushed=0, pulled=0, deletedRemote=0, deletedLocal=0, "
                        "error=sync locked: master key unavailable)"),
              1);

    device.signOut();
    log.lines.clear();
    device.service->requestSync(std::chrono::milliseconds(1));
    // Waiting out 300 ms lets the 1 ms request come due; checking the log straight away would pass
    // without the timer having fired.
    EXPECT_FALSE(finished.wait(300));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(SyncServiceTest, RequestsWithinTheDelayGiveOneRun) {
    SyncTestDevice device(server, "alice", "token-alice");
    QSignalSpy finished(device.service.get(), &SyncService::guardedRunFinished);
    device.service->requestSync(std::chrono::milliseconds(200));
    device.service->requestSync(std::chrono::milliseconds(200));
    device.service->requestSync(std::chrono::milliseconds(200));
    ASSERT_TRUE(finished.wait(5000));
    // The quiet time must be longer than the 200 ms delay, or a second run still waiting on its
    // timer would be missed.
    EXPECT_FALSE(finished.wait(500));
    EXPECT_EQ(finished.size(), 1);
    device.service->stopAutoSync();
}

// The wait is six times the 50 ms delay, so a request that outlived the stop would have run by
// then.
TEST_F(SyncServiceTest, AStopCancelsAPendingRequest) {
    SyncTestDevice device(server, "alice", "token-alice");
    QSignalSpy finished(device.service.get(), &SyncService::guardedRunFinished);
    device.service->requestSync(std::chrono::milliseconds(50));
    device.service->stopAutoSync();
    EXPECT_FALSE(finished.wait(300));
}

TEST_F(SyncServiceTest, AGuardedRunWhileAnotherRunsIsSkipped) {
    SyncTestDevice device(server, "alice", "token-alice");
    // A run makes five reads, so 150 ms for each keeps it busy for about 750 ms if they go one
    // after another, ample time for the second request to come due inside it.
    answerSlowly(150);
    QSignalSpy finished(device.service.get(), &SyncService::guardedRunFinished);
    LogCapture log;
    device.service->requestSync(std::chrono::milliseconds(1));
    // The second request may only be made once the run has begun. Made earlier, it would be merged
    // by the debounce and nothing would be skipped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(device.service->isRunning()); }, 5000));
    device.service->requestSync(std::chrono::milliseconds(1));
    ASSERT_TRUE(finished.wait(10000));
    // A first signal alone does not show which of the two requests it belongs to. Waiting for
    // another gives the real run time to log its report before the lines are counted; a timeout
    // here is no failure.
    if (finished.size() < 2) finished.wait(500);
    EXPECT_EQ(log.count(QString::fromUtf8("[SYNC] _safeSync(debounced) skipped \u2014 already running")), 1);
    EXPECT_EQ(log.count("[SYNC] auto(debounced) SyncReport("), 1);
}

// Counts requests at the backend instead of signals: four requests 150 ms ahead must end in one
// POST for each table with a pending row and one read of the notes. Both rows are pending because
// they were inserted without a sync time.
TEST_F(SyncServiceTest, ADebounceOfSeveralRequestsSendsEachPendingRowOnce) {
    SyncTestDevice device(server, "alice", "token-alice");
    device.t.execute("INSERT INTO notes (id, title, created_at, updated_at) VALUES ('n1', 'one', ?, ?)", {T0, T0});
    device.t.execute("INSERT INTO tasks (id, note_id, title, created_at, updated_at) VALUES ('k1', 'n1', 'K', ?, ?)", {T0, T0});
    QSignalSpy finished(device.service.get(), &SyncService::guardedRunFinished);
    for (int i = 0; i < 4; ++i) device.service->requestSync(std::chrono::milliseconds(150));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.wait(400));
    EXPECT_EQ(server.count("POST", "/sync_notes"), 1);
    EXPECT_EQ(server.count("POST", "/sync_tasks"), 1);
    EXPECT_EQ(server.count("GET", "/sync_notes"), 1);
    EXPECT_EQ(server.rows("sync_notes").size(), 1);
}

TEST_F(SyncServiceTest, OneGuardCoversEveryRunAndADirectRunWaitsItsTurn) {
    SyncTestDevice device(server, "alice", "token-alice");
    answerSlowly(100);
    // How many requests had reached the backend each time a run ended.
    QList<int> requestsAtEnd;
    // runEnded is used because it fires for direct runs as well as guarded ones, which
    // guardedRunFinished would not show. The counts give the order: 5 then 10 means that the
    // second run sent nothing before the first had ended, while overlapping runs would give a
    // first count above 5.
    QObject::connect(device.service.get(), &SyncService::runEnded,
                     [&] { requestsAtEnd << int(server.requests().size()); });
    LogCapture log;
    device.service->requestSync(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(device.service->isRunning()); }, 5000));
    // A direct run while the guarded one is in progress waits for it instead of overlapping it ...
    const SyncReport direct = device.sync();
    EXPECT_EQ(direct.error, std::nullopt);
    // Fatal, since the two lines below index into the list.
    ASSERT_EQ(requestsAtEnd.size(), 2);
    EXPECT_EQ(requestsAtEnd[0], 5);  // the five reads of the first run, none of the second
    EXPECT_EQ(requestsAtEnd[1], 10);
    // ... and a guarded request during a direct run is skipped.
    auto running = device.service->syncNow();
    // The two finished runs made ten requests, so an eleventh proves that the third run holds the
    // guard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(server.requests().size() > 10); }, 5000));
    device.service->requestSync(std::chrono::milliseconds(1));
    TaskWaiter::wait(std::move(running));
    QTest::qWait(50);
    // Exactly one skip in the whole test also shows that the direct run above waited without being
    // logged as skipped.
    EXPECT_EQ(log.count(QString::fromUtf8("[SYNC] _safeSync(debounced) skipped \u2014 already running")), 1);
}

TEST_F(SyncServiceTest, AnUnconfiguredBackendCountsAsSignedOut) {
    SyncTestDevice device(server, "alice", "token-alice");
    // The session is valid here and only the configuration is empty, so the "not signed in" answer
    // can come from nothing but the missing configuration.
    BackendClient unconfigured(BackendConfig{}, [] { return std::optional<BackendSession>(BackendSession{"alice", "t"}); });
    SyncService service(device.t.db(), device.keys, unconfigured);
    QSignalSpy finished(&service, &SyncService::guardedRunFinished);
    LogCapture log;
    EXPECT_EQ(TaskWaiter::wait(service.syncNow()),
              (SyncReport{0, 0, 0, 0, QString("not signed in"), 0, SyncFailure{SyncFailure::Cause::notSignedIn}}));
    service.requestSync(std::chrono::milliseconds(1));
    EXPECT_FALSE(finished.wait(300));
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

// Only the state and the log line are checked; the 120 s interval is too long to wait for a tick.
TEST_F(SyncServiceTest, AutoSyncStartsAndStops) {
    SyncTestDevice device(server, "alice", "token-alice");
    LogCapture log;
    device.service->startAutoSync();
    EXPECT_TRUE(device.service->isAutoSyncActive());
    EXPECT_EQ(log.count("[SYNC] startAutoSync interval=120s"), 1);
    device.service->stopAutoSync();
    EXPECT_FALSE(device.service->isAutoSyncActive());
}

// The report lives in sync_meta as one text value for each key, so a service that has run nothing
// can rebuild it. Loading also restores lastSyncAt. A damaged count reads as 0 and the others keep
// their values, but without last_sync_at there is no report at all.
TEST_F(SyncServiceTest, TheStoredReportSurvivesAndIsReadBackLeniently) {
    SyncTestDevice device(server, "alice", "token-alice");
    device.t.execute("INSERT INTO notes (id, created_at, updated_at) VALUES ('n1', ?, ?)", {T0, T0});
    const SyncReport report = device.sync();
    EXPECT_EQ(device.t.scalar("SELECT value FROM sync_meta WHERE key = 'last_sync_at'"),
              SqlValue(UtcTimeText::format(device.t.now())));
    EXPECT_EQ(device.t.scalar("SELECT value FROM sync_meta WHERE key = 'last_sync_pushed'"), SqlValue(QString("1")));

    SyncService fresh(device.t.db(), device.keys, *device.client);
    EXPECT_EQ(TaskWaiter::wait(fresh.loadLastPersistedReport()), report);
    EXPECT_EQ(fresh.lastSyncAt(), device.t.now());

    device.t.execute("UPDATE sync_meta SET value = 'abc' WHERE key = 'last_sync_pulled'");
    device.t.execute("UPDATE sync_meta SET value = '7' WHERE key = 'last_sync_pushed'");
    // The same service loads again after each change and must return the new values, so a load has
    // to read the table each time and not reuse its first result.
    EXPECT_EQ(TaskWaiter::wait(fresh.loadLastPersistedReport())->pulled, 0);
    EXPECT_EQ(TaskWaiter::wait(fresh.loadLastPersistedReport())->pushed, 7);
    device.t.execute("DELETE FROM sync_meta WHERE key = 'last_sync_at'");
    EXPECT_EQ(TaskWaiter::wait(fresh.loadLastPersistedReport()), std::nullopt);
}

// One way for the backend to fail, with what the report must then say. The error is matched as a
// part of the text, the failure as a whole, including the HTTP status where there is one.
struct DeadBackendCase {
    const char* name;
    std::function<std::optional<LoopbackHttpServer::Response>(const LoopbackHttpServer::Request&)> answer;
    const char* error;
    SyncFailure failure;
    bool pushGoesThrough;  // the failure comes only after the push steps
};

TEST_F(SyncServiceTest, AFailingBackendLosesNothingAndTheNextRunRetries) {
    const QList<DeadBackendCase> cases{
        {"401 on every call",
         [](const LoopbackHttpServer::Request&) {
             return std::optional(LoopbackHttpServer::Response::json(401, R"({"message":"JWT expired"})"));
         },
         "backend refused the request (HTTP 401): JWT expired", {SyncFailure::Cause::sessionRefused}, false},
        {"500 on every call",
         [](const LoopbackHttpServer::Request&) {
             return std::optional(LoopbackHttpServer::Response::json(500, R"({"message":"disk full"})"));
         },
         "backend error (HTTP 500): disk full", {SyncFailure::Cause::backendStatus, 500}, false},
        {"malformed JSON on the first read",
         [](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
             // Only reads get the cut-off JSON. Writes fall through to the real backend, so the
             // push succeeds and the run fails in the pull that follows.
             if (r.method == "GET") return LoopbackHttpServer::Response::json(200, "[{\"id\":");
             return std::nullopt;
         },
         "backend answered with malformed JSON", {SyncFailure::Cause::backendAnswer}, true},
        {"connection dropped",
         [](const LoopbackHttpServer::Request&) { return std::optional(LoopbackHttpServer::Response::dropped()); },
         "backend unreachable", {SyncFailure::Cause::network}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own backend, so rows and the interceptor of one case cannot reach the
        // next.
        LoopbackBackendServer backend;
        ASSERT_TRUE(backend.listen());
        // The token is long enough not to turn up in an error message by chance, which gives the
        // check below its meaning.
        SyncTestDevice device(backend, "alice", "token-alice-0123456789abcdef0123456789");
        device.t.execute("INSERT INTO notes (id, title, created_at, updated_at) VALUES ('n1', 'mine', ?, ?)", {T0, T0});
        backend.putRaw("sync_notes", QJsonObject{{"id", "n1"}, {"user_id", "alice"}, {"updated_at", "2030-01-01T00:00:00Z"},
                                                 {"created_at", "2030-01-01T00:00:00Z"},
                                                 {"ciphertext", SyncCrypto::encryptJsonToBase64(testMasterKey(), {{"title", "theirs"}})}});
        // A first good run sets the marks; the failing one must leave them.
        device.sync();
        // T0 + 999999999 is 2749999999, a time in 2057, so the edit is newer than the backend's
        // copy from 2030 and must survive the pull of the next run.
        device.t.execute("UPDATE notes SET title = 'edited', updated_at = ? WHERE id = 'n1'", {T0 + 999999999});
        // The pull mark must stay where it was when a run fails: moved forward, it would make the
        // next run pass over rows that never arrived.
        const SqlValue lastSync = device.t.scalar("SELECT value FROM sync_meta WHERE key = 'last_pull_at_notes'");
        backend.setInterceptor(c.answer);
        const SyncReport failed = device.sync();
        ASSERT_TRUE(failed.error);
        EXPECT_TRUE(failed.error->contains(c.error)) << failed.error->toStdString();
        EXPECT_FALSE(failed.error->contains(device.token));
        EXPECT_EQ(failed.failure, c.failure);
        // The stored report keeps the cause; one this version does not know reads as another kind.
        SyncService fresh(device.t.db(), device.keys, *device.client);
        EXPECT_EQ(TaskWaiter::wait(fresh.loadLastPersistedReport()), failed);
        // An unknown cause falls back to Cause::other and the error text is kept, so a stored
        // report remains readable.
        device.t.execute("UPDATE sync_meta SET value = 'aCauseOfLater' WHERE key = 'last_sync_failure'");
        const std::optional<SyncReport> unknown = TaskWaiter::wait(fresh.loadLastPersistedReport());
        ASSERT_TRUE(unknown && unknown->failure);
        EXPECT_EQ(unknown->failure->cause, SyncFailure::Cause::other);
        EXPECT_EQ(unknown->error, failed.error);
        EXPECT_EQ(device.t.scalar("SELECT title FROM notes WHERE id = 'n1'"), SqlValue(QString("edited")));
        EXPECT_EQ(device.t.scalar("SELECT value FROM sync_meta WHERE key = 'last_pull_at_notes'"), lastSync);
        // 1 means that the note is still pending. When the push went through before the failure,
        // synced_at has caught up and the result is 0, which is why the next run pushes 0 rows in
        // that case and 1 in the others.
        EXPECT_EQ(device.t.scalar("SELECT synced_at < updated_at FROM notes WHERE id = 'n1'"),
                  SqlValue(qint64(c.pushGoesThrough ? 0 : 1)));

        backend.setInterceptor({});
        const SyncReport next = device.sync();
        EXPECT_EQ(next.error, std::nullopt);
        EXPECT_EQ(next.failure, std::nullopt);
        // A good run has to clear the stored failure as well, or a restart would show the old
        // cause next to a successful report.
        EXPECT_EQ(TaskWaiter::wait(fresh.loadLastPersistedReport())->failure, std::nullopt);
        EXPECT_EQ(next.pushed, c.pushGoesThrough ? 0 : 1);
        EXPECT_EQ(device.t.scalar("SELECT title FROM notes WHERE id = 'n1'"), SqlValue(QString("edited")));
    }
}

// Follows one set of rows through both devices of a user. Each device has its own database and
// clock, so rows meet only through the backend, and each sync sends and fetches in one call.
TEST_F(SyncServiceTest, TwoDevicesShareNotesTagsTasksAndDeletions) {
    SyncTestDevice laptop(server, "alice", "token-laptop");
    SyncTestDevice desktop(server, "alice", "token-desktop");
    SyncTestDevice stranger(server, "mallory", "token-mallory");
    // Rows inserted without times take the store's own clock: the devices' clocks follow it.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    laptop.t.setNow(now);
    desktop.t.setNow(now);

    awaitTask(laptop.t.db().insertProject(ProjectsCompanion::insert("p1", "Trip")));
    awaitTask(laptop.t.db().insertTag(TagsCompanion::insert("t1", "travel")));
    NotesCompanion note = NotesCompanion::insert("n1");
    note.title = QString("Pack");
    note.projectId = QString("p1");
    awaitTask(laptop.t.db().insertNote(note));
    awaitTask(laptop.t.db().addTagToNote("n1", "t1"));
    awaitTask(laptop.t.db().createTask(TasksCompanion::insert("k1", "n1", "Passport")));
    // Project, tag, note, the link between note and tag, and task: the link counts as a row of its
    // own, here and in the five pulled below.
    EXPECT_EQ(laptop.sync().pushed, 5);

    const SyncReport arrived = desktop.sync();
    EXPECT_EQ(arrived.error, std::nullopt);
    EXPECT_EQ(arrived.pulled, 5);
    EXPECT_EQ(awaitTask(desktop.t.db().getNoteById("n1"))->title, "Pack");
    EXPECT_EQ(awaitTask(desktop.t.db().getTagIdsForNote("n1")), QStringList{"t1"});
    EXPECT_EQ(awaitTask(desktop.t.db().getTaskById("k1"))->title, "Passport");
    EXPECT_EQ(stranger.sync().pulled, 0);  // another user sees none of it

    // The desktop edits the note later; the laptop removes the link and the task.
    desktop.t.advance(60);
    // Only the title is set, so the update leaves the other fields alone.
    awaitTask(desktop.t.db().updateNoteFields("n1", NoteFieldsUpdate{.title = QString("Pack light")}));
    EXPECT_EQ(desktop.sync().pushed, 1);
    // The laptop's clock is now 30 s behind the desktop's, and it has not yet seen the new title.
    // Its run must send two deletions and still take the edit, since its own copy of the note is
    // unchanged.
    laptop.t.advance(30);
    awaitTask(laptop.t.db().removeTagFromNote("n1", "t1"));
    awaitTask(laptop.t.db().deleteTask("k1"));
    const SyncReport laptopRun = laptop.sync();
    EXPECT_EQ(laptopRun.deletedRemote, 2);
    EXPECT_EQ(awaitTask(laptop.t.db().getNoteById("n1"))->title, "Pack light");

    desktop.sync();
    EXPECT_EQ(awaitTask(desktop.t.db().getTaskById("k1")), std::nullopt);
    // The removal keeps the link's created_at but moves its change stamp: it arrives at once.
    EXPECT_TRUE(awaitTask(desktop.t.db().getTagIdsForNote("n1")).isEmpty());
}

}  // namespace
}  // namespace quillora::test
