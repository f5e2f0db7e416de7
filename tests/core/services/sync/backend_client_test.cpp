/*
 * Checks the backend client over real HTTP on the loopback interface, mostly against a server
 * whose tables live in PostgreSQL. Rows enter either through putRaw, which can write for any user
 * and with a chosen stamp, or through the client's own calls. Results are read from the client's
 * answers, from the server's rows or from its request log. Client calls are coroutine tasks that
 * TaskWaiter runs to their end, so the steps of a test happen in written order. Where a test needs
 * a broken answer, an interceptor replaces the server's own, and the resulting BackendException is
 * checked.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

#include "core/services/sync/backend_client.h"
#include "core/services/sync/backend_exception.h"
#include "core/services/sync/utc_time_text.h"
#include "servers/loopback_backend_server.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// This exact text stands for alice in the fixture's client(). It is also long enough to be
// searched for in error messages, where it must not appear.
const QString aliceToken = QStringLiteral("token-of-alice-0123456789abcdef0123456789");

// Each test gets its own server with two known users, so a test can plant rows of a user the
// client does not act for.
class BackendClientTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL under the repository's schema: its policies,
    // constraints, procedures and change stamps answer the client.
    void SetUp() override {
        QString error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on against
        // a server without its database.
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
        server.addUser(aliceToken, "alice");
        server.addUser("token-bob", "bob");
    }
    // The token picks the user: aliceToken means alice, other text means bob, and an empty token
    // gives no session, which is the signed-out case. It is captured by value, because the
    // callback lives on in the returned client after this function has ended.
    BackendClient client(QString token = aliceToken) {
        return BackendClient(BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey},
                             [token]() -> std::optional<BackendSession> {
                                 if (token.isEmpty()) return std::nullopt;
                                 return BackendSession{token == aliceToken ? "alice" : "bob", token};
                             });
    }
    LoopbackBackendServer server;
};

// Turns an expected throw into a value, so that a test can check its kind and message together. An
// exception of another type is not caught here and fails the test.
template <class T>
BackendException failureOf(QCoro::Task<T>&& task) {
    try {
        TaskWaiter::wait(std::move(task));
    } catch (const BackendException& e) {
        return e;
    }
    // A task that succeeds ends here. The result has kind http, so a caller that expects that kind
    // must check the message too in order to tell success from failure.
    return BackendException(BackendException::Kind::http, "<no failure>");
}

// The ciphertext is derived from the id ("early" gives "c-early") and is not real encrypted data,
// which is enough while nothing decrypts it.
QJsonObject note(const QString& id, const QString& user, const QString& updatedAt) {
    return {{"id", id}, {"user_id", user}, {"ciphertext", "c-" + id}, {"updated_at", updatedAt}};
}

TEST_F(BackendClientTest, ASelectFiltersByGreaterThanOrdersAndShowsOnlyOwnRows) {
    // The rows go in latest first, so the expected order can only come from the sort. "old" lies
    // before the 09:30 bound, while "bobs" lies after it and can be left out only because it
    // belongs to another user.
    server.putRaw("sync_notes", note("late", "alice", "2026-03-01T10:00:03.000Z"));
    server.putRaw("sync_notes", note("early", "alice", "2026-03-01T10:00:01.000Z"));
    server.putRaw("sync_notes", note("old", "alice", "2026-03-01T09:00:00.000Z"));
    server.putRaw("sync_notes", note("bobs", "bob", "2026-03-01T11:00:00.000Z"));
    auto c = client();
    const QJsonArray rows = TaskWaiter::wait(c.select(
        {"sync_notes", "id, ciphertext, updated_at", QPair<QString, QString>{"updated_at", "2026-03-01T09:30:00.000Z"},
         QString("updated_at"), true}));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value("id").toString(), "early");
    EXPECT_EQ(rows[1].toObject().value("id").toString(), "late");
    // user_id was not among the selected columns, so it must be absent even though the stored row
    // has it.
    EXPECT_FALSE(rows[0].toObject().contains("user_id"));
    const auto& request = server.requests().last();
    // Two credentials travel with a request: the key shared by the application in its own header,
    // and the user's token as the bearer, which decides whose rows are visible.
    EXPECT_EQ(request.header("apikey"), LoopbackBackendServer::anonKey.toUtf8());
    EXPECT_EQ(request.header("authorization"), "Bearer " + aliceToken.toUtf8());
}

TEST_F(BackendClientTest, TheBackendCapsEveryAnswerAndPagesAfterTheLastRowCoverEveryRowOnce) {
    // On both stand-ins: PostgreSQL (stamps with microseconds, which must come back whole)
    // and the in-memory one. Rows share stamps across the page ends, and the ids hold the
    // characters that delimit a filter; their first letters keep one order in any collation.
    const QStringList ids{"a", "b,c", "c(d)", "d\"e", "e.f:g", "f\\g", "g h", "h"};
    for (const bool postgres : {true, false}) {
        SCOPED_TRACE(postgres ? "PostgreSQL" : "in memory");
        // Built afresh in both rounds but started only in the in-memory one; in the other round it
        // stays idle and the fixture's server is used.
        LoopbackBackendServer memory;
        if (!postgres) {
            ASSERT_TRUE(memory.listen());
            memory.addUser(aliceToken, "alice");
        }
        LoopbackBackendServer& backend = postgres ? server : memory;
        backend.setMaxRows(3);
        const QString stamps[] = {postgres ? "2026-03-01T10:00:00.123456Z" : "2026-03-01T10:00:00.123Z",
                                  postgres ? "2026-03-01T10:00:01.000001Z" : "2026-03-01T10:00:01.001Z"};
        for (int i = 0; i < ids.size(); ++i) {
            QJsonObject row = note(ids[i], "alice", "2026-03-01T09:00:00.000Z");
            // Eight rows share two stamps: indexes 0 to 3 get the first, 4 to 7 the second. With
            // pages of three, the first page ends inside the first run and the second page inside
            // the second, so the stamp alone cannot say where to go on and the id must break the
            // tie.
            row.insert("server_updated_at", stamps[i / 4]);
            backend.putRaw("sync_notes", row);
        }
        BackendClient c(BackendConfig{backend.baseUrl(), LoopbackBackendServer::anonKey},
                        [] { return std::optional<BackendSession>(BackendSession{"alice", aliceToken}); });
        // Asks for 1000 rows while the server allows 3. The id is the tie-breaking key, sorted
        // after the stamp, and the empty list means that reading starts at the beginning.
        BackendSelect read{"sync_notes", "id, server_updated_at", std::nullopt, QString("server_updated_at"), true,
                           {"id"}, {}, 1000};
        EXPECT_EQ(TaskWaiter::wait(c.select(read)).size(), 3) << "the row limit did not cut the answer";

        read.limit = 3;
        QStringList seen;
        // Three pages hold the eight rows (3, 3 and 2). The bound of five ends the loop even if
        // the position never moved forward.
        for (int page = 0; page < 5; ++page) {
            const QJsonArray rows = TaskWaiter::wait(c.select(read));
            for (const QJsonValue& v : rows) seen << v.toObject().value("id").toString();
            if (rows.size() < 3) break;
            const QJsonObject last = rows.last().toObject();
            // The position lists the order column first and the key second, as the server wrote
            // them. A stamp cut from .123456 to .123 would lie before the rows that carry it, and
            // they would come again.
            read.after = {last.value("server_updated_at").toString(), last.value("id").toString()};
        }
        // Comparing whole lists catches a missing row, a repeated row and a wrong order at once.
        EXPECT_EQ(seen, ids);
        backend.setMaxRows(LoopbackBackendServer::defaultMaxRows);
    }
}

TEST(InMemoryBackend, ReadsInChangeStampOrderAnswerAsASortOfEveryRowWould) {
    // The in-memory stand-in reads a table in change-stamp order through an index on the
    // stamp; a row whose stamp does not read (here another user's) makes it filter and sort
    // every row instead. Both must give the very same pages.
    LoopbackBackendServer backend;
    ASSERT_TRUE(backend.listen());
    backend.addUser(aliceToken, "alice");
    // Builds a stamp within one minute, so at(3) is 10:00:03.250; the argument must stay between 0
    // and 59.
    const auto at = [](int second) { return QStringLiteral("2026-03-01T10:00:%1.250Z").arg(second, 2, 10, QChar('0')); };
    for (int i = 0; i < 40; ++i) {
        // Stamps shared by runs of seven rows, ids out of their written order.
        const QString id = QStringLiteral("n%1").arg((i * 17) % 40, 2, 10, QChar('0'));
        // 17 and 40 share no factor, so the forty ids are all different: i = 0, 1, 2, 3 give n00,
        // n17, n34, n11. updated_at falls while server_updated_at rises, so sorting by the wrong
        // column would show.
        backend.putRaw("sync_notes", {{"id", id}, {"user_id", "alice"}, {"updated_at", at(59 - i)}, {"server_updated_at", at(i / 7)}});
        backend.putRaw("sync_notes", {{"id", "b" + id}, {"user_id", "bob"}, {"server_updated_at", at(i / 5)}});
        // Links have a key of two columns. note_id repeats every six rows, so within a run of nine
        // equal stamps the order needs both note_id and tag_id.
        backend.putRaw("sync_note_tags", {{"user_id", "alice"}, {"note_id", QStringLiteral("n%1").arg(i % 6)},
                                          {"tag_id", QStringLiteral("t%1").arg(i)}, {"server_updated_at", at(i / 9)}});
    }
    BackendClient c(BackendConfig{backend.baseUrl(), LoopbackBackendServer::anonKey},
                    [] { return std::optional<BackendSession>(BackendSession{"alice", aliceToken}); });
    // A row changed later is stamped later, and leaves its old place in the order.
    TaskWaiter::wait(c.update("sync_notes", {{"ciphertext", "changed"}}, {{"id", "n05"}}));

    // Reads both tables page by page and writes each page as one line of text. Comparing two
    // results therefore compares the page boundaries as well as the rows.
    const auto readAll = [&] {
        QStringList seen;
        for (const auto& [table, keys] : {std::pair{QString("sync_notes"), QStringList{"id"}},
                                          std::pair{QString("sync_note_tags"), QStringList{"note_id", "tag_id"}}}) {
            // The key columns serve both as selected columns and as tie-breakers, and the stamp is
            // selected too because the next position is built from it.
            BackendSelect read{table, keys.join(", ") + ", server_updated_at", std::nullopt, QString("server_updated_at"),
                               true, keys, {}, 4};
            // Forty rows fill ten pages of four exactly, so an eleventh, empty page is what ends
            // the loop; 30 is just an upper bound.
            for (int page = 0; page < 30; ++page) {
                const QJsonArray rows = TaskWaiter::wait(c.select(read));
                QStringList ids;
                for (const QJsonValue& v : rows) {
                    QStringList parts;
                    for (const QString& k : keys) parts << v.toObject().value(k).toString();
                    // Link keys are joined with a colon, which no note id here contains. The check
                    // further down uses this to tell notes from links.
                    ids << parts.join(':');
                }
                seen << QStringLiteral("page %1: ").arg(page) + ids.join(' ');
                if (rows.size() < 4) break;
                const QJsonObject last = rows.last().toObject();
                read.after = {last.value("server_updated_at").toString()};
                // The keys are appended in the order in which they were given to the select, so
                // that each value meets its own column.
                for (const QString& k : keys) read.after << last.value(k).toString();
            }
        }
        // Also reads with a plain greater-than filter instead of a position. Rows stamped exactly
        // at second 3 stay out, so this gives the notes written from i = 28 on and the changed
        // n05.
        const QJsonArray later = TaskWaiter::wait(c.select(
            {"sync_notes", "id", QPair<QString, QString>{"server_updated_at", at(3)}, QString("server_updated_at"), true, {"id"}}));
        for (const QJsonValue& v : later) seen << "after 03: " + v.toObject().value("id").toString();
        return seen;
    };
    // Taken while every stamp still reads, as the reference for the second reading below.
    const QStringList indexed = readAll();
    // Every note once, in stamp order (the changed one last), from whichever page.
    QStringList notes;
    for (const QString& line : indexed)
        if (line.startsWith("page"))
            for (const QString& id : line.section(": ", 1).split(' ', Qt::SkipEmptyParts))
                if (!id.contains(':')) notes << id;
    // The two counts work together: forty entries and forty different ones mean that nothing is
    // missing and nothing is repeated.
    EXPECT_EQ(notes.size(), 40);
    EXPECT_EQ(QSet<QString>(notes.begin(), notes.end()).size(), 40);
    // n05 was written at i = 5 (85 % 40), in the first run of equal stamps; the update moved it
    // behind all the others.
    EXPECT_EQ(notes.value(39), "n05");
    // The first run of equal stamps (without the changed row) by id, then the next run.
    EXPECT_EQ(notes.mid(0, 7), (QStringList{"n00", "n11", "n17", "n22", "n28", "n34", "n04"}));
    // The damaged rows belong to bob, so alice's pages must not change; what changes is the way
    // the server has to find them.
    backend.putRaw("sync_notes", {{"id", "bx"}, {"user_id", "bob"}, {"server_updated_at", "damaged"}});
    backend.putRaw("sync_note_tags", {{"user_id", "bob"}, {"note_id", "x"}, {"tag_id", "y"}, {"server_updated_at", "damaged"}});
    EXPECT_EQ(readAll(), indexed);
}

TEST_F(BackendClientTest, AnUpsertReplacesSentColumnsAndKeepsTheOthers) {
    auto c = client();
    // The first upsert creates the row, the update sets deleted_at, and the second upsert does not
    // mention deleted_at. If an upsert replaced whole rows, that column would be lost.
    TaskWaiter::wait(c.upsert("sync_projects",
                              QJsonArray{QJsonObject{{"id", "p1"}, {"user_id", "alice"}, {"ciphertext", "v1"},
                                                     {"updated_at", "2026-03-01T10:00:00.000Z"}}},
                              "id"));
    TaskWaiter::wait(c.update("sync_projects", {{"deleted_at", "2026-03-01T11:00:00.000Z"}}, {{"id", "p1"}}));
    TaskWaiter::wait(c.upsert("sync_projects",
                              QJsonArray{QJsonObject{{"id", "p1"}, {"user_id", "alice"}, {"ciphertext", "v2"},
                                                     {"updated_at", "2026-03-01T12:00:00.000Z"}}},
                              "id"));
    const QJsonArray rows = server.rowsOf("alice", "sync_projects");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("ciphertext").toString(), "v2");
    // The same instant that was sent with Z, in the form in which PostgreSQL writes it back.
    EXPECT_EQ(rows[0].toObject().value("deleted_at").toString(), "2026-03-01T11:00:00+00:00");
    // The conflict columns travel in the query string; they are what lets the backend treat a
    // repeated id as an update.
    EXPECT_EQ(server.requests().first().target, "/rest/v1/sync_projects?on_conflict=id");
}

TEST_F(BackendClientTest, TheBackendStampsEveryInsertAndUpdateFromItsOwnClock) {
    auto c = client();
    // Looks at alice's first row, so the table must already hold one. The result is empty when the
    // stamp cannot be read.
    auto stampOf = [&](const QString& table) {
        return UtcTimeText::parse(server.rowsOf("alice", table).at(0).toObject().value(LoopbackBackendServer::changeStamp));
    };
    // The stamp a write gets lies within the write, by the backend's clock.
    auto expectStampedDuring = [&](const QString& table, const std::function<void()>& write) {
        // Both ends are taken on this machine's clock around the write, so the check relies on the
        // database sharing that clock.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        write();
        const QDateTime after = QDateTime::currentDateTimeUtc();
        const std::optional<QDateTime> stamp = stampOf(table);
        EXPECT_TRUE(stamp && *stamp >= before && *stamp <= after)
            << table.toStdString() << ": " << (stamp ? UtcTimeText::format(*stamp).toStdString() : "none")
            << " not within " << UtcTimeText::format(before).toStdString() << " .. " << UtcTimeText::format(after).toStdString();
        QTest::qWait(5);  // the next write's stamp is apart from this one
        // The start of the write is handed back so that a later select can use it as a lower
        // bound.
        return before;
    };
    // The client's own times (and a stamp it tries to send) do not set the stamp.
    const QJsonObject sent{{"id", "n1"},
                           {"user_id", "alice"},
                           {"ciphertext", "v1"},
                           {"updated_at", "2027-01-01T00:00:00.000Z"},
                           {"server_updated_at", "2030-01-01T00:00:00.000Z"}};
    expectStampedDuring("sync_notes", [&] { TaskWaiter::wait(c.upsert("sync_notes", QJsonArray{sent}, "id")); });
    const std::optional<QDateTime> inserted = stampOf("sync_notes");
    // The very same row is sent again: a write that changes no content must still move the stamp
    // forward.
    expectStampedDuring("sync_notes", [&] { TaskWaiter::wait(c.upsert("sync_notes", QJsonArray{sent}, "id")); });
    EXPECT_GT(*stampOf("sync_notes"), *inserted);
    const QDateTime updateStarted = expectStampedDuring("sync_notes", [&] {
        TaskWaiter::wait(c.update("sync_notes",
                                  {{"deleted_at", "2026-03-01T07:00:00.000Z"}, {"server_updated_at", "2020-01-01T00:00:00Z"}},
                                  {{"id", "n1"}}));
    });

    // Links are stamped too, and a select can filter and order by the stamp.
    expectStampedDuring("sync_note_tags", [&] {
        TaskWaiter::wait(c.upsert("sync_note_tags",
                                  QJsonArray{QJsonObject{{"user_id", "alice"}, {"note_id", "n1"}, {"tag_id", "t1"},
                                                         {"created_at", "2026-03-01T07:00:00.000Z"}}},
                                  "user_id,note_id,tag_id"));
    });
    auto notesStampedAfter = [&](const QDateTime& time) {
        return TaskWaiter::wait(c.select({"sync_notes", "id, server_updated_at",
                                          QPair<QString, QString>{"server_updated_at", UtcTimeText::format(time)},
                                          QString("server_updated_at"), true}));
    };
    // The bound is the moment before the update, so the updated note must be found, while a bound
    // taken now must find nothing.
    const QJsonArray past = notesStampedAfter(updateStarted);
    ASSERT_EQ(past.size(), 1);
    EXPECT_EQ(UtcTimeText::parse(past[0].toObject().value("server_updated_at")), stampOf("sync_notes"));
    EXPECT_EQ(notesStampedAfter(QDateTime::currentDateTimeUtc()).size(), 0);

    // Tables outside sync carry no stamp (the key row is only ever inserted).
    TaskWaiter::wait(c.insert("encrypted_master_keys", QJsonObject{{"user_id", "alice"}, {"wrapped_key", "w"}, {"salt", "s"}}));
    EXPECT_FALSE(server.rowsOf("alice", "encrypted_master_keys").at(0).toObject().contains(LoopbackBackendServer::changeStamp));
}

TEST_F(BackendClientTest, NoteTagLinksStayUniquePerUserNoteAndTag) {
    auto c = client();
    const QJsonObject link{{"user_id", "alice"}, {"note_id", "n"}, {"tag_id", "t"}, {"created_at", "2026-03-01T10:00:00.000Z"}};
    // The second upsert names the same three conflict columns and so lands on the existing link
    // instead of adding one.
    TaskWaiter::wait(c.upsert("sync_note_tags", QJsonArray{link}, "user_id,note_id,tag_id"));
    TaskWaiter::wait(c.upsert("sync_note_tags", QJsonArray{link}, "user_id,note_id,tag_id"));
    EXPECT_EQ(server.rows("sync_note_tags").size(), 1);
    try {
        TaskWaiter::wait(c.insert("sync_note_tags", link));
        // Without this line a missing exception would let the test pass. The plain insert names no
        // conflict columns, so the unique key must refuse it.
        ADD_FAILURE() << "a second plain insert of the same link was accepted";
    } catch (const BackendException& e) {
        EXPECT_EQ(e.status(), 409);
    }
}

TEST_F(BackendClientTest, RowsOfAnotherUserCannotBeWrittenOrChanged) {
    server.putRaw("sync_tasks", QJsonObject{{"id", "t1"}, {"user_id", "bob"}, {"ciphertext", "bobs"}});
    auto c = client();
    // Claims bob's existing id under alice's name, while the insert below uses a new id under
    // bob's name; both must be refused with an error.
    EXPECT_THROW(TaskWaiter::wait(c.upsert("sync_tasks", QJsonArray{QJsonObject{{"id", "t1"}, {"user_id", "alice"}}}, "id")),
                 BackendException);
    EXPECT_THROW(TaskWaiter::wait(c.insert("sync_tasks", QJsonObject{{"id", "t2"}, {"user_id", "bob"}})), BackendException);
    // No exception is expected here: the update simply matches no row that alice may change. That
    // is why the stored row is checked afterwards.
    TaskWaiter::wait(c.update("sync_tasks", {{"ciphertext", "hacked"}}, {{"id", "t1"}}));
    EXPECT_EQ(server.rows("sync_tasks").size(), 1);
    EXPECT_EQ(server.rows("sync_tasks")[0].toObject().value("ciphertext").toString(), "bobs");
}

TEST_F(BackendClientTest, FilterValuesWithDelimitersReachTheBackendWhole) {
    auto c = client();
    // Characters with a meaning of their own in a query string: a raw & would end the value and a
    // raw + would read as a space. A value altered on the way would match no row, and the
    // ciphertext would stay unset.
    const QString odd = QStringLiteral("a+b&c=d,e é");
    TaskWaiter::wait(c.upsert("sync_notes", QJsonArray{QJsonObject{{"id", odd}, {"user_id", "alice"}}}, "id"));
    TaskWaiter::wait(c.update("sync_notes", {{"ciphertext", "found"}}, {{"id", odd}}));
    EXPECT_EQ(server.rows("sync_notes")[0].toObject().value("ciphertext").toString(), "found");
}

TEST_F(BackendClientTest, ProceduresAnswerScalars) {
    auto c = client();
    const QJsonObject claim{{"p_device_id", "dev-1"}, {"p_label", "Windows"}, {"p_platform", "windows"}};
    TaskWaiter::wait(c.rpc("claim_sync_device", claim));
    EXPECT_EQ(server.rowsOf("alice", "sync_devices").size(), 1);
    // The first release finds the claimed device and answers true; the second finds nothing left
    // to release and answers false. Both come back as bare JSON values, not wrapped in a list or
    // an object.
    EXPECT_EQ(TaskWaiter::wait(c.rpc("release_sync_device", {{"p_device_id", "dev-1"}})), QJsonValue(true));
    EXPECT_EQ(TaskWaiter::wait(c.rpc("release_sync_device", {{"p_device_id", "dev-1"}})), QJsonValue(false));
}

TEST_F(BackendClientTest, AMaybeSingleSelectAnswersNoneOrTheRow) {
    auto c = client();
    // No row is an ordinary answer here and gives an empty optional, not an exception.
    EXPECT_EQ(TaskWaiter::wait(c.selectMaybeSingle("encrypted_master_keys", "wrapped_key, salt, algo")), std::nullopt);
    server.putRaw("encrypted_master_keys", QJsonObject{{"user_id", "alice"}, {"wrapped_key", "w"}, {"salt", "s"}});
    // The table now holds two rows, so a single answer depends on the backend hiding bob's from
    // alice.
    server.putRaw("encrypted_master_keys", QJsonObject{{"user_id", "bob"}, {"wrapped_key", "b"}, {"salt", "s"}});
    const auto row = TaskWaiter::wait(c.selectMaybeSingle("encrypted_master_keys", "wrapped_key, salt, algo"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("wrapped_key").toString(), "w");
    EXPECT_EQ(row->value("algo").toString(), "argon2id-aesgcm-v1");  // the schema's default
}

// One way for a request to go wrong, with the kind of error it must become and a piece of text its
// message must contain.
struct FailureCase {
    const char* name;
    std::function<LoopbackHttpServer::Response()> answer;
    BackendException::Kind kind;
    const char* messagePart;
};

TEST_F(BackendClientTest, FailuresRaiseClearErrorsWithoutSecrets) {
    // The cases cover error statuses, bodies of the wrong form and connections that give no
    // answer. One body repeats the token, which must come out as [REDACTED]; another is valid JSON
    // of the wrong shape and still counts as malformed.
    const QList<FailureCase> cases{
        {"401", [] { return LoopbackHttpServer::Response::json(401, R"({"message":"JWT expired"})"); },
         BackendException::Kind::unauthorized, "HTTP 401): JWT expired"},
        {"500 echoing the token",
         [] { return LoopbackHttpServer::Response::json(500, QByteArray(R"({"message":"bad )") + aliceToken.toUtf8() + "\"}"); },
         BackendException::Kind::http, "HTTP 500): bad [REDACTED]"},
        {"malformed JSON", [] { return LoopbackHttpServer::Response::json(200, "[{\"id\": "); },
         BackendException::Kind::malformed, "malformed JSON"},
        {"an object instead of a list", [] { return LoopbackHttpServer::Response::json(200, "{}"); },
         BackendException::Kind::malformed, "without a list"},
        {"dropped connection", [] { return LoopbackHttpServer::Response::dropped(); }, BackendException::Kind::network,
         "backend unreachable"},
        {"stalled answer", [] { return LoopbackHttpServer::Response::stalled(); }, BackendException::Kind::network,
         "did not answer"},
    };
    for (const auto& fc : cases) {
        SCOPED_TRACE(fc.name);
        // Setting the interceptor replaces the one from the case before. Holding the case by
        // reference is enough, since the list outlives the requests.
        server.setInterceptor([&fc](const LoopbackHttpServer::Request&) { return fc.answer(); });
        auto c = client();
        // The stalled case ends only through this timeout, so a short one keeps the test quick.
        c.setTimeout(std::chrono::milliseconds(300));
        const BackendException e = failureOf(c.select({"sync_notes", "id", std::nullopt, std::nullopt, true}));
        EXPECT_EQ(e.kind(), fc.kind);
        EXPECT_TRUE(e.message().contains(fc.messagePart)) << e.message().toStdString();
        // Checked for every case, so neither credential may slip into a message whatever the
        // failure was.
        EXPECT_FALSE(e.message().contains(aliceToken));
        EXPECT_FALSE(e.message().contains(LoopbackBackendServer::anonKey));
    }
}

TEST_F(BackendClientTest, AWriteIsSentOnceAndNoRequestIsRedirected) {
    const QJsonArray rows{QJsonObject{{"id", "p1"}, {"user_id", "alice"}, {"ciphertext", "v1"},
                                      {"updated_at", "2026-03-01T10:00:00.000Z"}}};
    server.setInterceptor([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response::dropped(); });
    auto c = client();
    EXPECT_EQ(failureOf(c.upsert("sync_projects", rows, "id")).kind(), BackendException::Kind::network);
    // After a dropped connection the client cannot know whether the write took effect, so it must
    // report the failure and not send the write again.
    EXPECT_EQ(server.requests().size(), 1);

    LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    // A redirect that was followed would succeed here and be logged, so an empty log really means
    // that nothing was sent on.
    elsewhere.respondAlways(LoopbackHttpServer::Response::json(200, "[]"));
    // Status 307 asks for the same method and body at the new address, so following it would carry
    // the write and its headers to another server.
    server.setInterceptor([&](const LoopbackHttpServer::Request& r) {
        auto moved = LoopbackHttpServer::Response::text(307, "");
        moved.headers.append({QByteArray("Location"), elsewhere.baseUrl().toString().toUtf8() + r.target});
        return std::optional(moved);
    });
    // The errors themselves do not matter here; the calls are made for the trace they might leave
    // on the other server.
    failureOf(c.select({"sync_notes", "id", std::nullopt, std::nullopt, true}));
    failureOf(c.upsert("sync_projects", rows, "id"));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(BackendClientTest, ADeadBackendAndAMissingSessionFailClearly) {
    // Listening without naming a port lets the system choose a free one. Once closed, nothing
    // answers there, so the connection fails at once instead of waiting for a timeout.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 deadPort = probe.serverPort();
    probe.close();
    BackendClient dead(BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(deadPort)), "k"},
                       [] { return std::optional<BackendSession>(BackendSession{"alice", aliceToken}); });
    EXPECT_EQ(failureOf(dead.select({"sync_notes", "id", std::nullopt, std::nullopt, true})).kind(),
              BackendException::Kind::network);

    auto signedOut = client(QString());
    const BackendException e = failureOf(signedOut.select({"sync_notes", "id", std::nullopt, std::nullopt, true}));
    EXPECT_EQ(e.kind(), BackendException::Kind::notSignedIn);
    EXPECT_EQ(e.message(), "not signed in");
    // The missing session is noticed before anything is sent. The dead client used another
    // address, so it leaves no entry in this log either.
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace quillora::test
