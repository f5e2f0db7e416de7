/*
 * Tests how a sync run sends local changes to the backend. A test writes rows into the device's
 * database, runs sync and looks at three places: the rows the loopback server now holds, the
 * requests it logged, and the synced_at marks left on the device. A row is pending while its mark
 * is missing or older than its last change, and a successful push sets the mark. Deletions go a
 * separate way, through sync_tombstones, as PATCH requests. Interceptors play a failing backend by
 * answering chosen requests with an error, and the following run shows what is sent again.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

#include "core/database/daos/system_seed_dao.h"
#include "core/services/sync/sync_crypto.h"
#include "sync_test_device.h"

namespace quillora::test {
namespace {

const qint64 T0 = 1'750'000'000;  // 2025-06-15T15:06:40Z

QString utc(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).toUTC().toString("yyyy-MM-ddTHH:mm:ss") + "+00:00"; }

// The keys of a payload in the order they were written (the payloads of these fixtures
// hold no quotes or colons inside their values).
QStringList payloadKeys(const QJsonObject& row) {
    // Works on the decrypted bytes because a QJsonObject sorts its keys, which would lose the
    // order they were written in.
    const QByteArray json = SyncCrypto::decryptBytes(QByteArray::fromBase64(row.value("ciphertext").toString().toLatin1()), testMasterKey());
    QStringList keys;
    // A key is a quoted run of letters right after { or a comma and right before a colon. From
    // {"name":"Old","color":null} it captures name and color. The payload must be compact JSON,
    // since a space after a comma would hide the key that follows.
    static const QRegularExpression key(QStringLiteral("[{,]\"([A-Za-z]+)\":"));
    for (auto it = key.globalMatch(QString::fromUtf8(json)); it.hasNext();) keys << it.next().captured(1);
    return keys;
}

QJsonArray bodyOf(const LoopbackHttpServer::Request& r) { return QJsonDocument::fromJson(r.body).array(); }

class SyncPushTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL, so the schema's own policies meet the client.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
        device = std::make_unique<SyncTestDevice>(server, "alice", "token-alice");
    }
    QJsonObject only(const QString& table) {
        // EXPECT is used because ASSERT needs a function returning void. The test goes on after a
        // wrong count, so an empty table must give an empty object instead of reading rows[0].
        const QJsonArray rows = server.rows(table);
        EXPECT_EQ(rows.size(), 1) << table.toStdString();
        return rows.isEmpty() ? QJsonObject() : rows[0].toObject();
    }
    QJsonObject payloadOf(const QJsonObject& row) {
        return SyncCrypto::decryptBase64ToJson(testMasterKey(), row.value("ciphertext").toString());
    }
    void sql(const QString& statement, const QList<SqlValue>& args = {}) { device->t.execute(statement, args); }

    LoopbackBackendServer server;
    std::unique_ptr<SyncTestDevice> device;
};

TEST_F(SyncPushTest, NewRecordsTravelWithTheirClearColumnsAndSealedPayloads) {
    sql("INSERT INTO projects (id, name, color, icon, sort_order, created_at, updated_at) VALUES ('p1', 'Home', '#123456', 'H', 2, ?, ?)",
        {T0, T0 + 1});
    sql("INSERT INTO tags (id, name, usage_count, created_at, updated_at) VALUES ('t1', 'errand', 3, ?, ?)", {T0, T0});
    // The audio path concerns this device alone. It is set here so that the check on the decrypted
    // payload below would find it if it were sent.
    sql("INSERT INTO notes (id, title, project_id, recorded_at, created_at, updated_at, audio_path) "
        "VALUES ('n1', 'Milk', 'p1', ?, ?, ?, '/secret/path.m4a')",
        {T0, T0, T0 + 5});
    sql("INSERT INTO note_tags (note_id, tag_id, created_at) VALUES ('n1', 't1', ?)", {T0 + 2});
    sql("INSERT INTO tasks (id, note_id, title, is_completed, created_at, updated_at) VALUES ('k1', 'n1', 'Buy', 1, ?, ?)",
        {T0, T0 + 3});

    const SyncReport report = device->sync();
    EXPECT_EQ(report.error, std::nullopt);
    // One row for each of the five kinds. The system projects that already sit in the local table
    // do not add to the count.
    EXPECT_EQ(report.pushed, 5);

    const QJsonObject project = only("sync_projects");
    EXPECT_EQ(project.value("user_id").toString(), "alice");
    // The default of true makes a missing is_system fail the check; a plain toBool() would read it
    // as false and pass.
    EXPECT_EQ(project.value("is_system").toBool(true), false);
    EXPECT_EQ(project.value("updated_at").toString(), utc(T0 + 1));
    EXPECT_TRUE(project.value("deleted_at").isNull() || project.value("deleted_at").isUndefined())
        << "a live project was stored as deleted";
    EXPECT_EQ(payloadOf(project).value("name").toString(), "Home");
    EXPECT_EQ(payloadOf(project).value("sortOrder").toInt(), 2);

    const QJsonObject tag = only("sync_tags");
    EXPECT_EQ(tag.value("usage_count").toInt(), 3);
    EXPECT_EQ(payloadOf(tag).value("name").toString(), "errand");

    const QJsonObject note = only("sync_notes");
    EXPECT_EQ(note.value("project_id").toString(), "p1");
    EXPECT_TRUE(note.value("deleted_at").isNull());
    EXPECT_EQ(payloadOf(note).value("title").toString(), "Milk");
    EXPECT_FALSE(note.value("ciphertext").toString().contains("Milk"));
    EXPECT_FALSE(QJsonDocument(payloadOf(note)).toJson().contains("secret/path"));

    const QJsonObject link = only("sync_note_tags");
    EXPECT_EQ(link.value("note_id").toString(), "n1");
    EXPECT_EQ(link.value("created_at").toString(), utc(T0 + 2));
    // A link consists of ids and times, so it has nothing to seal and is sent without a
    // ciphertext.
    EXPECT_FALSE(link.contains("ciphertext"));

    const QJsonObject task = only("sync_tasks");
    EXPECT_EQ(task.value("note_id").toString(), "n1");
    EXPECT_TRUE(task.value("is_completed").toBool());
    EXPECT_EQ(payloadOf(task).value("title").toString(), "Buy");

    // Every row is now marked: a second run sends nothing at all.
    server.clearRequests();
    const SyncReport again = device->sync();
    EXPECT_EQ(again.pushed, 0);
    EXPECT_EQ(server.count("POST", "/sync_notes") + server.count("POST", "/sync_projects") +
                  server.count("POST", "/sync_tags") + server.count("POST", "/sync_tasks") +
                  server.count("POST", "/sync_note_tags"),
              0);
}

TEST_F(SyncPushTest, TheRequestLogHoldsExactlyThePendingRowsWithTheirPayloadsAndConflictTargets) {
    sql("INSERT INTO projects (id, name, created_at, updated_at) VALUES ('p-old', 'Old', ?, ?), ('p-new', 'New', ?, ?)",
        {T0, T0, T0, T0});
    sql("INSERT INTO tags (id, name, created_at, updated_at) VALUES ('t-old', 'old', ?, ?)", {T0, T0});
    sql("INSERT INTO notes (id, title, created_at, updated_at) VALUES ('n-old', 'Old', ?, ?), ('n-new', 'New', ?, ?)",
        {T0, T0, T0, T0});
    sql("INSERT INTO tasks (id, note_id, title, created_at, updated_at) VALUES ('k-old', 'n-old', 'Old', ?, ?)", {T0, T0});
    awaitTask(device->t.db().addTagToNote("n-old", "t-old"));
    device->sync();
    // Now: one edited project, a new tag, an edited note, a new link and a new task are
    // pending; the rest is sent already; system projects are touched but never travel.
    sql("UPDATE projects SET name = 'New 2', updated_at = ? WHERE id = 'p-new'", {T0 + 5});
    // Cleared marks and a newer time make the system projects look pending, so their absence from
    // the requests shows that they are excluded by kind and not by their marks.
    sql("UPDATE projects SET updated_at = ?, synced_at = NULL WHERE is_system = 1", {T0 + 5});
    sql("INSERT INTO tags (id, name, created_at, updated_at) VALUES ('t-new', 'new', ?, ?)", {T0 + 5, T0 + 5});
    sql("UPDATE notes SET title = 'Old 2', updated_at = ? WHERE id = 'n-old'", {T0 + 5});
    awaitTask(device->t.db().addTagToNote("n-old", "t-new"));
    sql("INSERT INTO tasks (id, note_id, title, created_at, updated_at) VALUES ('k-new', 'n-old', 'New', ?, ?)",
        {T0 + 5, T0 + 5});
    server.clearRequests();
    const SyncReport report = device->sync();
    ASSERT_EQ(report.error, std::nullopt);
    EXPECT_EQ(report.pushed, 5);

    // One entry for each expected request, in order. An empty payload list marks the links table,
    // whose rows are checked by their two ids instead of by payload keys.
    struct Expected {
        const char* table;
        const char* onConflict;
        QStringList ids;  // links: note_id:tag_id
        QStringList payload;
    };
    // The order is part of the test: projects and tags come before the notes, and links and tasks
    // after the notes they name, so a row does not reach the backend before one it refers to. The
    // conflict target is the id, except for links, which are identified by the user and both ids
    // together; %2C is the encoded comma.
    const QList<Expected> expected{
        {"sync_projects", "id", {"p-new"},
         {"name", "description", "color", "icon", "sortOrder", "isArchived", "lastUsedAt", "synthesisText",
          "synthesizedAt", "context", "isLocked"}},
        {"sync_tags", "id", {"t-new"}, {"name", "color", "lastFilteredAt"}},
        {"sync_notes", "id", {"n-old"},
         {"title", "transcriptRaw", "transcriptClean", "summaryShort", "transcriptionProvider", "transcriptionLanguage",
          "isPinned", "isArchived", "durationMs", "recordedAt", "transcriptHash", "summaryStatus", "projectId"}},
        {"sync_note_tags", "user_id%2Cnote_id%2Ctag_id", {"n-old:t-new"}, {}},
        {"sync_tasks", "id", {"k-new"}, {"title", "notes", "dueDate", "completedAt", "nextFireAt"}},
    };
    QList<LoopbackHttpServer::Request> posts;
    for (const auto& r : server.requests())
        if (r.method == "POST") posts << r;
    ASSERT_EQ(posts.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.table);
        EXPECT_EQ(posts[i].path(), QByteArray("/rest/v1/") + e.table);
        EXPECT_TRUE(posts[i].target.endsWith(QByteArray("on_conflict=") + e.onConflict)) << posts[i].target.toStdString();
        QStringList ids;
        for (const QJsonValue& v : bodyOf(posts[i])) {
            const QJsonObject row = v.toObject();
            EXPECT_EQ(row.value("user_id").toString(), "alice");
            EXPECT_FALSE(row.contains("server_updated_at"));  // the backend's own stamp
            if (e.payload.isEmpty()) {
                ids << row.value("note_id").toString() + ":" + row.value("tag_id").toString();
                // A link sends deleted_at as an explicit null. If the same link was deleted
                // before, its backend row still carries the old time, and leaving the field out
                // could leave that time in place.
                EXPECT_TRUE(row.contains("deleted_at") && row.value("deleted_at").isNull());
            } else {
                ids << row.value("id").toString();
                EXPECT_EQ(payloadKeys(row), e.payload);
            }
        }
        EXPECT_EQ(ids, e.ids);
    }
}

TEST_F(SyncPushTest, SystemProjectsStayHomeAndTheirNotesNameThemOnlyInThePayload) {
    // Touches the built-in projects so that they look changed and unsent; the test adds no others,
    // so the backend's project table must stay empty.
    sql("UPDATE projects SET updated_at = updated_at + 100, synced_at = NULL");
    for (const QString& system : {SystemProjectIds::scratchpad, SystemProjectIds::calls,
                                  SystemProjectIds::trash})
        sql("INSERT INTO notes (id, project_id, created_at, updated_at) VALUES (?, ?, ?, ?)", {"n-" + system, system, T0, T0});
    device->sync();
    awaitTask(device->service->forceFullSync());
    device->sync();
    EXPECT_TRUE(server.rows("sync_projects").isEmpty());
    const QJsonArray notes = server.rows("sync_notes");
    ASSERT_EQ(notes.size(), 3);
    for (const QJsonValue& v : notes) {
        const QJsonObject row = v.toObject();
        // The clear column is null because the backend holds no row for a system project, so it
        // would name a project that is not there. The sealed payload keeps the real id, and the
        // note's own id was built from it, which lets the next check compare the two.
        EXPECT_TRUE(row.value("project_id").isNull());
        EXPECT_EQ("n-" + payloadOf(row).value("projectId").toString(), row.value("id").toString());
    }
}

TEST_F(SyncPushTest, TrashingAndRestoringANoteTravelAsItsDeletedAt) {
    sql("INSERT INTO notes (id, project_id, created_at, updated_at) VALUES ('n1', NULL, ?, ?)", {T0, T0});
    device->sync();
    device->t.setNow(QDateTime::fromSecsSinceEpoch(T0 + 60));
    awaitTask(device->t.db().moveNoteToTrash("n1"));
    device->sync();
    EXPECT_EQ(only("sync_notes").value("deleted_at").toString(), utc(T0 + 60));
    // The trash is a system project, so its id shows only in the payload; deleted_at is what marks
    // the note in the clear columns.
    EXPECT_EQ(payloadOf(only("sync_notes")).value("projectId").toString(), SystemProjectIds::trash);
    device->t.setNow(QDateTime::fromSecsSinceEpoch(T0 + 120));
    awaitTask(device->t.db().restoreNoteFromTrash("n1"));
    device->sync();
    // After the restore a null has to replace the time stored by the run before; a push that
    // omitted empty fields could leave the note deleted for other devices.
    EXPECT_TRUE(only("sync_notes").value("deleted_at").isNull());
}

TEST_F(SyncPushTest, ANoteEditedTwiceBeforeARunIsSentOnceWithTheLaterState) {
    sql("INSERT INTO notes (id, title, created_at, updated_at) VALUES ('n1', 'first', ?, ?)", {T0, T0});
    sql("UPDATE notes SET title = 'second', updated_at = ? WHERE id = 'n1'", {T0 + 10});
    device->sync();
    EXPECT_EQ(server.count("POST", "/sync_notes"), 1);
    EXPECT_EQ(payloadOf(only("sync_notes")).value("title").toString(), "second");
    // The mark equals the updated_at of the state that was sent, T0 + 10, and not the time of the
    // run. An edit made later has a newer updated_at and so becomes pending again.
    EXPECT_EQ(device->t.scalar("SELECT synced_at FROM notes WHERE id = 'n1'"), SqlValue(qint64(T0 + 10)));
}

TEST_F(SyncPushTest, DeletionsTravelAsTombstonesAndAreSentOnce) {
    sql("INSERT INTO projects (id, name, created_at, updated_at) VALUES ('p1', 'P', ?, ?)", {T0, T0});
    sql("INSERT INTO tags (id, name, created_at, updated_at) VALUES ('t1', 'T', ?, ?)", {T0, T0});
    sql("INSERT INTO notes (id, created_at, updated_at) VALUES ('n1', ?, ?), ('n2', ?, ?)", {T0, T0, T0, T0});
    sql("INSERT INTO tasks (id, note_id, title, created_at, updated_at) VALUES ('k1', 'n1', 'K', ?, ?)", {T0, T0});
    awaitTask(device->t.db().addTagToNote("n1", "t1"));
    device->sync();
    // Kept from before the removal, to show further down that marking the link deleted leaves its
    // created_at alone.
    const QString linkCreated = only("sync_note_tags").value("created_at").toString();

    device->t.setNow(QDateTime::fromSecsSinceEpoch(T0 + 500));
    awaitTask(device->t.db().deleteProject("p1"));
    awaitTask(device->t.db().deleteTask("k1"));
    awaitTask(device->t.db().removeTagFromNote("n1", "t1"));
    awaitTask(device->t.db().permanentlyDeleteNote("n2"));
    const SyncReport report = device->sync();
    EXPECT_EQ(report.error, std::nullopt);
    EXPECT_EQ(report.deletedRemote, 4);
    // Notes are left out of this loop because two of them were sent, and only() expects a single
    // row.
    for (const char* table : {"sync_projects", "sync_tasks"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(only(table).value("deleted_at").toString(), utc(T0 + 500));
        EXPECT_EQ(only(table).value("updated_at").toString(), utc(T0 + 500));
    }
    const QJsonObject link = only("sync_note_tags");
    EXPECT_EQ(link.value("deleted_at").toString(), utc(T0 + 500));
    EXPECT_EQ(link.value("created_at").toString(), linkCreated);
    EXPECT_EQ(device->sync().deletedRemote, 0);
}

TEST_F(SyncPushTest, AFailedTombstoneIsRetriedAndTheOthersStillGo) {
    // The tombstones are written directly, for tasks that the backend has never seen; the one for
    // b still counts as delivered although there is no row to mark.
    sql("INSERT INTO sync_tombstones (entity_type, entity_id, deleted_at) VALUES ('task', 'a', ?), ('task', 'b', ?)",
        {T0, T0 + 1});
    bool failA = true;
    server.setInterceptor([&failA](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        if (failA && r.method == "PATCH" && r.target.contains("id=eq.a"))
            return LoopbackHttpServer::Response::json(500, R"({"message":"boom"})");
        return std::nullopt;
    });
    LogCapture log;
    const SyncReport first = device->sync();
    // A refused tombstone is logged but does not fail the run, and it does not stop the one after
    // it: a is refused, b goes through.
    EXPECT_EQ(first.error, std::nullopt);
    EXPECT_EQ(first.deletedRemote, 1);
    EXPECT_EQ(log.count("[SYNC] tombstone push failed (task a): backend error (HTTP 500): boom"), 1);
    failA = false;
    EXPECT_EQ(device->sync().deletedRemote, 1);
    EXPECT_EQ(device->sync().deletedRemote, 0);
}

TEST_F(SyncPushTest, AMalformedLinkTombstoneIsLoggedByEveryRunAndNeverSent) {
    // A link tombstone is named note_id:tag_id and must split into exactly two parts. The first id
    // has no colon and the second has two, so neither names a link.
    sql("INSERT INTO sync_tombstones (entity_type, entity_id, deleted_at) VALUES ('note_tag', 'no-colon', ?), "
        "('note_tag', 'a:b:c', ?)",
        {T0, T0});
    LogCapture log;
    device->sync();
    device->sync();
    // Two runs give two messages, so the entries are not dropped after the first failure. The last
    // check confirms that no request was built from them.
    EXPECT_EQ(log.count("[SYNC] bad note_tag tombstone id: no-colon"), 2);
    EXPECT_EQ(log.count("[SYNC] bad note_tag tombstone id: a:b:c"), 2);
    EXPECT_EQ(server.count("PATCH", "/sync_note_tags"), 0);
}

TEST_F(SyncPushTest, AFailedNotePushSendsTheNotesAgainNextRun) {
    sql("INSERT INTO projects (id, name, created_at, updated_at) VALUES ('p1', 'P', ?, ?)", {T0, T0});
    sql("INSERT INTO tags (id, name, created_at, updated_at) VALUES ('t1', 'T', ?, ?)", {T0, T0});
    sql("INSERT INTO notes (id, created_at, updated_at) VALUES ('n1', ?, ?)", {T0, T0});
    server.setInterceptor([](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        if (r.method == "POST" && r.path().endsWith("/sync_notes"))
            return LoopbackHttpServer::Response::json(503, R"({"message":"maintenance"})");
        return std::nullopt;
    });
    const SyncReport failed = device->sync();
    // The project and the tag go before the notes and keep their success; the refused notes end
    // the run before it pulls, which is why no cursor exists afterwards.
    EXPECT_EQ(failed.pushed, 2);
    EXPECT_EQ(failed.pulled, 0);
    EXPECT_EQ(failed.error, "backend error (HTTP 503): maintenance");
    EXPECT_EQ(device->t.scalar("SELECT synced_at FROM notes WHERE id = 'n1'"), SqlValue());
    EXPECT_EQ(device->t.scalar("SELECT value FROM sync_meta WHERE key = 'last_sync_error'"),
              SqlValue(QString("backend error (HTTP 503): maintenance")));
    EXPECT_EQ(device->t.scalar("SELECT COUNT(*) FROM sync_meta WHERE key LIKE 'last_pull_at_%'"), SqlValue(qint64(0)));

    server.setInterceptor({});
    const SyncReport next = device->sync();
    EXPECT_EQ(next.error, std::nullopt);
    EXPECT_EQ(next.pushed, 1);
    // A run without an error removes the stored message instead of leaving the old one in place.
    EXPECT_EQ(device->t.scalar("SELECT COUNT(*) FROM sync_meta WHERE key = 'last_sync_error'"), SqlValue(qint64(0)));
}

TEST_F(SyncPushTest, ManyRowsGoInBatchesAndAFailedBatchResendsOnlyWhatWasNotTaken) {
    // 1,203 notes: three of them carry a transcript of 400 kB, so their batches are cut
    // by size before they reach 500 rows.
    device->t.sync([](const SqlConnection& c) {
        c.transaction([&] {
            // The condition i % 400 == 7 picks 7, 407 and 807; the next would be 1207, beyond the
            // last index, 1202.
            for (int i = 0; i < 1203; ++i)
                c.execute("INSERT INTO notes (id, transcript_raw, created_at, updated_at) VALUES (?, ?, ?, ?)",
                          {QStringLiteral("n%1").arg(i, 4, 10, QChar('0')),
                           i % 400 == 7 ? QString(400'000, QChar('w')) : QStringLiteral("short"), T0, T0});
        });
    });
    int notePosts = 0;
    server.setInterceptor([&](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        if (r.method == "POST" && r.path().endsWith("/sync_notes") && ++notePosts == 3)
            return LoopbackHttpServer::Response::json(503, R"({"message":"maintenance"})");
        return std::nullopt;
    });
    const SyncReport failed = device->sync();
    ASSERT_EQ(failed.error, "backend error (HTTP 503): maintenance");
    QList<int> sizes;
    for (const auto& r : server.requests()) {
        if (r.method != "POST" || !r.path().endsWith("/sync_notes")) continue;
        EXPECT_LE(r.body.size(), 1024 * 1024);
        sizes << bodyOf(r).size();
    }
    // The refused batch is in the log too, and no other note batch follows it: the push stops at
    // the first failure.
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), 500);
    // The exact sizes depend on where the large notes force a cut, so the test takes them from the
    // log instead of fixing numbers.
    const int taken = sizes[0] + sizes[1];
    // The two batches the backend took count as pushed and are marked; the rest is not.
    EXPECT_EQ(failed.pushed, taken);
    EXPECT_EQ(server.rows("sync_notes").size(), taken);
    EXPECT_EQ(device->t.scalar("SELECT COUNT(*) FROM notes WHERE synced_at IS NOT NULL"), SqlValue(qint64(taken)));

    server.setInterceptor({});
    server.clearRequests();
    const SyncReport next = device->sync();
    EXPECT_EQ(next.error, std::nullopt);
    EXPECT_EQ(next.pushed, 1203 - taken);
    int resent = 0;
    for (const auto& r : server.requests())
        if (r.method == "POST" && r.path().endsWith("/sync_notes")) {
            EXPECT_LE(r.body.size(), 1024 * 1024);
            EXPECT_LE(bodyOf(r).size(), 500);
            resent += bodyOf(r).size();
        }
    EXPECT_EQ(resent, 1203 - taken);
    EXPECT_EQ(server.rows("sync_notes").size(), 1203);
}

TEST_F(SyncPushTest, APushOfManyPartsKeepsFullBatchesAndAFailureInALaterPartKeepsWhatWasTaken) {
    // 4,500 small notes: more than the part that is sealed while the one before is sent.
    constexpr int total = 4500;
    device->t.sync([](const SqlConnection& c) {
        c.transaction([&] {
            for (int i = 0; i < total; ++i)
                c.execute("INSERT INTO notes (id, transcript_raw, created_at, updated_at) VALUES (?, 'short', ?, ?)",
                          {QStringLiteral("n%1").arg(i, 4, 10, QChar('0')), T0, T0});
        });
    });
    int notePosts = 0;
    server.setInterceptor([&](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        // The sixth batch is refused, after 5 * 500 = 2,500 notes have been taken.
        if (r.method == "POST" && r.path().endsWith("/sync_notes") && ++notePosts == 6)
            return LoopbackHttpServer::Response::json(503, R"({"message":"maintenance"})");
        return std::nullopt;
    });
    const SyncReport failed = device->sync();
    ASSERT_EQ(failed.error, "backend error (HTTP 503): maintenance");
    QList<int> sizes;
    for (const auto& r : server.requests())
        if (r.method == "POST" && r.path().endsWith("/sync_notes")) sizes << bodyOf(r).size();
    // Six entries, the refused one included. If the leftover rows of a part went out as a short
    // batch, a number below 500 would show here.
    EXPECT_EQ(sizes, QList<int>(6, 500)) << "every batch is full, also across parts";
    EXPECT_EQ(failed.pushed, 2500);
    EXPECT_EQ(server.rows("sync_notes").size(), 2500);
    // Sealing a note does not mark it: only the ones the backend accepted are marked.
    EXPECT_EQ(device->t.scalar("SELECT COUNT(*) FROM notes WHERE synced_at IS NOT NULL"), SqlValue(qint64(2500)));

    server.setInterceptor({});
    server.clearRequests();
    const SyncReport next = device->sync();
    EXPECT_EQ(next.error, std::nullopt);
    EXPECT_EQ(next.pushed, total - 2500);
    // The remaining 2,000 notes make 2000 / 500 = 4 requests, so the resumed push fills its
    // batches as well as the first one did.
    EXPECT_EQ(server.count("POST", "/sync_notes"), 4);
    EXPECT_EQ(server.rows("sync_notes").size(), total);
    EXPECT_EQ(device->t.scalar("SELECT COUNT(*) FROM notes WHERE synced_at IS NULL"), SqlValue(qint64(0)));
}

}  // namespace
}  // namespace quillora::test
