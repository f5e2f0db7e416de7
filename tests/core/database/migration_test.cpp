/*
 * Builds SQLite files in the shape older versions left them, opens them through the application's
 * database and checks that they end with the schema of a new file, their rows and a working
 * full-text index. writeFixture() replays stored statements over a connection of its own and
 * stamps the version; the TestDatabase on the same path opens and upgrades the file with its first
 * statement, so the fixture has to be written before that. snapshot() reduces a file's schema to
 * comparable text, and the expected side comes from a newly created database. The remaining tests
 * cover files that are half upgraded, unversioned, too new or broken.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/database/database_exception.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// SQLite accepts an expression as a default only in parentheses. strftime('%s') yields text, hence
// the cast to whole seconds. The wording matters as well, because snapshot() compares the defaults
// as text.
#define NOW_DEFAULT "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"
// The name has to be a string literal, since the pieces are joined by the compiler. The constant
// default is what allows this NOT NULL column in ALTER TABLE ADD COLUMN too.
#define BOOL_COLUMN(name) name " INTEGER NOT NULL DEFAULT 0 CHECK (" name " IN (0, 1))"

// The notes table of the first release: audio_path was NOT NULL and most columns came later.
const char* kNotesV1 =
    "CREATE TABLE notes (id TEXT NOT NULL, user_id TEXT NULL, status TEXT NOT NULL DEFAULT 'local_only', "
    "title TEXT NULL, transcript_raw TEXT NULL, transcript_clean TEXT NULL, summary_short TEXT NULL, "
    "audio_path TEXT NOT NULL DEFAULT '', duration_ms INTEGER NOT NULL DEFAULT 0, " BOOL_COLUMN("is_transcribed") ", "
    BOOL_COLUMN("is_pinned") ", " BOOL_COLUMN("is_archived") ", recorded_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT
    ", created_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", updated_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT
    ", PRIMARY KEY (id));";

// Steps 2 to 10 as the releases of that time left the file: columns appended by ALTER TABLE.
const QStringList kUpToV13{
    "ALTER TABLE notes ADD COLUMN transcription_provider TEXT NULL",
    "ALTER TABLE notes ADD COLUMN transcription_language TEXT NULL",
    "ALTER TABLE notes ADD COLUMN " BOOL_COLUMN("keep_audio_forever"),
    "CREATE TABLE projects (id TEXT NOT NULL, name TEXT NOT NULL, description TEXT NULL, color TEXT NOT NULL "
    "DEFAULT '#6366F1', icon TEXT NOT NULL DEFAULT '📁', sort_order INTEGER NOT NULL DEFAULT 0, "
    BOOL_COLUMN("is_archived") ", created_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT
    ", updated_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (id))",
    "ALTER TABLE notes ADD COLUMN project_id TEXT NULL",
    "ALTER TABLE projects ADD COLUMN last_used_at INTEGER NULL",
    "CREATE TABLE tags (id TEXT NOT NULL, name TEXT NOT NULL, color TEXT NOT NULL DEFAULT '6366F1', "
    "usage_count INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (id))",
    "CREATE TABLE note_tags (note_id TEXT NOT NULL, tag_id TEXT NOT NULL, created_at INTEGER NOT NULL DEFAULT "
    NOW_DEFAULT ", PRIMARY KEY (note_id, tag_id))",
    "ALTER TABLE notes ADD COLUMN trashed_at INTEGER NULL",
    "ALTER TABLE projects ADD COLUMN " BOOL_COLUMN("is_system"),
    "INSERT INTO projects (id, name, color, icon, sort_order, is_system) VALUES ('system-trash-project', 'Trash', "
    "'#EF4444', '🗑️', 999999, 1)",
    "ALTER TABLE notes ADD COLUMN previous_project_id TEXT NULL",
    "ALTER TABLE tags ADD COLUMN last_filtered_at INTEGER NULL",
    "CREATE TABLE tasks (id TEXT NOT NULL, note_id TEXT NOT NULL, title TEXT NOT NULL, notes TEXT NULL, "
    "due_date INTEGER NULL, " BOOL_COLUMN("is_completed") ", completed_at INTEGER NULL, created_at INTEGER NOT NULL "
    "DEFAULT " NOW_DEFAULT ", updated_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (id))",
    "ALTER TABLE projects ADD COLUMN synthesis_text TEXT NULL",
    "ALTER TABLE projects ADD COLUMN synthesized_at INTEGER NULL",
    "CREATE INDEX idx_notes_project_id ON notes (project_id)",
    "CREATE INDEX idx_notes_trashed_at ON notes (trashed_at)",
    "CREATE INDEX idx_notes_is_archived ON notes (is_archived)",
    "CREATE INDEX idx_notes_recorded_at ON notes (recorded_at)",
    "CREATE INDEX idx_tags_name ON tags (name)",
    "CREATE INDEX idx_note_tags_note_id ON note_tags (note_id)",
    "CREATE INDEX idx_note_tags_tag_id ON note_tags (tag_id)",
    "CREATE INDEX idx_tasks_note_id ON tasks (note_id)",
    "CREATE INDEX idx_tasks_due_date ON tasks (due_date)",
    "CREATE INDEX idx_tasks_is_completed ON tasks (is_completed)",
};

// Steps 14 to 23, applied to a version-13 file as those releases did; step 14 rebuilt
// notes with the definition of that time (audio_path nullable, columns in their order).
const QStringList kUpToV23{
    "CREATE TABLE notes_v14 (id TEXT NOT NULL, user_id TEXT NULL, status TEXT NOT NULL DEFAULT 'local_only', "
    "title TEXT NULL, transcript_raw TEXT NULL, transcript_clean TEXT NULL, summary_short TEXT NULL, "
    "transcription_provider TEXT NULL, transcription_language TEXT NULL, audio_path TEXT NULL, duration_ms INTEGER "
    "NOT NULL DEFAULT 0, " BOOL_COLUMN("is_transcribed") ", " BOOL_COLUMN("is_pinned") ", " BOOL_COLUMN("is_archived")
    ", " BOOL_COLUMN("keep_audio_forever") ", project_id TEXT NULL, trashed_at INTEGER NULL, previous_project_id "
    "TEXT NULL, recorded_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", created_at INTEGER NOT NULL DEFAULT "
    NOW_DEFAULT ", updated_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (id))",
    "INSERT INTO notes_v14 SELECT id, user_id, status, title, transcript_raw, transcript_clean, summary_short, "
    "transcription_provider, transcription_language, NULLIF(audio_path, ''), duration_ms, is_transcribed, is_pinned, "
    "is_archived, keep_audio_forever, project_id, trashed_at, previous_project_id, recorded_at, created_at, "
    "updated_at FROM notes",
    "DROP TABLE notes",
    "ALTER TABLE notes_v14 RENAME TO notes",
    "CREATE INDEX idx_notes_project_id ON notes (project_id)",
    "CREATE INDEX idx_notes_trashed_at ON notes (trashed_at)",
    "CREATE INDEX idx_notes_is_archived ON notes (is_archived)",
    "CREATE INDEX idx_notes_recorded_at ON notes (recorded_at)",
    "ALTER TABLE notes ADD COLUMN summary_status TEXT NULL",
    "ALTER TABLE notes ADD COLUMN last_summary_attempt_at INTEGER NULL",
    "ALTER TABLE notes ADD COLUMN transcript_hash TEXT NULL",
    "CREATE TABLE transcription_jobs (id TEXT NOT NULL, note_id TEXT NOT NULL, audio_path TEXT NOT NULL, "
    "language TEXT NOT NULL DEFAULT 'sk', status TEXT NOT NULL DEFAULT 'queued', " BOOL_COLUMN("skip_ai_processing")
    ", " BOOL_COLUMN("force_copy_to_clipboard") ", error_message TEXT NULL, retry_count INTEGER NOT NULL DEFAULT 0, "
    "created_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", started_at INTEGER NULL, completed_at INTEGER NULL, "
    "PRIMARY KEY (id))",
    "CREATE INDEX idx_transcription_jobs_note_id ON transcription_jobs (note_id)",
    "CREATE INDEX idx_transcription_jobs_status ON transcription_jobs (status)",
    "ALTER TABLE tasks ADD COLUMN next_fire_at INTEGER NULL",
    "CREATE TABLE app_settings (key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (key))",
    "ALTER TABLE projects ADD COLUMN context TEXT NULL",
    "CREATE TABLE writing_styles (id TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL DEFAULT 'custom', "
    "style_prompt TEXT NOT NULL, context_text TEXT NULL, output_language TEXT NULL, icon TEXT NOT NULL DEFAULT '✍️', "
    "sort_order INTEGER NOT NULL DEFAULT 0, " BOOL_COLUMN("is_built_in") ", created_at INTEGER NOT NULL DEFAULT "
    NOW_DEFAULT ", updated_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (id))",
    "ALTER TABLE projects ADD COLUMN " BOOL_COLUMN("is_locked"),
    "ALTER TABLE notes ADD COLUMN synced_at INTEGER NULL",
    "ALTER TABLE projects ADD COLUMN synced_at INTEGER NULL",
    "ALTER TABLE tags ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0",
    "UPDATE tags SET updated_at = COALESCE(created_at, " NOW_DEFAULT ")",
    "ALTER TABLE tags ADD COLUMN synced_at INTEGER NULL",
    "ALTER TABLE note_tags ADD COLUMN synced_at INTEGER NULL",
    "ALTER TABLE tasks ADD COLUMN synced_at INTEGER NULL",
    "CREATE TABLE sync_tombstones (entity_type TEXT NOT NULL, entity_id TEXT NOT NULL, deleted_at INTEGER NOT NULL "
    "DEFAULT " NOW_DEFAULT ", synced_at INTEGER NULL, PRIMARY KEY (entity_type, entity_id))",
    "CREATE TABLE sync_meta (key TEXT NOT NULL, value TEXT NULL, updated_at INTEGER NOT NULL DEFAULT " NOW_DEFAULT
    ", PRIMARY KEY (key))",
    "ALTER TABLE transcription_jobs ADD COLUMN " BOOL_COLUMN("force_diarize"),
};

// Full-text table and triggers, taken from the current schema and not from a stored old text. The
// rebuild comes last, because it needs the table and brings in the rows that were there before the
// triggers.
QStringList ftsScript() {
    QStringList script = DatabaseSchema::ftsStatements();
    script << DatabaseSchema::ftsRebuildStatement();
    return script;
}

// Builds a file at `version` from the older statements, with a few rows in it.
void writeFixture(const QString& path, int version) {
    // A plain connection that runs no upgrade. It closes at the end of the function, so the file
    // is complete before the database under test opens it.
    SqlConnection c = SqlConnection::open(path);
    c.executeScript(kNotesV1);
    c.execute("INSERT INTO notes (id, title, transcript_raw, audio_path, duration_ms, is_pinned, recorded_at, "
              "created_at, updated_at) VALUES ('n1', 'Groceries', 'milk and bread', '', 1500, 1, 1600000000, "
              "1600000001, 1600000002)");
    c.execute("INSERT INTO notes (id, title, audio_path, recorded_at) VALUES ('n2', 'Call Anna', '/rec/a.m4a', "
              "1600000100)");
    // The blocks build on each other: version 23 goes through this one and the next. Versions 1,
    // 13 and 23 give a true picture; a number between them, such as 15, would stamp a version-13
    // file with 15 and make the upgrade skip steps it needs.
    if (version >= 13) {
        for (const auto& sql : kUpToV13) c.executeScript(sql);
        // Has to follow the tables, and comes before the changes below, so that the update of n1
        // already runs with the full-text triggers in place.
        for (const auto& sql : ftsScript()) c.executeScript(sql);
        c.execute("INSERT INTO projects (id, name, created_at, updated_at) VALUES ('p1', 'Home', 1600000000, "
                  "1600000005)");
        c.execute("UPDATE notes SET project_id = 'p1' WHERE id = 'n1'");
        // The tag gets a fixed created_at because step 22 derives updated_at from it: the upgrade
        // test expects 1600000050 in both.
        c.execute("INSERT INTO tags (id, name, created_at) VALUES ('t1', 'shopping', 1600000050)");
        c.execute("INSERT INTO note_tags (note_id, tag_id) VALUES ('n1', 't1')");
        c.execute("INSERT INTO tasks (id, note_id, title, due_date) VALUES ('k1', 'n1', 'Buy milk', 1600086400)");
    }
    if (version >= 23) {
        for (const auto& sql : kUpToV23) c.executeScript(sql);
        // Needed a second time: the statements above dropped and rebuilt notes, and SQLite removes
        // a table's triggers together with the table. The rebuild also fits the index to the rows
        // of the new table.
        for (const auto& sql : ftsScript()) c.executeScript(sql);
        c.execute("INSERT INTO app_settings (key, value) VALUES ('app_language', 'sk')");
        // The status is left to its default 'queued', so the job counts as pending when the test
        // asks for such jobs.
        c.execute("INSERT INTO transcription_jobs (id, note_id, audio_path) VALUES ('j1', 'n2', '/rec/a.m4a')");
    }
    // Stamped last, when the content matches the number. The upgrade goes by this number to choose
    // its steps.
    c.setUserVersion(version);
}

// One line per column ("name type notnull default pk") and the exact text of every
// index, trigger and the full-text table, for comparing two files.
struct SchemaSnapshot {
    // Table name to its column lines, in file order or sorted.
    QMap<QString, QStringList> columns;
    // Object name to its SQL from sqlite_master. Ordinary tables are missing here on purpose:
    // their text differs after ALTER TABLE even when the columns agree.
    QMap<QString, QString> objects;
};

// With sortColumns the lines of each table are sorted, so that files whose columns were appended
// in another order can still be compared by content.
SchemaSnapshot snapshot(const SqlConnection& c, bool sortColumns) {
    SchemaSnapshot s;
    QStringList tables;
    // Leaves out SQLite's own entries and the names that continue after notes_fts. In LIKE the '_'
    // stands for exactly one character, so 'notes_fts_%' does not match the bare notes_fts, which
    // passes this filter.
    c.query("SELECT name, type, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' AND name NOT LIKE "
            "'notes_fts_%' ORDER BY name",
            {}, [&](const Statement& st) {
                const QString name = fromSql<QString>(st.column(0));
                const QString type = fromSql<QString>(st.column(1));
                if (type == "table")
                    tables << name;
                else
                    s.objects.insert(name, fromSql<QString>(st.column(2)));
            });
    // Adds the full-text table and the objects sharing its prefix by name and text, so that one
    // that is absent shows in the comparison of the keys.
    c.query("SELECT name, sql FROM sqlite_master WHERE name LIKE 'notes_fts%'", {}, [&](const Statement& st) {
        s.objects.insert(fromSql<QString>(st.column(0)), fromSql<QString>(st.column(1)));
    });
    for (const auto& table : tables) {
        // notes_fts came through the first query as a table; it is compared by its text instead of
        // its columns.
        if (table.startsWith("notes_fts")) continue;
        QStringList lines;
        c.query(QString("PRAGMA table_info(%1)").arg(table), {}, [&](const Statement& st) {
            lines << QStringList{sqlValueText(st.column("name")), sqlValueText(st.column("type")),
                                 sqlValueText(st.column("notnull")), sqlValueText(st.column("dflt_value")),
                                 sqlValueText(st.column("pk"))}
                         .join(' ');
        });
        if (sortColumns) lines.sort();
        s.columns.insert(table, lines);
    }
    return s;
}

// A database without a fixture is created from the current schema. The expectation therefore
// follows a schema change on its own, and a step that was forgotten in the upgrade shows as a
// difference.
SchemaSnapshot freshSnapshot(bool sortColumns) {
    TestDatabase fresh;
    return fresh.sync([sortColumns](const SqlConnection& c) { return snapshot(c, sortColumns); });
}

struct UpgradeCase {
    int version;
    // True if the upgraded columns have to stand in the same order as in a new file. False for
    // files whose columns were appended by older releases; then both sides are sorted before they
    // are compared.
    bool columnOrderAsFresh;
};

class Upgrade : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(Upgrade, ReachesTheFreshSchemaWithRowsIntact) {
    const auto [version, sameOrder] = GetParam();
    TestDatabase t;
    // Written after t exists but before its first statement: t supplies the path, and the file is
    // not opened until it is used.
    writeFixture(t.path(), version);

    // The first use of t, so the whole upgrade runs inside this call.
    const SchemaSnapshot upgraded = t.sync([sameOrder](const SqlConnection& c) { return snapshot(c, !sameOrder); });
    SchemaSnapshot expected = freshSnapshot(!sameOrder);
    // From version 6 on, a file already has a tags table, and updated_at is appended to it later.
    // SQLite allows no expression as the default of an appended column, so these files keep 0
    // where a new one has the current time. A version-1 file gets tags from the upgrade itself and
    // has no such difference.
    if (version >= 6) {
        // Files that had tags before version 22 got updated_at with the constant default 0.
        auto& tags = expected.columns["tags"];
        // Changes the expected side, so the difference is asserted and not merely tolerated.
        for (auto& line : tags)
            if (line.startsWith("updated_at ")) line = "updated_at INTEGER 1 0 0";
        if (!sameOrder) tags.sort();
    }
    // Joins everything into one text with lines like "tags.updated_at INTEGER 1 0 0", so that a
    // failure prints a readable difference. QMap iterates by key, which puts the tables in the
    // same order on both sides.
    const auto flat = [](const QMap<QString, QStringList>& columns) {
        QStringList lines;
        for (auto it = columns.begin(); it != columns.end(); ++it)
            for (const auto& line : it.value()) lines << it.key() + "." + line;
        return lines.join('\n').toStdString();
    };
    EXPECT_EQ(flat(upgraded.columns), flat(expected.columns));
    // The names come first, so a missing index or trigger fails here and not as an empty text in
    // the loop.
    EXPECT_EQ(upgraded.objects.keys(), expected.objects.keys());
    // Objects that merely share the notes_fts prefix are compared by name alone. simplified()
    // folds white space, so line breaks in a statement do not count as a difference.
    for (const auto& name : expected.objects.keys())
        if (!name.startsWith("notes_fts") || name == "notes_fts") {
            EXPECT_EQ(upgraded.objects.value(name).simplified(), expected.objects.value(name).simplified()) << name.toStdString();
        }
    // The current version. It is written out here and in the tests below, so a new upgrade step
    // means changing it in each of them.
    EXPECT_EQ(fromSql<qint64>(t.scalar("PRAGMA user_version")), 24);

    const Note n1 = *t.sync([](const SqlConnection& c) {
        return c.selectOne(AppDatabase::notes(), "SELECT * FROM notes WHERE id = 'n1'");
    });
    EXPECT_EQ(n1.title, "Groceries");
    EXPECT_EQ(n1.transcriptRaw, "milk and bread");
    EXPECT_EQ(n1.durationMs, 1500);
    EXPECT_TRUE(n1.isPinned);
    EXPECT_EQ(n1.recordedAt.toSecsSinceEpoch(), 1600000000);
    EXPECT_EQ(n1.createdAt.toSecsSinceEpoch(), 1600000001);
    EXPECT_EQ(n1.updatedAt.toSecsSinceEpoch(), 1600000002);
    // Columns added after the note was written have to stay null and not receive a made-up value.
    EXPECT_FALSE(n1.summaryStatus || n1.syncedAt);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes")), 2);
    // The full-text index follows the rows, whatever rowids the rebuild gave them.
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT id FROM notes_fts WHERE notes_fts MATCH 'bread'")), "n1");
    // The row was stored as 'Call Anna', so the lower-case search also shows that the rebuilt
    // index ignores case.
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT id FROM notes_fts WHERE notes_fts MATCH 'anna'")), "n2");
    // Exactly one: a version-1 file gets this project from the upgrade, the later ones bring it
    // along and must not end up with a second or none.
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM projects WHERE id = 'system-trash-project' AND "
                                       "is_system = 1")),
              1);
    // These rows exist only in the later fixtures; a version-1 file has nothing but its two notes.
    if (version >= 13) {
        EXPECT_EQ(fromSql<QString>(t.scalar("SELECT project_id FROM notes WHERE id = 'n1'")), "p1");
        // Equals the tag's created_at: filled in by the upgrade for version 13, and by the
        // fixture's own UPDATE for version 23, where it must not be overwritten.
        EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT updated_at FROM tags WHERE id = 't1'")), 1600000050);
        EXPECT_EQ(fromSql<QString>(t.scalar("SELECT title FROM tasks WHERE id = 'k1'")), "Buy milk");
        EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM note_tags")), 1);
    }
    // Read through the application's own calls, which shows that the old rows still fit its
    // current queries.
    if (version >= 23) {
        EXPECT_EQ(awaitTask(t.db().getSetting("app_language")), "sk");
        EXPECT_EQ(awaitTask(t.db().getPendingTranscriptionJobs()).size(), 1);
    }
}

// Version 1 has just the notes table, and the other tables are created on the way, so even the
// column order has to match. Versions 13 and 23 carry tables with appended columns. The test names
// end in V1, V13 and V23.
INSTANTIATE_TEST_SUITE_P(FromOlderVersions, Upgrade,
                         ::testing::Values(UpgradeCase{1, true}, UpgradeCase{13, false}, UpgradeCase{23, false}),
                         [](const auto& info) { return "V" + std::to_string(info.param.version); });

// The file is stamped older than its content, as if some steps had already been applied without
// the version being raised.
TEST(UpgradeSteps, AColumnAlreadyPresentIsLeftAlone) {
    TestDatabase t;
    writeFixture(t.path(), 23);
    {
        SqlConnection c = SqlConnection::open(t.path());
        // Created from the current definition, so the table already has all its columns, title
        // included, when the upgrade reaches it.
        c.executeScript(DatabaseSchema::conversations().createStatement());
        c.execute("INSERT INTO conversations (id, language_a, language_b, title) VALUES ('c', 'sk', 'en', 'SK ↔ EN')");
        // Puts the version back from 23 to 21. Steps 22 and 23 run again on a file that already
        // has their columns, for example updated_at in tags, and have to pass over them instead of
        // failing on a duplicate.
        c.setUserVersion(21);
    }
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT title FROM conversations")), QString::fromUtf8("SK ↔ EN"));
    EXPECT_EQ(fromSql<qint64>(t.scalar("PRAGMA user_version")), 24);
}

// Version 0 is also what an empty new file has, so creating the schema must cope with tables that
// are already there and not lose their rows.
TEST(Opening, VersionZeroWithExistingTablesOpens) {
    TestDatabase t;
    {
        SqlConnection c = SqlConnection::open(t.path());
        for (const auto* table : DatabaseSchema::tables()) c.executeScript(table->createStatement());
        for (const auto& index : DatabaseSchema::indexes()) c.executeScript(index.createStatement(false));
        // No full-text table exists at this point, so nothing has indexed this row; the upgrade
        // has to do that.
        c.execute("INSERT INTO notes (id, title) VALUES ('kept', 'Old')");
    }
    // Rows from before the index existed are indexed, so the update trigger finds them.
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT id FROM notes_fts WHERE notes_fts MATCH 'old'")), "kept");
    EXPECT_EQ(fromSql<qint64>(t.scalar("PRAGMA user_version")), 24);
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT title FROM notes WHERE id = 'kept'")), "Old");
    // An update has to take the old words out of the index and put the new ones in: 'renamed' now
    // finds the note and 'old' no longer does.
    t.execute("UPDATE notes SET title = 'Renamed' WHERE id = 'kept'");
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT id FROM notes_fts WHERE notes_fts MATCH 'renamed'")), "kept");
    EXPECT_TRUE(isNull(t.scalar("SELECT id FROM notes_fts WHERE notes_fts MATCH 'old'")));
}

TEST(Opening, ANewerFileIsRefusedAndLeftUntouched) {
    TestDatabase t;
    {
        // The block closes this connection before the bytes are read, so the comparison starts
        // from a finished file.
        SqlConnection c = SqlConnection::open(t.path());
        c.executeScript("CREATE TABLE future (x INTEGER)");
        // One above the supported 24, the smallest version that has to be refused.
        c.setUserVersion(25);
    }
    QFile file(t.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed so that the second open() below succeeds and reads from the start.
    file.close();

    try {
        awaitTask(t.db().getAllSettings());
        FAIL() << "a version-25 file was opened";
    } catch (const DatabaseException& e) {
        // The message has to name both versions, that of the file and the one supported.
        EXPECT_TRUE(e.message().contains("25")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("24")) << e.message().toStdString();
    }
    // The refusal is not a one-time error: a later statement must not get through to the file
    // either.
    EXPECT_THROW(awaitTask(t.db().getSetting("x")), DatabaseException);
    // Closed before the comparison, so that anything still to be written would be in the file by
    // then.
    awaitTask(t.db().close());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Switching a file to write-ahead logging changes its header and can leave a "-wal" beside it,
    // so the version has to be checked before any such setting.
    EXPECT_FALSE(QFile::exists(t.path() + "-wal"));
}

TEST(Opening, AFailedUpgradeKeepsItsVersionAndFailsEveryStatement) {
    TestDatabase t;
    {
        // Claims version 3 but has no notes table: step 4 cannot add its column.
        SqlConnection c = SqlConnection::open(t.path());
        c.executeScript("CREATE TABLE unrelated (x INTEGER)");
        c.setUserVersion(3);
    }
    EXPECT_THROW(awaitTask(t.db().getAllSettings()), DatabaseException);
    // A second statement after the failed upgrade has to fail as well, instead of working on a
    // half-upgraded file.
    EXPECT_THROW(awaitTask(t.db().getSetting("k")), DatabaseException);
    awaitTask(t.db().close());
    // Looks at the file through a plain connection, because t would try the upgrade again.
    SqlConnection c = SqlConnection::open(t.path());
    // Still 3, so the next start begins again at step 4 and does not take the failed step for
    // done.
    EXPECT_EQ(c.userVersion(), 3);
}

// Takes one note through insert, update and delete. After each change the index is asked for a
// word that should be found, one that should be gone, or both, since a stale entry would still
// lead a search to a note without that word.
TEST(Opening, FullTextIndexFollowsEveryChange) {
    TestDatabase t;
    t.execute("INSERT INTO notes (id, title) VALUES ('n', 'Budget meeting')");
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT id FROM notes_fts WHERE notes_fts MATCH 'budget'")), "n");
    t.execute("UPDATE notes SET title = 'Holiday plans' WHERE id = 'n'");
    // isNull is true here when the query finds no row, which is the sign that the old title has
    // left the index.
    EXPECT_TRUE(isNull(t.scalar("SELECT id FROM notes_fts WHERE notes_fts MATCH 'budget'")));
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT id FROM notes_fts WHERE notes_fts MATCH 'holiday'")), "n");
    t.execute("DELETE FROM notes WHERE id = 'n'");
    EXPECT_TRUE(isNull(t.scalar("SELECT id FROM notes_fts WHERE notes_fts MATCH 'holiday'")));
}

}  // namespace
}  // namespace quillora::test
