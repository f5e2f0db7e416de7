/*
 * Runs two devices of one account against one loopback backend and checks that their local
 * databases end up with the same records. A test edits a device's local database directly; sync()
 * then sends those edits, takes the other device's rows and reports counts and errors. The devices
 * have clocks that the tests move by hand, while the server stamps writes from its real clock.
 * Edit times decide which version of a record wins, and server stamps decide which rows a device
 * still has to pull.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QUrl>

#include "core/database/daos/system_seed_dao.h"
#include "core/services/sync/sync_crypto.h"
#include "core/services/sync/utc_time_text.h"
#include "sync_test_client.h"
#include "sync_test_device.h"

namespace quillora::test {
namespace {

const QString passphrase = QStringLiteral("correct horse battery");

// Two installations of one user: separate stores, preferences and secure storage; the
// laptop sets the key up, the desktop unlocks it with the passphrase. The backend keeps
// its tables in PostgreSQL, whose clock stamps every write.
class SyncConvergenceTest : public ::testing::Test {
protected:
    // The laptop must set the key up before the desktop can unlock it. With different keys neither
    // device could open the other's rows.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
        laptop = std::make_unique<SyncTestClient>(server, "alice", "token-laptop", "machine-laptop");
        desktop = std::make_unique<SyncTestClient>(server, "alice", "token-desktop", "machine-desktop");
        TaskWaiter::wait(laptop->keys->setupNewKey(passphrase));
        TaskWaiter::wait(desktop->keys->unlockWithPassphrase(passphrase));
        // Cut to whole seconds, the unit of the local time columns. Both clocks start equal, so a
        // difference between them is one a test has made.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        laptop->t.setNow(now);
        desktop->t.setNow(now);
    }
    // Both devices run until neither has anything left to send or take.
    void settle() {
        // The laptop runs first, so a desktop change reaches the server in the first round and the
        // laptop in the second; the third round leaves room for what follows from that.
        for (int round = 0; round < 3; ++round) {
            for (SyncTestClient* c : {laptop.get(), desktop.get()}) {
                const SyncReport report = c->sync();
                // A fatal assertion leaves settle() but not the calling test, which continues with
                // the failure recorded.
                ASSERT_EQ(report.error, std::nullopt) << c->machineId.toStdString();
            }
        }
    }
    // Compares the records as joined text, so a mismatch prints the full contents of both devices.
    void expectConverged() {
        const std::string onLaptop = laptop->records().join('\n').toStdString();
        EXPECT_EQ(onLaptop, desktop->records().join('\n').toStdString());
    }
    // Keeps two cases apart: a missing note gives "<gone>", a note without a title gives an empty
    // string.
    QString noteTitle(SyncTestClient& c, const QString& id) {
        const auto note = awaitTask(c.t.db().getNoteById(id));
        return note ? note->title.value_or(QString()) : QStringLiteral("<gone>");
    }
    void editTitle(SyncTestClient& c, const QString& id, const QString& title) {
        awaitTask(c.t.db().updateNoteFields(id, NoteFieldsUpdate{.title = title}));
    }
    void createNote(SyncTestClient& c, const QString& id, const QString& title) {
        NotesCompanion note = NotesCompanion::insert(id);
        note.title = title;
        awaitTask(c.t.db().insertNote(note));
    }
    // Moves both clocks by the same amount, so a difference set up between them is kept.
    void advanceBoth(qint64 seconds) {
        laptop->t.advance(seconds);
        desktop->t.advance(seconds);
    }

    // Declared before the clients built on it, so that it is destroyed after them.
    LoopbackBackendServer server;
    std::unique_ptr<SyncTestClient> laptop;
    std::unique_ptr<SyncTestClient> desktop;
};

TEST_F(SyncConvergenceTest, BothDevicesEndWithTheSameRecordsAfterEveryKindOfChange) {
    awaitTask(laptop->t.db().insertProject(ProjectsCompanion::insert("p1", "Trip")));
    awaitTask(laptop->t.db().insertTag(TagsCompanion::insert("t1", "travel")));
    awaitTask(laptop->t.db().insertTag(TagsCompanion::insert("t2", "urgent")));
    NotesCompanion note = NotesCompanion::insert("n1");
    note.title = QString("Pack");
    note.projectId = QString("p1");
    awaitTask(laptop->t.db().insertNote(note));
    createNote(*laptop, "n2", "Tickets");
    awaitTask(laptop->t.db().addTagToNote("n1", "t1"));
    awaitTask(laptop->t.db().addTagToNote("n1", "t2"));
    awaitTask(laptop->t.db().createTask(TasksCompanion::insert("k1", "n1", "Passport")));
    awaitTask(laptop->t.db().createTask(TasksCompanion::insert("k2", "n2", "Print")));
    // Brings both devices to a common state first, so that the steps below test changes and not
    // the first transfer.
    settle();
    expectConverged();
    EXPECT_EQ(noteTitle(*desktop, "n1"), "Pack");

    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<void()> check;
    };
    // The steps build on one another and must keep their order: the restore needs the trashed
    // note, the re-link needs the removed link, and the final delete takes n2 together with its
    // task k2.
    const QList<Step> steps{
        {"edit on the desktop", [&] { editTitle(*desktop, "n1", "Pack light"); },
         [&] { EXPECT_EQ(noteTitle(*laptop, "n1"), "Pack light"); }},
        {"trash on the laptop", [&] { awaitTask(laptop->t.db().moveNoteToTrash("n2")); },
         [&] { EXPECT_TRUE(awaitTask(desktop->t.db().getNoteById("n2"))->trashedAt); }},
        {"restore on the desktop", [&] { awaitTask(desktop->t.db().restoreNoteFromTrash("n2")); },
         [&] { EXPECT_FALSE(awaitTask(laptop->t.db().getNoteById("n2"))->trashedAt); }},
        {"task completed on the desktop", [&] { awaitTask(desktop->t.db().completeTask("k1")); },
         [&] { EXPECT_TRUE(awaitTask(laptop->t.db().getTaskById("k1"))->isCompleted); }},
        {"unlink on the laptop", [&] { awaitTask(laptop->t.db().removeTagFromNote("n1", "t1")); },
         [&] { EXPECT_EQ(awaitTask(desktop->t.db().getTagIdsForNote("n1")), QStringList{"t2"}); }},
        {"re-link on the desktop", [&] { awaitTask(desktop->t.db().addTagToNote("n1", "t1")); },
         [&] { EXPECT_EQ(awaitTask(laptop->t.db().getTagIdsForNote("n1")).size(), 2); }},
        {"unlink and re-link before a run", [&] {
             // No run happens between the two changes, so the removal must not travel on its own
             // and undo the link on either device.
             awaitTask(laptop->t.db().removeTagFromNote("n1", "t2"));
             awaitTask(laptop->t.db().addTagToNote("n1", "t2"));
         },
         [&] {
             EXPECT_EQ(awaitTask(laptop->t.db().getTagIdsForNote("n1")).size(), 2);
             EXPECT_EQ(awaitTask(desktop->t.db().getTagIdsForNote("n1")).size(), 2);
         }},
        {"permanent delete on the desktop", [&] { awaitTask(desktop->t.db().permanentlyDeleteNote("n2")); },
         [&] {
             EXPECT_EQ(noteTitle(*laptop, "n2"), "<gone>");  // not a Trash entry
             EXPECT_EQ(awaitTask(laptop->t.db().getTaskById("k2")), std::nullopt);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Makes the step's change later than all earlier ones on both devices, so that it wins by
        // its edit time.
        advanceBoth(60);
        step.change();
        settle();
        step.check();
        expectConverged();
    }

    // The note deleted for good leaves no contents on the server, nor live children.
    for (const QJsonValue& v : server.rows("sync_notes")) {
        const QJsonObject row = v.toObject();
        if (row.value("id").toString() != "n2") continue;
        // The row itself remains as a mark of the deletion, from which other devices learn of it,
        // but its contents are gone.
        EXPECT_TRUE(row.value("ciphertext").isNull());
        EXPECT_FALSE(row.value("deleted_at").isNull());
    }
    for (const QJsonValue& v : server.rows("sync_tasks"))
        if (v.toObject().value("id").toString() == "k2") { EXPECT_FALSE(v.toObject().value("deleted_at").isNull()); }
}

TEST_F(SyncConvergenceTest, AnOfflineEditPushedLateStillArrives) {
    createNote(*laptop, "n1", "first");
    settle();
    // The laptop edits offline; meanwhile the desktop writes and pulls later times.
    advanceBoth(10);
    editTitle(*laptop, "n1", "written offline");
    advanceBoth(50);
    createNote(*desktop, "n2", "later note");
    // The desktop's note is stamped fifty seconds after the offline edit, and two runs let the
    // desktop take in its own later row. A pull that went by edit times would now pass over the
    // laptop's edit.
    ASSERT_EQ(desktop->sync().error, std::nullopt);
    ASSERT_EQ(desktop->sync().error, std::nullopt);

    ASSERT_EQ(laptop->sync().error, std::nullopt);  // the old edit reaches the backend now
    const SyncReport pulled = desktop->sync();
    // Exactly one: the desktop's own note may come back in the answer but does not count as
    // pulled.
    EXPECT_EQ(pulled.pulled, 1);
    EXPECT_EQ(noteTitle(*desktop, "n1"), "written offline");
    settle();
    expectConverged();
}

TEST_F(SyncConvergenceTest, TheNewerEditWinsEverywhereWhateverOrderTheyArrive) {
    // Describes a race between two offline edits of one note. The desktop always pushes first, so
    // only the edit times differ between the cases.
    struct Case {
        const char* name;
        qint64 laptopEditAt;   // seconds after the shared start
        qint64 desktopEditAt;
        const char* winner;
    };
    const QList<Case> cases{
        {"the older edit is pushed last", 10, 30, "desktop"},
        {"the newer edit is pushed last", 30, 10, "laptop"},
        {"equal times: the state pushed last", 20, 20, "laptop"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new note for each case, so an earlier winner cannot affect the next result.
        const QString id = QStringLiteral("n%1").arg(++i);
        createNote(*desktop, id, "start");
        settle();
        // Both edit times count from this one moment, because the previous case left the two
        // clocks apart.
        const QDateTime start = desktop->t.now();
        desktop->t.setNow(start.addSecs(c.desktopEditAt));
        editTitle(*desktop, id, "desktop");
        laptop->t.setNow(start.addSecs(c.laptopEditAt));
        editTitle(*laptop, id, "laptop");
        // Both offline; the desktop comes back first, the laptop pushes last.
        ASSERT_EQ(desktop->sync().error, std::nullopt);
        ASSERT_EQ(laptop->sync().error, std::nullopt);
        settle();
        EXPECT_EQ(noteTitle(*laptop, id), c.winner);
        EXPECT_EQ(noteTitle(*desktop, id), c.winner);
        expectConverged();
        advanceBoth(100);
    }
}

TEST_F(SyncConvergenceTest, ADeviceWhoseClockRunsAnHourFastHidesNobodysRows) {
    // Rows written on the desktop now carry edit times an hour ahead. If those times marked how
    // far it has pulled, the laptop's rows of the next hour would be skipped.
    desktop->t.setNow(laptop->t.now().addSecs(3600));
    createNote(*desktop, "fast", "from the fast clock");
    ASSERT_EQ(desktop->sync().error, std::nullopt);
    createNote(*laptop, "slow", "from the right clock");
    awaitTask(laptop->t.db().createTask(TasksCompanion::insert("k1", "slow", "Call")));
    ASSERT_EQ(laptop->sync().error, std::nullopt);
    ASSERT_EQ(desktop->sync().error, std::nullopt);
    EXPECT_EQ(noteTitle(*desktop, "slow"), "from the right clock");
    EXPECT_TRUE(awaitTask(desktop->t.db().getTaskById("k1")));
    // A later edit on the slow device is still seen by the fast one.
    laptop->t.advance(60);
    // Still about 59 minutes behind the desktop's clock. It wins because it is newer than the
    // note's own last edit, which the laptop made.
    editTitle(*laptop, "slow", "edited");
    settle();
    EXPECT_EQ(noteTitle(*desktop, "slow"), "edited");
    expectConverged();
}

TEST_F(SyncConvergenceTest, AWriteThatCommittedLateIsStillPulledAndNothingAppliesTwice) {
    createNote(*laptop, "n1", "one");
    settle();
    const std::optional<QDateTime> stampedAt =
        UtcTimeText::parse(server.rowsOf("alice", "sync_notes").at(0).toObject().value(LoopbackBackendServer::changeStamp));
    ASSERT_TRUE(stampedAt);
    // A write that took its stamp half a minute before the rows the desktop last pulled,
    // but whose transaction committed only now.
    const QByteArray key = *TaskWaiter::wait(desktop->keys->loadFromKeychain());
    // Written past the client so that the old stamp is kept, and encrypted with the account's key
    // so that the desktop can open it.
    server.putRaw("sync_notes",
                  QJsonObject{{"id", "late"},
                              {"user_id", "alice"},
                              {"ciphertext", SyncCrypto::encryptJsonToBase64(key, {{"title", "late"}})},
                              {"created_at", UtcTimeText::format(laptop->t.now())},
                              {"updated_at", UtcTimeText::format(laptop->t.now())},
                              {"server_updated_at", UtcTimeText::format(stampedAt->addSecs(-30))}});
    const SyncReport first = desktop->sync();
    EXPECT_EQ(first.error, std::nullopt);
    // Only the late row counts, although n1 lies in the overlap too and is read again.
    EXPECT_EQ(first.pulled, 1);
    EXPECT_EQ(noteTitle(*desktop, "late"), "late");
    // The rows inside the overlap come again but are recognised: nothing is applied twice.
    const QStringList before = desktop->records();
    const SyncReport again = desktop->sync();
    EXPECT_EQ(again.pulled, 0);
    EXPECT_EQ(desktop->records(), before);
    // Overwritten in the loop, so it ends up holding the last read of the notes table.
    QByteArray notesRead;
    for (const auto& r : server.requests())
        if (r.method == "GET" && r.path().endsWith("/sync_notes")) notesRead = r.target;
    // A pull starts 120 seconds before the newest stamp seen, so a row stamped 30 seconds before
    // it is still found. The target is decoded first because the stamp is percent-encoded in it.
    EXPECT_TRUE(QUrl::fromPercentEncoding(notesRead).contains(
        "server_updated_at=gt." + UtcTimeText::format(stampedAt->addSecs(-120))))
        << notesRead.toStdString();
}

TEST_F(SyncConvergenceTest, ACorruptRowIsReportedAndRetriedButNeverAppliedOrDeleted) {
    createNote(*laptop, "n1", "kept safe");
    awaitTask(laptop->t.db().moveNoteToTrash("n1"));
    settle();
    // Damage on the server: a trashed note whose payload no longer opens.
    laptop->t.advance(60);
    // Starts from the real stored row so that only the payload and the times differ. The old
    // server stamp is left out, since the backend sets a new one on the write.
    QJsonObject damaged = server.rowsOf("alice", "sync_notes")[0].toObject();
    damaged.remove("server_updated_at");
    // Properly formed encrypted data under a different key: it decodes but does not open with the
    // account's key.
    damaged.insert("ciphertext", SyncCrypto::encryptJsonToBase64(QByteArray(32, 'x'), {{"title", "wrong key"}}));
    // Newer than the desktop's copy, so the row cannot be passed over as an old version before its
    // payload is tried.
    damaged.insert("updated_at", UtcTimeText::format(laptop->t.now()));
    TaskWaiter::wait(laptop->client->upsert("sync_notes", QJsonArray{damaged}, "id"));
    // The second run shows that the row is tried again and reported again, not marked as done
    // after the first failure.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const SyncReport report = desktop->sync();
        // Counted as a warning; every step of the run succeeded, so it is no failure.
        EXPECT_EQ(report.error, std::nullopt);
        EXPECT_EQ(report.notApplied, 1);
        EXPECT_EQ(report.deletedLocal, 0);
        // Kept with the report, so that the section shows the warning after a restart too.
        SyncService fresh(desktop->t.db(), *desktop->keys, *desktop->client);
        EXPECT_EQ(TaskWaiter::wait(fresh.loadLastPersistedReport())->notApplied, 1);
        EXPECT_EQ(noteTitle(*desktop, "n1"), "kept safe");
        EXPECT_TRUE(awaitTask(desktop->t.db().getNoteById("n1"))->trashedAt);
    }
    // Once a good state reaches the server the kept row gives way and the error clears.
    laptop->t.advance(60);
    // The laptop never pulled the damaged row and still has the intact note. This edit is later
    // than the damage, so it replaces it.
    editTitle(*laptop, "n1", "mended");
    ASSERT_EQ(laptop->sync().pushed, 1);
    const SyncReport mended = desktop->sync();
    EXPECT_EQ(mended.error, std::nullopt);
    EXPECT_EQ(mended.notApplied, 0);
    EXPECT_EQ(noteTitle(*desktop, "n1"), "mended");
}

TEST_F(SyncConvergenceTest, AWholeAccountArrivesInOneRunThroughThousandRowAnswersAndSmallPushes) {
    // The bulk test relies on this cap: 10,000 links need at least ten answers, so one run has to
    // read page after page.
    ASSERT_EQ(server.maxRows(), 1000);
    constexpr int notes = 5000, tags = 100, links = 10'000, tasks = 2000;
    const qint64 now = laptop->t.now().toSecsSinceEpoch();
    // Plain SQL in a single transaction fills the database quickly; all rows share one time, so
    // edit times cannot be used to tell them apart.
    laptop->t.sync([&](const SqlConnection& c) {
        c.transaction([&] {
            for (int t = 0; t < tags; ++t)
                c.execute("INSERT INTO tags (id, name, created_at, updated_at) VALUES (?, ?, ?, ?)",
                          {QStringLiteral("tag-%1").arg(t), QStringLiteral("tag %1").arg(t), now, now});
            for (int n = 0; n < notes; ++n) {
                const QString id = QStringLiteral("note-%1").arg(n);
                c.execute("INSERT INTO notes (id, title, transcript_raw, recorded_at, created_at, updated_at) "
                          "VALUES (?, ?, ?, ?, ?, ?)",
                          {id, QStringLiteral("Note %1").arg(n), QStringLiteral("Call the client about the budget. ").repeated(4),
                           now - n, now, now});
                // Two links for each note, to tags n and n + 37 modulo 100. These always differ,
                // so no pair of note and tag is inserted twice.
                for (int l = 0; l < links / notes; ++l)
                    c.execute("INSERT INTO note_tags (note_id, tag_id, created_at) VALUES (?, ?, ?)",
                              {id, QStringLiteral("tag-%1").arg((n + l * 37) % tags), now});
                // 5000 / 2000 is 2 in whole numbers, so every second note gets a task until there
                // are 2000, the last at n = 3998.
                if (n % (notes / tasks) == 0 && n / (notes / tasks) < tasks)
                    c.execute("INSERT INTO tasks (id, note_id, title, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                              {QStringLiteral("task-%1").arg(n), id, QStringLiteral("Follow up %1").arg(n), now, now});
            }
        });
    });
    // Confirms the arithmetic above, on which the totals below depend.
    ASSERT_EQ(laptop->t.scalar("SELECT COUNT(*) FROM tasks"), SqlValue(qint64(tasks)));
    // 5000 + 100 + 10,000 + 2000 = 17,100 records.
    constexpr int total = notes + tags + links + tasks;
    // Forgets the requests made while the keys were set up, so the loop below sees those of this
    // run.
    server.clearRequests();
    const SyncReport pushed = laptop->sync();
    ASSERT_EQ(pushed.error, std::nullopt);
    EXPECT_EQ(pushed.pushed, total);
    int posts = 0;
    for (const auto& r : server.requests()) {
        if (r.method != "POST" || !r.path().contains("/rest/v1/sync_")) continue;
        ++posts;
        // A push must respect both limits, 500 rows and one mebibyte, whichever is reached first.
        EXPECT_LE(QJsonDocument::fromJson(r.body).array().size(), 500) << r.target.toStdString();
        EXPECT_LE(r.body.size(), 1024 * 1024) << r.target.toStdString();
    }
    // 17,100 / 500 is 34 in whole numbers, a lower bound; a split by table or size may need more
    // requests.
    EXPECT_GE(posts, total / 500);

    const SyncReport pulled = desktop->sync();
    ASSERT_EQ(pulled.error, std::nullopt);
    // A single run must fetch everything, without leaving a rest for the next one.
    EXPECT_EQ(pulled.pulled, total);
    EXPECT_EQ(pulled.notApplied, 0);
    expectConverged();
}

TEST_F(SyncConvergenceTest, AnOlderEditPushedLateLeavesTheNewerOneInTheBackendAndBothAgreeAfterOneRunEach) {
    createNote(*laptop, "n1", "start");
    settle();
    // The laptop edits offline first; the desktop edits later and pushes first.
    advanceBoth(10);
    editTitle(*laptop, "n1", "older, offline");
    advanceBoth(20);
    editTitle(*desktop, "n1", "newer");
    ASSERT_EQ(desktop->sync().error, std::nullopt);

    const QByteArray key = *TaskWaiter::wait(desktop->keys->loadFromKeychain());
    // Reads what the backend really holds. The key comes from the desktop but opens the laptop's
    // rows as well, since the account has one key.
    const auto backendTitle = [&] {
        const QJsonObject row = server.rowsOf("alice", "sync_notes").at(0).toObject();
        return SyncCrypto::decryptBase64ToJson(key, row.value("ciphertext").toString()).value("title").toString();
    };
    // The laptop's push of the older edit: the backend keeps the newer one.
    server.setInterceptor([&](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        if (r.method == "GET" && r.path().endsWith("/sync_notes")) {
            EXPECT_EQ(backendTitle(), "newer") << "right after the push";
        }
        return std::nullopt;
    });
    const SyncReport late = laptop->sync();
    // Removes the hook before the other runs, since it refers to local variables of this test.
    server.setInterceptor({});
    ASSERT_EQ(late.error, std::nullopt);
    // Counts the row as sent, although the backend kept the newer version.
    EXPECT_EQ(late.pushed, 1);
    EXPECT_EQ(backendTitle(), "newer");
    // The same run took the newer edit; the desktop's one run changes nothing more.
    EXPECT_EQ(noteTitle(*laptop, "n1"), "newer");
    ASSERT_EQ(desktop->sync().error, std::nullopt);
    EXPECT_EQ(noteTitle(*desktop, "n1"), "newer");
    expectConverged();
}

}  // namespace
}  // namespace quillora::test
