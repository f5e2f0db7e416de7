/*
 * Runs the sync schema on a real PostgreSQL server and checks which rows a user can read or
 * change, and what the server does with the values it is sent. SetUp() gives each test a new
 * database with two accounts, alice and bob. Statements that have to obey the access rules go
 * through as(), which opens a transaction, switches the role and sets the token claims; statements
 * sent through db directly run as the connection's own role, for setup and for checks across
 * users. failureOf() turns a refused statement into its SQLSTATE, so the tests can compare codes
 * such as 42501 (insufficient privilege) and 23505 (unique violation).
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QUuid>
#include <functional>
#include <memory>

#include "support/pg_connection.h"
#include "support/postgres_backend.h"

namespace quillora::test {
namespace {

using Value = PgConnection::Value;

class BackendSchemaTest : public ::testing::Test {
protected:
    // Every test gets a database of its own on the program's private server.
    void SetUp() override {
        // An empty connection string signals failure. The ASSERT then leaves SetUp before db is
        // made, and GoogleTest skips the test body after a fatal failure here, so no test runs
        // with a null db.
        QString error;
        const QString connection = PostgresBackend::freshDatabase(&error);
        ASSERT_FALSE(connection.isEmpty()) << error.toStdString();
        db = std::make_unique<PgConnection>(connection);
        alice = addUser("alice@example.org");
        bob = addUser("bob@example.org");
    }

    // Inserts through db, not as(), because an account has to exist before anyone can act in its
    // name. The id without braces is what later goes into the claims as "sub" and into the rows as
    // user_id.
    QString addUser(const QString& email) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        db->exec("insert into auth.users (id, email) values ($1, $2)", {id, email});
        return id;
    }

    // Runs one statement as a request of `userId` (none: the anonymous role) would.
    PgConnection::Result as(const Value& userId, const QString& sql, const QList<Value>& params = {}) {
        // "set local" and set_config(..., true) last until the end of the transaction. Without
        // this begin the role would not change at all; with it, role and claims fall away at
        // commit or rollback and the shared connection is back to its own role for the next call.
        db->exec("begin");
        try {
            // An empty Value means a request without a login: it gets the anon role and no claims.
            db->exec(userId ? "set local role authenticated" : "set local role anon");
            // The claims go in through set_config because a plain SET takes no bound parameters.
            if (userId)
                db->exec("select set_config('request.jwt.claims', $1, true)",
                         {QStringLiteral(R"({"sub":"%1","role":"authenticated"})").arg(*userId)});
            // now() is the start time of the transaction in PostgreSQL, so two calls of as() get
            // different times, while expressions within one statement share the same one.
            PgConnection::Result result = db->exec(sql, params);
            db->exec("commit");
            return result;
        } catch (...) {
            // After an error PostgreSQL refuses further statements until the transaction ends.
            // Without the rollback the next call on this connection would fail too, and for the
            // wrong reason.
            db->exec("rollback");
            throw;
        }
    }

    // The SQLSTATE a statement fails with, or "" when it succeeds.
    QString failureOf(const Value& userId, const QString& sql, const QList<Value>& params = {}) {
        // Only errors reported as PgError become a code; anything else leaves the function and
        // fails the test. A statement that the row policies narrow down to no rows is a success
        // here and gives "", which is why such cases are checked through affected instead.
        try {
            as(userId, sql, params);
        } catch (const PgError& e) {
            return e.sqlState();
        }
        return {};
    }

    // Counts what this user can see, not what the table holds, since the query runs under the
    // user's role. The table name is spliced into the text because an identifier cannot be a bound
    // parameter.
    int count(const Value& userId, const QString& table) {
        return as(userId, QStringLiteral("select count(*) from public.%1").arg(table)).value()->toInt();
    }

    // One connection shared by all identities; who is asking is decided per transaction in as().
    std::unique_ptr<PgConnection> db;
    QString alice;
    QString bob;
};

// Runs parallel to kRecordTables: index i inserts into the table named at index i there. Other
// tests pick index 2 for notes, so a new entry has to keep both orders and that position.
const char* const kInsertRecord[] = {
    "insert into public.sync_projects (id, user_id, ciphertext, created_at, updated_at) values ($1, $2, 'c', now(), now())",
    "insert into public.sync_tags (id, user_id, ciphertext, created_at, updated_at) values ($1, $2, 'c', now(), now())",
    "insert into public.sync_notes (id, user_id, ciphertext, created_at, updated_at) values ($1, $2, 'c', now(), now())",
    "insert into public.sync_tasks (id, user_id, ciphertext, created_at, updated_at) values ($1, $2, 'c', now(), now())",
};
const char* const kRecordTables[] = {"sync_projects", "sync_tags", "sync_notes", "sync_tasks"};

TEST_F(BackendSchemaTest, ApplyingTheSchemaAgainKeepsTheRows) {
    // A row written before the second run shows whether the script can be applied to a database
    // already in use.
    as(alice, kInsertRecord[2], {"n1", alice});
    db->execScript(PostgresBackend::schema());
    EXPECT_EQ(count(alice, "sync_notes"), 1);
    // Bob's select has to be permitted and still yield nothing. A grant lost in the second run
    // would show as 42501, a table open to everyone as a count of 1.
    EXPECT_EQ(failureOf(bob, "select * from public.sync_notes"), "");
    EXPECT_EQ(count(bob, "sync_notes"), 0) << "the policies were lost on the second run";
}

TEST_F(BackendSchemaTest, EachUserSeesChangesAndRemovesOnlyTheirOwnRecords) {
    for (int i = 0; i < 4; ++i) {
        const QString table = kRecordTables[i];
        SCOPED_TRACE(table.toStdString());
        const QString id = table + "-1";
        as(alice, kInsertRecord[i], {id, alice});
        EXPECT_EQ(count(alice, table), 1);
        EXPECT_EQ(count(bob, table), 0);
        // The anonymous role is turned away at the table itself instead of being shown an empty
        // one.
        EXPECT_EQ(failureOf(std::nullopt, "select * from public." + table), "42501");
        // Writing in Alice's name, taking over her id, changing or removing her row: none works.
        EXPECT_EQ(failureOf(bob, kInsertRecord[i], {table + "-2", alice}), "42501");
        // Bob sends his own user_id, so the insert part is in order. The id collides with Alice's
        // row, the statement turns into an update of that row, and PostgreSQL raises an error
        // there instead of skipping it.
        EXPECT_EQ(failureOf(bob, QString(kInsertRecord[i]) + " on conflict (id) do update set ciphertext = excluded.ciphertext",
                            {id, bob}),
                  "42501");
        // A plain update or delete of a hidden row is no error: the policy filters the row out and
        // the statement affects 0 rows.
        EXPECT_EQ(as(bob, QStringLiteral("update public.%1 set ciphertext = 'x' where id = $1").arg(table), {id}).affected, 0);
        EXPECT_EQ(as(bob, QStringLiteral("delete from public.%1 where id = $1").arg(table), {id}).affected, 0);
        // Alice can see and update this row, so it is the new owner in the changed row that gets
        // refused, and with an error.
        EXPECT_EQ(failureOf(alice, QStringLiteral("update public.%1 set user_id = $1 where id = $2").arg(table), {bob, id}),
                  "42501")
            << "a row was handed to another user";
        // Still 'c' from the first insert, so none of the refused attempts above left a trace in
        // the row.
        EXPECT_EQ(as(alice, QStringLiteral("select ciphertext from public.%1 where id = $1").arg(table), {id}).value(), "c");
        // Alice herself can.
        EXPECT_EQ(as(alice, QStringLiteral("update public.%1 set ciphertext = 'd' where id = $1").arg(table), {id}).affected, 1);
        EXPECT_EQ(as(alice, QStringLiteral("delete from public.%1 where id = $1").arg(table), {id}).affected, 1);
    }
}

TEST_F(BackendSchemaTest, NoteTagLinksAreUniquePerUserAndAnUpsertKeepsWhatItDoesNotSend) {
    // Leaves out deleted_at on purpose; the upsert built from this text below depends on that.
    const QString link = "insert into public.sync_note_tags (user_id, note_id, tag_id, created_at) values ($1, 'n', 't', now())";
    as(alice, link, {alice});
    EXPECT_EQ(failureOf(alice, link, {alice}), "23505");
    as(bob, link, {bob});  // the same link of another user is another row
    EXPECT_EQ(count(alice, "sync_note_tags"), 1);
    EXPECT_EQ(count(bob, "sync_note_tags"), 1);
    // Marks the link as removed. ON CONFLICT DO UPDATE changes the columns in its set list and no
    // others, so the mark has to outlast the upsert that follows, although that one brings a later
    // created_at.
    as(alice, "update public.sync_note_tags set deleted_at = now() where user_id = $1 and note_id = 'n' and tag_id = 't'", {alice});
    // What the client's upsert with the conflict target user_id,note_id,tag_id does.
    as(alice, link + QStringLiteral(" on conflict (user_id, note_id, tag_id) do update set created_at = excluded.created_at"),
       {alice});
    // The value is tested for being present at all: a timestamp counts as true, SQL null as false.
    // Bob's link was never marked and has to stay null.
    EXPECT_TRUE(as(alice, "select deleted_at from public.sync_note_tags").value()) << "the upsert dropped deleted_at";
    EXPECT_FALSE(as(bob, "select deleted_at from public.sync_note_tags").value());
}

TEST_F(BackendSchemaTest, TheServerStampsEveryInsertAndUpdateFromItsOwnClock) {
    // The insert claims the year 2000 and the update further down the year 2100. They lie on
    // opposite sides of the present, so a stamp taken from the client would break one of the two
    // bounds.
    as(alice,
       "insert into public.sync_notes (id, user_id, ciphertext, server_updated_at) values ('n1', $1, 'c', '2000-01-01T00:00:00Z')",
       {alice});
    // Formats in UTC with a literal Z so that Qt reads the text as UTC whatever time zone the
    // server session uses.
    const auto stampOf = [&] {
        return QDateTime::fromString(*as(alice, "select to_char(server_updated_at at time zone 'UTC', "
                                                "'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"') from public.sync_notes").value(),
                                     Qt::ISODateWithMs);
    };
    const QDateTime inserted = stampOf();
    // The minute of tolerance allows for a difference between the test's clock and the server's; a
    // stamp from 2000 is still far outside it.
    EXPECT_GT(inserted, QDateTime::currentDateTimeUtc().addSecs(-60)) << "the client's stamp was kept";
    as(alice, "update public.sync_notes set ciphertext = 'd', server_updated_at = '2100-01-01T00:00:00Z' where id = 'n1'");
    const QDateTime updated = stampOf();
    EXPECT_GT(updated, inserted);
    EXPECT_LT(updated, QDateTime::currentDateTimeUtc().addSecs(60));
}

TEST_F(BackendSchemaTest, AWriteOfAnOlderStateKeepsTheStoredRecordAndMovesOnlyItsStamp) {
    // The stored row was written at second 10; each case writes it once more.
    struct Case {
        // Goes into the trace next to the table name, to tell the runs of the nested loop apart.
        const char* name;
        const char* sql;  // $1 the id
        const char* expected;  // ciphertext afterwards ("" for null)
    };
    // The stored row has second 10. An incoming 05 loses and 'newer' stays, for an upsert as for a
    // deletion; an equal 10 wins, so 'same' is stored; 11 wins and clears the ciphertext. %1 is
    // the table, so each case runs on all four record tables.
    const Case cases[] = {
        {"an older upsert", "insert into public.%1 (id, ciphertext, updated_at) values ($1, 'older', '2026-01-01T00:00:05Z') "
                            "on conflict (id) do update set ciphertext = excluded.ciphertext, updated_at = excluded.updated_at",
         "newer"},
        {"an older deletion", "update public.%1 set ciphertext = null, deleted_at = '2026-01-01T00:00:05Z', "
                              "updated_at = '2026-01-01T00:00:05Z' where id = $1",
         "newer"},
        {"an upsert of the same time", "insert into public.%1 (id, ciphertext, updated_at) values ($1, 'same', '2026-01-01T00:00:10Z') "
                                       "on conflict (id) do update set ciphertext = excluded.ciphertext, updated_at = excluded.updated_at",
         "same"},
        {"a later deletion", "update public.%1 set ciphertext = null, deleted_at = '2026-01-01T00:00:11Z', "
                             "updated_at = '2026-01-01T00:00:11Z' where id = $1",
         ""},
    };
    for (const char* table : kRecordTables) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(table) + ": " + c.name);
            // Sent through db to empty the whole table. The queries below have no where clause and
            // count on the single row 'r'.
            db->exec(QStringLiteral("delete from public.%1").arg(table));
            // No user_id is sent, so the row becomes Alice's through the server; otherwise her
            // reads below would not find it.
            as(alice, QStringLiteral("insert into public.%1 (id, ciphertext, updated_at) values ('r', 'newer', "
                                     "'2026-01-01T00:00:10Z')").arg(table));
            // Compared as text, which keeps the microseconds that a conversion to milliseconds
            // would lose.
            const QString stampSql = QStringLiteral("select server_updated_at::text from public.%1").arg(table);
            const auto stampBefore = as(alice, stampSql).value();
            as(alice, QString::fromLatin1(c.sql).arg(table), {"r"});
            // coalesce turns the cleared ciphertext into "", so the expected value can be a plain
            // string in each case.
            EXPECT_EQ(as(alice, QStringLiteral("select coalesce(ciphertext, '') from public.%1").arg(table)).value(),
                      c.expected);
            // Holds even for the writes that lost: the content stays, yet the stamp has to move,
            // so that a client which sent an older state gets the stored one with its next pull.
            EXPECT_NE(as(alice, stampSql).value(), stampBefore) << "a pull after the write would not see the row";
        }
    }
}

TEST_F(BackendSchemaTest, ALinkKeepsItsLatestChangeWhateverOrderTheChangesArrive) {
    struct Case {
        const char* name;
        const char* createdAt;  // the stored row, seconds
        const char* deletedAt;  // null: alive
        // Holds the seconds of the incoming change, with a leading '-' for a removal: "05" is an
        // addition at second 5, "-05" a removal at second 5.
        const char* sql;
        bool aliveAfter;
        const char* createdAfter;
    };
    // An addition sends deleted_at as null explicitly, so it can bring a removed link back, unlike
    // an upsert that leaves the column out.
    const QString upsert = "insert into public.sync_note_tags (user_id, note_id, tag_id, created_at, deleted_at) "
                           "values ($1, 'n', 't', '2026-01-01T00:00:%1Z', null) on conflict (user_id, note_id, tag_id) "
                           "do update set created_at = excluded.created_at, deleted_at = excluded.deleted_at";
    // A removal sets deleted_at alone; the expected created_at is therefore the stored one in both
    // removal cases.
    const QString removal = "update public.sync_note_tags set deleted_at = '2026-01-01T00:00:%1Z' where user_id = $1";
    // The later of the two changes decides. A link added at 01 and removed at 10 stays removed
    // when an addition from 05 arrives, and keeps created_at 01; an addition from 12 revives it
    // and moves created_at to 12. A removal from 05 does nothing to a link added at 10, one from
    // 12 removes it.
    const Case cases[] = {
        {"an older addition", "10", nullptr, "05", true, "10"},
        {"an older removal of a link added later", "10", nullptr, "-05", true, "10"},
        {"an addition older than the removal", "01", "10", "05", false, "01"},
        {"an addition after the removal", "01", "10", "12", true, "12"},
        {"a removal after the addition", "10", nullptr, "-12", false, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("delete from public.sync_note_tags");
        // The quotes belong to the inserted text, not to the template, so that a living link gets
        // a bare null and not the string 'null'.
        as(alice, QStringLiteral("insert into public.sync_note_tags (user_id, note_id, tag_id, created_at, deleted_at) "
                                 "values ($1, 'n', 't', '2026-01-01T00:00:%1Z', %2)")
                      .arg(c.createdAt, c.deletedAt ? QStringLiteral("'2026-01-01T00:00:%1Z'").arg(c.deletedAt) : "null"),
           {alice});
        const QString time = QString::fromLatin1(c.sql);
        // The sign picks the statement and is cut off before the seconds go into the timestamp.
        as(alice, time.startsWith('-') ? removal.arg(time.mid(1)) : upsert.arg(time), {alice});
        // Booleans arrive as the texts "t" and "f".
        EXPECT_EQ(as(alice, "select deleted_at is null from public.sync_note_tags").value(), c.aliveAfter ? "t" : "f");
        EXPECT_EQ(as(alice, "select to_char(created_at at time zone 'UTC', 'SS') from public.sync_note_tags").value(),
                  c.createdAfter);
    }
}

TEST_F(BackendSchemaTest, OneWrappedKeyPerUserWrittenOnceAndReadOnlyByItsOwner) {
    const QString insertKey = "insert into public.encrypted_master_keys (user_id, wrapped_key, salt) values ($1, 'w', 's')";
    as(alice, insertKey, {alice});
    EXPECT_EQ(failureOf(alice, insertKey, {alice}), "23505") << "a second key row was taken";
    // The insert names no algo, so this value is the column's default.
    EXPECT_EQ(as(alice, "select algo from public.encrypted_master_keys").value(), "argon2id-aesgcm-v1");
    // No where clause, and still an error instead of 0 affected rows: even the owner has no right
    // to change or delete the key row.
    EXPECT_EQ(failureOf(alice, "update public.encrypted_master_keys set wrapped_key = 'x'"), "42501");
    EXPECT_EQ(failureOf(alice, "delete from public.encrypted_master_keys"), "42501");
    EXPECT_EQ(count(bob, "encrypted_master_keys"), 0);
    // Bob names Alice as the owner. He has no key of his own yet, and the code is 42501, not
    // 23505, so the ownership rule refuses the row and not the unique key.
    EXPECT_EQ(failureOf(bob, insertKey, {alice}), "42501");
    EXPECT_EQ(failureOf(std::nullopt, "select * from public.encrypted_master_keys"), "42501");
    as(bob, insertKey, {bob});
    EXPECT_EQ(count(bob, "encrypted_master_keys"), 1);
}

TEST_F(BackendSchemaTest, DevicesAreWrittenOnlyByTheProceduresAndOnlyForTheCaller) {
    const QString claim = "select public.claim_sync_device($1, 'Windows', 'windows')";
    const QString release = "select public.release_sync_device($1)";
    // Refused although Alice names herself: a direct insert is closed, and the entry has to come
    // from claim_sync_device.
    EXPECT_EQ(failureOf(alice, "insert into public.sync_devices (user_id, device_id) values ($1, 'd')", {alice}), "42501");
    as(alice, claim, {"hw-1"});
    // Column 0 is first_seen and column 1 last_seen; the comparisons below go by these positions.
    const auto seen = [&](const Value& user, const QString& device) {
        return as(user, "select first_seen, last_seen from public.sync_devices where device_id = $1", {device});
    };
    const auto first = seen(alice, "hw-1");
    ASSERT_EQ(first.rows.size(), 1);
    // Puts some time between the two claims, so that an updated last_seen differs from the first
    // one.
    as(alice, "select pg_sleep(0.01)");
    // Claiming a known device again updates its entry: label and platform are replaced, last_seen
    // moves, first_seen stays and no second row appears.
    as(alice, "select public.claim_sync_device($1, 'Renamed', 'linux')", {"hw-1"});
    const auto again = seen(alice, "hw-1");
    ASSERT_EQ(again.rows.size(), 1);
    EXPECT_EQ(again.value(0, 0), first.value(0, 0)) << "a claim moved first_seen";
    EXPECT_NE(again.value(0, 1), first.value(0, 1)) << "a claim left last_seen";
    EXPECT_EQ(as(alice, "select label, platform from public.sync_devices").rows.value(0),
              (QList<Value>{QString("Renamed"), QString("linux")}));

    as(bob, claim, {"hw-1"});  // the same machine under another account is its own entry
    EXPECT_EQ(count(alice, "sync_devices"), 1);
    EXPECT_EQ(count(bob, "sync_devices"), 1);
    // The result tells whether an entry was removed: hw-2 was never claimed by Bob and gives f,
    // hw-1 gives t, and releasing it a second time gives f again.
    EXPECT_EQ(as(bob, release, {"hw-2"}).value(), "f");
    EXPECT_EQ(as(bob, release, {"hw-1"}).value(), "t");
    EXPECT_EQ(as(bob, release, {"hw-1"}).value(), "f");
    EXPECT_EQ(count(alice, "sync_devices"), 1) << "Bob's release removed Alice's entry";

    EXPECT_EQ(failureOf(std::nullopt, claim, {"hw-9"}), "42501");
    EXPECT_EQ(failureOf(std::nullopt, release, {"hw-1"}), "42501");
    // 22023 is PostgreSQL's code for an invalid parameter value: a device without an id is refused
    // before anything is stored.
    EXPECT_EQ(failureOf(alice, "select public.claim_sync_device('', 'x', 'y')"), "22023");
    // Counted outside as(), across all owners. Alice's hw-1 is the one entry left: Bob released
    // his, and the refused calls added none.
    EXPECT_EQ(db->exec("select count(*) from public.sync_devices").value(), "1");
}

TEST_F(BackendSchemaTest, RemovingAnAccountRemovesAllItsRows) {
    as(alice, kInsertRecord[2], {"n1", alice});
    as(alice, "insert into public.encrypted_master_keys (user_id, wrapped_key, salt) values ($1, 'w', 's')", {alice});
    as(alice, "select public.claim_sync_device('hw-1', 'Windows', 'windows')");
    as(bob, kInsertRecord[2], {"n2", bob});
    // Deletes just the account; the rows in the tables below have to go with it, with no statement
    // of their own.
    db->exec("delete from auth.users where id = $1", {alice});
    // Looks the rows up by user_id over the direct connection, so leftovers would show whatever
    // the policies say.
    for (const char* table : {"sync_notes", "encrypted_master_keys", "sync_devices"})
        EXPECT_EQ(db->exec(QStringLiteral("select count(*) from public.%1 where user_id = $1").arg(table), {alice}).value(), "0")
            << table;
    EXPECT_EQ(count(bob, "sync_notes"), 1);
}

}  // namespace
}  // namespace quillora::test
