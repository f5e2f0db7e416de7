/*
 * Tests how a sync run brings backend rows into a device's local database. A test plants rows in a
 * loopback backend, inserts local state through SQL, runs the device's sync and compares the
 * report's counts, the local tables and the bookkeeping in sync_meta. That table holds cursors
 * under last_pull_at_, rows to try again under last_pull_retry_, and the place of an unfinished
 * read under last_pull_resume_. Two timelines run side by side: times written by devices near T0,
 * and the backend's change stamps taken from serverNow. Moving serverNow forward carries later
 * reads beyond rows planted earlier.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QUrl>

#include "core/database/daos/system_seed_dao.h"
#include "core/services/sync/sync_crypto.h"
#include "core/services/sync/utc_time_text.h"
#include "sync_test_device.h"

namespace quillora::test {
namespace {

// Base for the times that devices write into rows. It lies far from serverNow, so a cursor that
// followed updated_at instead of the change stamp would show a clearly different value.
const qint64 T0 = 1'750'000'000;

QString utc(qint64 secs) { return UtcTimeText::format(QDateTime::fromSecsSinceEpoch(secs)); }
QString seal(const QJsonObject& payload) { return SyncCrypto::encryptJsonToBase64(testMasterKey(), payload); }

class SyncPullTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL; the rows planted here carry `serverNow` as their
    // change stamp, the ones the device pushes the database's own.
    void SetUp() override {
        QString error;
        // The virtual call works because gtest runs SetUp after the whole object is constructed;
        // asked from a constructor, the base version would answer even for the derived fixture.
        if (inPostgres()) {
            ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        }
        ASSERT_TRUE(server.listen());
        // The lambda reads the member at each call, so a test moves the backend's clock simply by
        // assigning serverNow.
        server.setClock([this] { return serverNow; });
        device = std::make_unique<SyncTestDevice>(server, "alice", "token-alice");
    }
    // A row another device of alice left in the backend.
    void remote(const QString& table, QJsonObject row, const QJsonObject& payload = {}, bool withPayload = true) {
        row.insert("user_id", "alice");
        // A payload is sealed only when the row brings no ciphertext of its own, so a test can
        // plant garbage or a null. Links have no payload at all and pass withPayload as false, as
        // do deletions that carry no content.
        if (withPayload && !row.contains("ciphertext")) row.insert("ciphertext", seal(payload));
        if (!row.contains("created_at")) row.insert("created_at", utc(T0));
        server.putRaw(table, row);
    }
    virtual bool inPostgres() const { return true; }
    void sql(const QString& statement, const QList<SqlValue>& args = {}) { device->t.execute(statement, args); }
    SqlValue value(const QString& statement, const QList<SqlValue>& args = {}) { return device->t.scalar(statement, args); }

    // The backend's clock for planted rows: today's, whole seconds, so that they and the
    // device's pushes share one timeline; the devices' clocks are apart from it.
    QDateTime serverNow = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    // Declared after serverNow and before the device: destruction runs backwards, so the device
    // goes before the server it talks to, and the clock's variable outlives both.
    LoopbackBackendServer server;
    std::unique_ptr<SyncTestDevice> device;
};

TEST_F(SyncPullTest, AnEmptyStoreReceivesEveryKindAndTheCursorsFollowTheNewestRow) {
    remote("sync_projects", {{"id", "p1"}, {"is_system", false}, {"updated_at", utc(T0 + 1)}},
           {{"name", "Garden"}, {"isLocked", true}, {"sortOrder", 4}});
    remote("sync_tags", {{"id", "t1"}, {"usage_count", 2}, {"updated_at", utc(T0 + 2)}}, {{"name", "roses"}});
    remote("sync_notes", {{"id", "n1"}, {"project_id", "p1"}, {"updated_at", utc(T0 + 7)}},
           {{"title", "Plant"}, {"transcriptRaw", "QU_ENC:abc:def"}, {"durationMs", 3000}, {"projectId", "p1"},
            {"recordedAt", utc(T0 - 50)}});
    remote("sync_note_tags", {{"note_id", "n1"}, {"tag_id", "t1"}, {"created_at", utc(T0 + 3)}}, {}, false);
    remote("sync_tasks", {{"id", "k1"}, {"note_id", "n1"}, {"is_completed", false}, {"updated_at", utc(T0 + 4)}},
           {{"title", "Water"}, {"nextFireAt", utc(T0 + 3600)}});

    const SyncReport report = device->sync();
    EXPECT_EQ(report.error, std::nullopt);
    EXPECT_EQ(report.pulled, 5);
    EXPECT_EQ(report.pushed, 0);  // applied rows are marked and do not travel back

    EXPECT_EQ(value("SELECT name FROM projects WHERE id = 'p1'"), SqlValue(QString("Garden")));
    EXPECT_EQ(value("SELECT is_locked FROM projects WHERE id = 'p1'"), SqlValue(qint64(1)));
    // The payloads carry no color, so these are the values a row gets without one. They differ by
    // kind: the project's has a leading #, the tag's has none.
    EXPECT_EQ(value("SELECT color FROM projects WHERE id = 'p1'"), SqlValue(QString("#6366F1")));
    EXPECT_EQ(value("SELECT color FROM tags WHERE id = 't1'"), SqlValue(QString("6366F1")));
    EXPECT_EQ(value("SELECT usage_count FROM tags WHERE id = 't1'"), SqlValue(qint64(2)));
    EXPECT_EQ(value("SELECT transcript_raw FROM notes WHERE id = 'n1'"), SqlValue(QString("QU_ENC:abc:def")));
    EXPECT_EQ(value("SELECT status FROM notes WHERE id = 'n1'"), SqlValue(QString("synced")));
    EXPECT_EQ(value("SELECT recorded_at FROM notes WHERE id = 'n1'"), SqlValue(qint64(T0 - 50)));
    EXPECT_EQ(value("SELECT audio_path FROM notes WHERE id = 'n1'"), SqlValue());
    // synced_at takes the remote updated_at, not the time of the run. A row whose two times match
    // counts as sent, which is why the report shows nothing pushed.
    EXPECT_EQ(value("SELECT synced_at FROM notes WHERE id = 'n1'"), SqlValue(qint64(T0 + 7)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM note_tags WHERE note_id = 'n1' AND tag_id = 't1' AND synced_at IS NOT NULL"),
              SqlValue(qint64(1)));
    EXPECT_EQ(value("SELECT next_fire_at FROM tasks WHERE id = 'k1'"), SqlValue(qint64(T0 + 3600)));
    // The cursors follow the backend's change stamps, not the times the devices wrote.
    EXPECT_EQ(value("SELECT value FROM sync_meta WHERE key = 'last_pull_at_notes'"), SqlValue(UtcTimeText::format(serverNow)));
    EXPECT_EQ(value("SELECT value FROM sync_meta WHERE key = 'last_pull_at_note_tags'"),
              SqlValue(UtcTimeText::format(serverNow)));

    // Later reads start a short overlap before the cursor, and what they see again is not applied again.
    serverNow = serverNow.addSecs(600);
    EXPECT_EQ(device->sync().pulled, 0);
    // The clock was advanced by 600 seconds, so subtracting 600 gives back the cursor, and the
    // further 120 is the overlap: the read asks for stamps later than two minutes before the
    // cursor. The target is decoded first because it is percent-encoded in the request.
    EXPECT_TRUE(QUrl::fromPercentEncoding(server.requests().last().target)
                    .contains("server_updated_at=gt." + UtcTimeText::format(serverNow.addSecs(-600 - 120))));
}

TEST_F(SyncPullTest, ConflictRulesDecideBetweenTheLocalAndTheRemoteRow) {
    struct Case {
        const char* name;
        qint64 localUpdated;
        qint64 remoteUpdated;
        bool remoteDeleted;
        const char* wantTitle;  // nullptr: the local note is gone
    };
    // The columns are the local time, the remote time, whether the remote row is deleted, and the
    // title expected afterwards. A tie goes to the remote row, so T0 against T0 ends as "remote",
    // while one second in favour of the local note is enough to keep it.
    const QList<Case> cases{
        {"remote newer wins", T0, T0 + 1, false, "remote"},
        {"equal times apply the remote row", T0, T0, false, "remote"},
        {"local a second newer stays", T0 + 1, T0, false, "local"},
        {"a deletion without payload wins whatever the times", T0 + 100, T0, true, nullptr},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("n%1").arg(++i);
        // synced_at equals updated_at, so the note counts as already sent. Left null, the push
        // that comes before the pull would carry it to the backend and disturb the comparison
        // under test.
        sql("INSERT INTO notes (id, title, created_at, updated_at, synced_at) VALUES (?, 'local', ?, ?, ?)",
            {id, T0, c.localUpdated, c.localUpdated});
        QJsonObject row{{"id", id}, {"updated_at", utc(c.remoteUpdated)}};
        if (c.remoteDeleted) {
            row.insert("deleted_at", utc(c.remoteUpdated));
            row.insert("ciphertext", QJsonValue::Null);
        }
        remote("sync_notes", row, {{"title", "remote"}}, !c.remoteDeleted);
        // Each case starts from the beginning of the table, whatever the earlier cases left.
        sql("DELETE FROM sync_meta WHERE key LIKE 'last_pull_at_%'");
        device->sync();
        const SqlValue title = value("SELECT title FROM notes WHERE id = ?", {id});
        if (c.wantTitle) {
            EXPECT_EQ(title, SqlValue(QString(c.wantTitle)));
        } else {
            EXPECT_EQ(title, SqlValue());
            // The scalar is null both for a missing row and for a note with a null title, so the
            // count is what proves that the note is gone.
            EXPECT_EQ(value("SELECT COUNT(*) FROM notes WHERE id = ?", {id}), SqlValue(qint64(0)));
        }
    }
}

TEST_F(SyncPullTest, RemoteDeletionsOfEachKind) {
    sql("INSERT INTO projects (id, name, created_at, updated_at) VALUES ('p1', 'P', ?, ?)", {T0, T0});
    sql("INSERT INTO tags (id, name, created_at, updated_at) VALUES ('t1', 'T', ?, ?)", {T0, T0});
    sql("INSERT INTO notes (id, created_at, updated_at) VALUES ('n1', ?, ?), ('n2', ?, ?)", {T0, T0, T0, T0});
    sql("INSERT INTO note_tags (note_id, tag_id, created_at) VALUES ('n1', 't1', ?), ('n2', 't1', ?)", {T0, T0});
    sql("INSERT INTO tasks (id, note_id, title, created_at, updated_at) VALUES ('k1', 'n1', 'K', ?, ?)", {T0, T0});
    device->sync();  // push everything first

    const QString gone = utc(T0 + 900);
    serverNow = serverNow.addSecs(60);
    remote("sync_projects", {{"id", "p1"}, {"updated_at", gone}, {"deleted_at", gone}}, {}, false);
    remote("sync_projects", {{"id", SystemProjectIds::trash}, {"updated_at", gone}, {"deleted_at", gone}}, {}, false);
    remote("sync_tags", {{"id", "t1"}, {"updated_at", gone}, {"deleted_at", gone}}, {}, false);
    remote("sync_tasks", {{"id", "k1"}, {"updated_at", gone}, {"deleted_at", gone}}, {}, false);
    remote("sync_note_tags", {{"note_id", "n2"}, {"tag_id", "t1"}, {"created_at", gone}, {"deleted_at", gone}}, {}, false);
    const SyncReport report = device->sync();
    EXPECT_EQ(report.error, std::nullopt);
    // Five deletions were planted and four count: the project, the tag, the task and the link
    // n2:t1. The one aimed at the built-in trash project is ignored, and that project must still
    // be there.
    EXPECT_EQ(report.deletedLocal, 4);
    EXPECT_EQ(value("SELECT COUNT(*) FROM projects WHERE id = 'p1'"), SqlValue(qint64(0)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM projects WHERE id = ?", {SystemProjectIds::trash}), SqlValue(qint64(1)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM tags"), SqlValue(qint64(0)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM tasks"), SqlValue(qint64(0)));
    // A tag deletion leaves its links; the link deletion removed only its own link.
    EXPECT_EQ(value("SELECT COUNT(*) FROM note_tags WHERE note_id = 'n1'"), SqlValue(qint64(1)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM note_tags WHERE note_id = 'n2'"), SqlValue(qint64(0)));
    // Deletions that came from the backend must not be recorded as the device's own, or the next
    // run would send them back.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sync_tombstones"), SqlValue(qint64(0)));
}

TEST_F(SyncPullTest, ADeletedNoteLandsInTheTrashAndOneWhosePayloadDoesNotOpenIsKeptNotDeleted) {
    remote("sync_notes", {{"id", "n1"}, {"updated_at", utc(T0 + 5)}, {"deleted_at", utc(T0 + 5)}},
           {{"title", "old"}, {"projectId", SystemProjectIds::trash}});
    remote("sync_notes", {{"id", "n2"}, {"updated_at", utc(T0 + 5)}, {"deleted_at", utc(T0 + 5)}, {"ciphertext", "garbage"}});
    remote("sync_notes", {{"id", "n3"}, {"updated_at", utc(T0 + 5)}, {"deleted_at", utc(T0 + 5)}, {"ciphertext", ""}});
    sql("INSERT INTO notes (id, title, created_at, updated_at, synced_at) VALUES ('n2', 'mine', ?, ?, ?)", {T0, T0, T0});
    sql("INSERT INTO notes (id, created_at, updated_at, synced_at) VALUES ('n3', ?, ?, ?)", {T0, T0, T0});
    LogCapture log;
    const SyncReport report = device->sync();
    // The counters overlap: three rows arrived, yet pulled, deletedLocal and notApplied add up to
    // four, because a note that lands in the trash is both stored and deleted.
    EXPECT_EQ(report.pulled, 1);
    EXPECT_EQ(report.deletedLocal, 2);  // n1 into the trash, n3 gone for good
    EXPECT_EQ(report.notApplied, 1);
    EXPECT_EQ(report.error, std::nullopt);  // counted as a warning: every step succeeded
    EXPECT_EQ(value("SELECT trashed_at FROM notes WHERE id = 'n1'"), SqlValue(qint64(T0 + 5)));
    EXPECT_EQ(value("SELECT project_id FROM notes WHERE id = 'n1'"), SqlValue(SystemProjectIds::trash));
    EXPECT_EQ(value("SELECT title FROM notes WHERE id = 'n2'"), SqlValue(QString("mine")));
    EXPECT_EQ(value("SELECT trashed_at FROM notes WHERE id = 'n2'"), SqlValue());
    EXPECT_EQ(value("SELECT COUNT(*) FROM notes WHERE id = 'n3'"), SqlValue(qint64(0)));
    EXPECT_EQ(log.count("[SYNC] decrypt failed for note n2:"), 1);
    // Kept, it is tried again by the next run, past the cursor or not.
    serverNow = serverNow.addSecs(3600);
    // An hour later the row is far outside the two-minute overlap, so it can only come from the
    // rows remembered for another try. The local copy survives this failed attempt too.
    EXPECT_EQ(device->sync().notApplied, 1);
    EXPECT_EQ(log.count("[SYNC] decrypt failed for note n2:"), 2);
    EXPECT_EQ(value("SELECT title FROM notes WHERE id = 'n2'"), SqlValue(QString("mine")));
}

TEST_F(SyncPullTest, LinksAndTasksWaitForTheirNoteAndTag) {
    // Only this note and this tag exist on the device. Of the four rows planted next, one link has
    // both ends; the other two links and the task lack a note or a tag.
    sql("INSERT INTO notes (id, created_at, updated_at, synced_at) VALUES ('here', ?, ?, ?)", {T0, T0, T0});
    sql("INSERT INTO tags (id, name, created_at, updated_at, synced_at) VALUES ('tag', 'T', ?, ?, ?)", {T0, T0, T0});
    remote("sync_note_tags", {{"note_id", "here"}, {"tag_id", "tag"}, {"created_at", utc(T0 + 1)}}, {}, false);
    remote("sync_note_tags", {{"note_id", "elsewhere"}, {"tag_id", "tag"}, {"created_at", utc(T0 + 1)}}, {}, false);
    remote("sync_note_tags", {{"note_id", "here"}, {"tag_id", "missing"}, {"created_at", utc(T0 + 1)}}, {}, false);
    remote("sync_tasks", {{"id", "k1"}, {"note_id", "later"}, {"updated_at", utc(T0 + 1)}}, {{"title", "Call"}});
    LogCapture log;
    const SyncReport first = device->sync();
    EXPECT_EQ(first.pulled, 1);
    EXPECT_EQ(first.notApplied, 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM note_tags"), SqlValue(qint64(1)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM tasks"), SqlValue(qint64(0)));
    EXPECT_EQ(log.count("[SYNC] task k1 not applied, kept for the next run: its note or tag is not on this device"), 1);

    // The note arrives later, long after the cursor passed the task: the task follows it.
    serverNow = serverNow.addSecs(3600);
    sql("INSERT INTO notes (id, created_at, updated_at, synced_at) VALUES ('later', ?, ?, ?)", {T0, T0, T0});
    const SyncReport second = device->sync();
    EXPECT_EQ(second.pulled, 1);
    EXPECT_EQ(second.notApplied, 2);
    EXPECT_EQ(value("SELECT title FROM tasks WHERE id = 'k1'"), SqlValue(QString("Call")));

    sql("INSERT INTO notes (id, created_at, updated_at, synced_at) VALUES ('elsewhere', ?, ?, ?)", {T0, T0, T0});
    sql("INSERT INTO tags (id, name, created_at, updated_at, synced_at) VALUES ('missing', 'M', ?, ?, ?)", {T0, T0, T0});
    const SyncReport third = device->sync();
    EXPECT_EQ(third.error, std::nullopt);
    // Now both waiting links have their ends: with the one from the first run that makes three,
    // and no retry entry is left in sync_meta.
    EXPECT_EQ(third.pulled, 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM note_tags"), SqlValue(qint64(3)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM sync_meta WHERE key LIKE 'last_pull_retry_%'"), SqlValue(qint64(0)));
}

// Rows that no PostgreSQL table can hold (no id, a time that is no time) reach a client
// only from a misbehaving server: the in-memory backend answers them.
class SyncPullFromADamagedBackendTest : public SyncPullTest {
protected:
    bool inPostgres() const override { return false; }
};

TEST_F(SyncPullFromADamagedBackendTest, UnreadableRowsAreKeptAndReportedAndNeverOverwriteLocalData) {
    sql("INSERT INTO projects (id, name, created_at, updated_at, synced_at) VALUES ('p1', 'Keep me', ?, ?, ?)", {T0, T0, T0});
    remote("sync_projects", {{"id", "p1"}, {"updated_at", utc(T0 + 10)}}, {{"name", 42}});            // wrong type
    remote("sync_projects", {{"id", "p2"}, {"updated_at", "not a time"}}, {{"name", "x"}});           // bad time
    remote("sync_projects", {{"updated_at", utc(T0 + 11)}}, {{"name", "no id"}});                     // no id
    // An empty object is still a readable payload, so this is the one row that counts as pulled.
    remote("sync_projects", {{"id", "p3"}, {"updated_at", utc(T0 + 12)}, {"ciphertext", seal({})}});   // fine
    server.putRaw("sync_projects", QJsonObject{{"id", "p4"}, {"user_id", "alice"}, {"updated_at", utc(T0 + 13)},
                                               {"ciphertext", SyncCrypto::encryptJsonToBase64(QByteArray(32, 'x'), {})}});
    QJsonObject listPayload{{"id", "p5"}, {"user_id", "alice"}, {"updated_at", utc(T0 + 14)}, {"created_at", utc(T0)}};
    // Opens with the right key but holds a JSON list where an object is expected, so it fails one
    // step later than p4, which is sealed with a different key, and gets its own message.
    listPayload.insert("ciphertext", QString::fromLatin1(
                                         SyncCrypto::encryptBytes(testMasterKey(), "[1,2]").toBase64()));
    // Gives p5 a stamp one second later than the rows before it. Being the newest, it decides
    // where the cursor ends, although it is not applied.
    serverNow = serverNow.addSecs(1);
    server.putRaw("sync_projects", listPayload);

    LogCapture log;
    const SyncReport report = device->sync();
    EXPECT_EQ(report.pulled, 1);
    EXPECT_EQ(report.notApplied, 5);
    EXPECT_EQ(report.error, std::nullopt);  // a warning, counted: every step succeeded
    EXPECT_EQ(value("SELECT name FROM projects WHERE id = 'p1'"), SqlValue(QString("Keep me")));
    EXPECT_EQ(value("SELECT COUNT(*) FROM projects WHERE id IN ('p2', 'p4', 'p5')"), SqlValue(qint64(0)));
    EXPECT_EQ(log.count("[SYNC] decrypt failed for project p4:"), 1);
    EXPECT_EQ(log.count("[SYNC] decrypt failed for project p5: SyncCrypto: decoded payload is not an object"), 1);
    EXPECT_EQ(log.count("[SYNC] project (no id) not applied"), 1);
    // The cursor moves past rows that could not be applied. Those with an id are remembered for
    // another try; a cursor that waited for them would read the same stretch again on every run.
    EXPECT_EQ(value("SELECT value FROM sync_meta WHERE key = 'last_pull_at_projects'"), SqlValue(UtcTimeText::format(serverNow)));

    // The rows that have an id are tried again; the one without cannot be told apart and
    // is reported only while the reads still reach it.
    serverNow = serverNow.addSecs(3600);
    // The next run still starts near the old cursor and sees the row without an id a second time.
    // p6 carries a stamp an hour later and pulls the cursor along, so the run after it no longer
    // reaches that row.
    remote("sync_projects", {{"id", "p6"}, {"updated_at", utc(T0 + 15)}, {"ciphertext", seal({})}});
    EXPECT_EQ(device->sync().pulled, 1);
    const SyncReport again = device->sync();
    EXPECT_EQ(again.pulled, 0);
    // Four are left: p1, p2, p4 and p5. The row without an id is out of reach, so its message
    // stands at two, while p4, tried in all three runs, has three.
    EXPECT_EQ(again.notApplied, 4);
    EXPECT_EQ(log.count("[SYNC] decrypt failed for project p4:"), 3);
    EXPECT_EQ(log.count("[SYNC] project (no id) not applied"), 2);
    EXPECT_EQ(value("SELECT name FROM projects WHERE id = 'p1'"), SqlValue(QString("Keep me")));
}

// A backend that answers the first page whatever place is asked for would be asked for the
// same page forever: the step stops with a failure of the backend's answer. The stand-in
// gives up after a few reads, so that a client that kept asking is seen and not waited for.
TEST_F(SyncPullFromADamagedBackendTest, ABackendThatIgnoresThePlaceAskedForStopsTheStepWithAFailure) {
    QJsonArray firstPage;
    // The page has exactly as many rows as the backend returns at most. A shorter one would end
    // the step after the first read, and the client would not ask for a next page.
    for (int i = 0; i < LoopbackBackendServer::defaultMaxRows; ++i)
        firstPage.append(QJsonObject{{"id", QStringLiteral("n%1").arg(i, 4, 10, QChar('0'))},
                                     {"user_id", "alice"},
                                     {"updated_at", utc(T0 + i)},
                                     {"created_at", utc(T0)},
                                     {"server_updated_at", utc(T0 + i)},
                                     {"ciphertext", seal({{"title", QStringLiteral("note %1").arg(i)}})}});
    const QByteArray page = QJsonDocument(firstPage).toJson(QJsonDocument::Compact);
    int noteReads = 0;
    server.setInterceptor([&](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        if (r.method != "GET" || !r.path().endsWith("/sync_notes")) return std::nullopt;
        return LoopbackHttpServer::Response::json(200, ++noteReads <= 5 ? page : QByteArray("[]"));
    });
    const SyncReport report = device->sync();
    ASSERT_TRUE(report.failure.has_value());
    EXPECT_EQ(report.failure->cause, SyncFailure::Cause::backendAnswer);
    EXPECT_EQ(noteReads, 2);  // the first page, and the same page once more
    // The page that came first stays applied.
    EXPECT_EQ(value("SELECT COUNT(*) FROM notes"), SqlValue(qint64(LoopbackBackendServer::defaultMaxRows)));
}

TEST_F(SyncPullTest, ANoteThisDeviceDeletedForGoodDoesNotComeBack) {
    sql("INSERT INTO notes (id, title, created_at, updated_at) VALUES ('n1', 'bye', ?, ?)", {T0, T0});
    device->sync();
    device->t.setNow(QDateTime::fromSecsSinceEpoch(T0 + 30));
    awaitTask(device->t.db().permanentlyDeleteNote("n1"));
    // The run sends the deletion first and then pulls. The backend keeps a row for the note, now
    // marked as deleted, and reading it must not recreate the note.
    const SyncReport report = device->sync();
    EXPECT_EQ(report.deletedRemote, 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM notes WHERE id = 'n1'"), SqlValue(qint64(0)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM sync_tombstones"), SqlValue(qint64(0)));
}

TEST_F(SyncPullTest, RowsBeyondTheBackendsRowLimitComeInPagesAndAStoppedRunResumesAfterItsLastPage) {
    // 2,500 notes in five groups of 500 that share a change stamp, so that pages end inside
    // a group: only the key tells the rows of a group apart.
    constexpr int total = 2500;
    for (int i = 0; i < total; ++i) {
        // Zero-padded ids keep text order equal to numeric order, so n0999 is the last row of the
        // first thousand. The stamps go from 0.123 to 4.123 seconds after serverNow, one step for
        // every 500 rows: i = 1200 gives 1200 / 500 = 2, so 2.123 seconds.
        QJsonObject row{{"id", QStringLiteral("n%1").arg(i, 4, 10, QChar('0'))},
                        {"updated_at", utc(T0 + i)},
                        {"server_updated_at", UtcTimeText::format(serverNow.addMSecs(1000 * (i / 500) + 123))}};
        remote("sync_notes", row, {{"title", QStringLiteral("note %1").arg(i)}});
    }
    int noteReads = 0;
    server.setInterceptor([&](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        // The counter is raised only for reads of the notes, so the first page is delivered and
        // the second read fails with a 503 that the run reports as its error.
        if (r.method == "GET" && r.path().endsWith("/sync_notes") && ++noteReads == 2)
            return LoopbackHttpServer::Response::json(503, R"({"message":"maintenance"})");
        return std::nullopt;
    });
    const SyncReport stopped = device->sync();
    EXPECT_EQ(stopped.error, "backend error (HTTP 503): maintenance");
    EXPECT_EQ(stopped.pulled, LoopbackBackendServer::defaultMaxRows);
    EXPECT_EQ(value("SELECT COUNT(*) FROM notes"), SqlValue(qint64(LoopbackBackendServer::defaultMaxRows)));

    server.setInterceptor({});
    server.clearRequests();
    const SyncReport resumed = device->sync();
    EXPECT_EQ(resumed.error, std::nullopt);
    EXPECT_EQ(resumed.pulled, total - LoopbackBackendServer::defaultMaxRows) << "the applied page was read again";
    EXPECT_EQ(value("SELECT COUNT(*) FROM notes"), SqlValue(qint64(total)));
    EXPECT_EQ(value("SELECT title FROM notes WHERE id = 'n2499'"), SqlValue(QString("note 2499")));
    QStringList reads;
    for (const auto& r : server.requests())
        if (r.method == "GET" && r.path().endsWith("/sync_notes")) reads << QUrl::fromPercentEncoding(r.target);
    ASSERT_EQ(reads.size(), 2);  // 1,000 rows, then the last 500: a shorter page ends the step
    for (const QString& read : reads) {
        EXPECT_TRUE(read.contains("limit=1000")) << read.toStdString();
        // The place of a page is a stamp and an id, so the backend must sort by the same two
        // columns. Ordered by stamp alone, rows sharing one could be skipped or repeated between
        // pages.
        EXPECT_TRUE(read.contains("order=server_updated_at.asc.nullslast,id.asc")) << read.toStdString();
    }
    EXPECT_TRUE(reads[0].contains("id.gt.\"n0999\"")) << reads[0].toStdString();

    // Every row is inside the overlap of the next run: all come again, none is applied twice.
    const SyncReport again = device->sync();
    EXPECT_EQ(again.error, std::nullopt);
    EXPECT_EQ(again.pulled, 0);
    // The stored place exists only while a step is unfinished; once the last page is in, the entry
    // is removed.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sync_meta WHERE key LIKE 'last_pull_resume_%'"), SqlValue(qint64(0)));
}

TEST_F(SyncPullTest, APageIsStoredWholeWithItsPlaceOrNotAtAll) {
    constexpr int total = 1600;
    // The rows are planted under one unchanged clock and share a stamp, so the page boundary falls
    // between rows that only the id separates.
    for (int i = 0; i < total; ++i)
        remote("sync_notes", {{"id", QStringLiteral("n%1").arg(i, 4, 10, QChar('0'))}, {"updated_at", utc(T0 + i)}},
               {{"title", QStringLiteral("note %1").arg(i)}});
    // A local write that fails in the middle of the second page.
    sql("CREATE TRIGGER refuse_one BEFORE INSERT ON notes WHEN NEW.id = 'n1300' BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    // The first page, n0000 to n0999, is stored. The second would bring n1000 to n1599; its 300
    // rows up to n1299 go in before the trigger aborts the insert of n1300.
    const SyncReport stopped = device->sync();
    ASSERT_TRUE(stopped.error.has_value());
    EXPECT_TRUE(stopped.error->contains("disk says no")) << stopped.error->toStdString();
    EXPECT_EQ(stopped.pulled, LoopbackBackendServer::defaultMaxRows);
    // None of the second page's rows before the failing one stayed: the page went back whole.
    EXPECT_EQ(value("SELECT COUNT(*) FROM notes"), SqlValue(qint64(LoopbackBackendServer::defaultMaxRows)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM notes WHERE id >= 'n1000'"), SqlValue(qint64(0)));
    const auto resume = value("SELECT value FROM sync_meta WHERE key = 'last_pull_resume_notes'");
    ASSERT_FALSE(isNull(resume));
    // Rows and place are written together, so the place still names the last row of the first
    // page. Had it moved ahead alone, the resumed run would skip rows that were never stored.
    EXPECT_TRUE(fromSql<QString>(resume).contains("\"n0999\"")) << fromSql<QString>(resume).toStdString();

    sql("DROP TRIGGER refuse_one");
    const SyncReport resumed = device->sync();
    EXPECT_EQ(resumed.error, std::nullopt);
    EXPECT_EQ(resumed.pulled, total - LoopbackBackendServer::defaultMaxRows);
    EXPECT_EQ(value("SELECT COUNT(*) FROM notes"), SqlValue(qint64(total)));
    EXPECT_EQ(value("SELECT title FROM notes WHERE id = 'n1300'"), SqlValue(QString("note 1300")));
}

}  // namespace
}  // namespace quillora::test
