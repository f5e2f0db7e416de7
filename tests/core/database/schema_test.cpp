/*
 * Checks a newly created database against literal expectations, then the typed rows and companions
 * used to read and write it. Tests that need the schema build their own TestDatabase and run
 * lambdas on its connection through sync, which hands back the lambda's result; tests that need a
 * connection without tables open one in memory. Companions carry the values to write, and the
 * table objects of AppDatabase turn result rows into structs. The pinned-notes tests go lower:
 * they compare SQLite's own query plans and the contents of sqlite_master for a file prepared
 * before sync is first called.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "core/database/daos/notes_dao.h"
#include "core/database/invalid_data_exception.h"
#include "core/database/schema_migrator.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// One table as it should look. The columns are compared as a whole list, so a missing, additional
// or moved column fails the test.
struct ExpectedTable {
    const char* name;
    QStringList columns;
};

// Written out by hand rather than taken from AppDatabase, so a schema change has to be repeated
// here before the test passes. The check walks this list, so a new table is covered once it has an
// entry.
const QList<ExpectedTable> kExpectedTables{
    {"notes",
     {"id", "user_id", "status", "title", "transcript_raw", "transcript_clean", "summary_short",
      "transcription_provider", "transcription_language", "audio_path", "duration_ms", "is_transcribed", "is_pinned",
      "is_archived", "keep_audio_forever", "project_id", "trashed_at", "previous_project_id", "summary_status",
      "last_summary_attempt_at", "transcript_hash", "recorded_at", "created_at", "updated_at", "synced_at"}},
    {"projects",
     {"id", "name", "description", "color", "icon", "sort_order", "is_archived", "is_system", "created_at",
      "updated_at", "last_used_at", "synthesis_text", "synthesized_at", "context", "is_locked", "synced_at"}},
    {"tags", {"id", "name", "color", "usage_count", "last_filtered_at", "created_at", "updated_at", "synced_at"}},
    {"note_tags", {"note_id", "tag_id", "created_at", "synced_at"}},
    {"tasks",
     {"id", "note_id", "title", "notes", "due_date", "is_completed", "completed_at", "next_fire_at", "created_at",
      "updated_at", "synced_at"}},
    {"transcription_jobs",
     {"id", "note_id", "audio_path", "language", "status", "skip_ai_processing", "force_copy_to_clipboard",
      "force_diarize", "error_message", "retry_count", "created_at", "started_at", "completed_at"}},
    {"app_settings", {"key", "value"}},
    {"writing_styles",
     {"id", "name", "type", "style_prompt", "context_text", "output_language", "icon", "sort_order", "is_built_in",
      "created_at", "updated_at"}},
    {"sync_tombstones", {"entity_type", "entity_id", "deleted_at", "synced_at"}},
    {"sync_meta", {"key", "value", "updated_at"}},
    {"conversations", {"id", "title", "language_a", "language_b", "created_at", "updated_at", "synced_at"}},
    {"conversation_turns",
     {"id", "conversation_id", "side", "original_text", "translated_text", "audio_path", "created_at"}},
};

// Lists the schema objects of one type by reading sqlite_master. The type is copied into the
// lambda and bound as a parameter.
QStringList objectNames(TestDatabase& t, const QString& type) {
    return t.sync([type](const SqlConnection& c) {
        QStringList names;
        // Names starting with sqlite_ belong to SQLite itself, such as the automatic indexes
        // behind primary keys, and would clutter the expected lists. The sorting makes the result
        // comparable with a fixed list.
        c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' "
                               "ORDER BY name"),
                {type}, [&](const Statement& st) { names << fromSql<QString>(st.column(0)); });
        return names;
    });
}

TEST(FreshDatabase, HasTheTablesWithTheirColumnsInOrder) {
    TestDatabase t;
    for (const auto& expected : kExpectedTables) {
        const QString name = QString::fromLatin1(expected.name);
        EXPECT_EQ(t.sync([name](const SqlConnection& c) { return columnNames(c, name); }), expected.columns) << expected.name;
    }
    // A literal instead of AppDatabase::schemaVersion, so raising the version fails here until the
    // expectations have been looked at again.
    EXPECT_EQ(fromSql<qint64>(t.scalar("PRAGMA user_version")), 24);
    // SQLite reports wal only for a database kept in a file; one in memory cannot use that mode.
    EXPECT_EQ(fromSql<QString>(t.scalar("PRAGMA journal_mode")), "wal");
}

TEST(FreshDatabase, HasTheIndexesFullTextTableAndTriggers) {
    TestDatabase t;
    QStringList indexes = objectNames(t, "index");
    // The expected names follow SQLite's byte order, where an underscore sorts before lower-case
    // letters: idx_conversation_turns_conversation_id comes before idx_conversations_created_at. A
    // new index must be entered at its sorted place.
    EXPECT_EQ(indexes, (QStringList{"idx_conversation_turns_conversation_id", "idx_conversations_created_at",
                                    "idx_note_tags_note_id", "idx_note_tags_tag_id", "idx_notes_is_archived",
                                    "idx_notes_pinned", "idx_notes_project_id", "idx_notes_recorded_at",
                                    "idx_notes_trashed_at",
                                    "idx_tags_name", "idx_tasks_due_date", "idx_tasks_is_completed",
                                    "idx_tasks_note_id", "idx_transcription_jobs_note_id",
                                    "idx_transcription_jobs_status"}));
    EXPECT_EQ(objectNames(t, "trigger"), (QStringList{"notes_fts_delete", "notes_fts_insert", "notes_fts_update"}));
    // With content='notes' the full-text table keeps only its index and reads the text from notes.
    // SQLite does not keep the two in step by itself, which is why the delete, insert and update
    // triggers checked above have to exist.
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT sql FROM sqlite_master WHERE name = 'notes_fts'"))
                  .contains("content='notes'"),
              true);
}

TEST(FreshDatabase, BooleanColumnsRefuseOtherValues) {
    TestDatabase t;
    EXPECT_THROW(t.execute("INSERT INTO notes (id, is_pinned) VALUES ('n', 2)"), DatabaseException);
    EXPECT_THROW(t.execute("INSERT INTO transcription_jobs (id, note_id, audio_path, force_diarize) "
                           "VALUES ('j', 'n', 'a', -1)"),
                 DatabaseException);
    // The column accepts 1, and execute reports one changed row, under the same id whose insert
    // with the value 2 was refused above.
    EXPECT_EQ(t.execute("INSERT INTO notes (id, is_pinned) VALUES ('n', 1)"), 1);
}

TEST(FreshDatabase, HoldsOnlyTheTrashBeforeSeeding) {
    // No seeding call is made here, so the one row found must come from creating the database.
    TestDatabase t;
    const auto projects =
        t.sync([](const SqlConnection& c) { return c.select(AppDatabase::projects(), "SELECT * FROM projects"); });
    // An ASSERT, because first() must not be called on an empty list.
    ASSERT_EQ(projects.size(), 1);
    const Project& trash = projects.first();
    EXPECT_EQ(trash.id, "system-trash-project");
    EXPECT_EQ(trash.name, "Trash");
    EXPECT_EQ(trash.color, "#EF4444");
    // The first character lies outside the basic plane and takes two UTF-16 units; with the
    // variation selector after it the stored icon is three units long. An icon without the
    // selector would compare unequal.
    EXPECT_EQ(trash.icon, QString::fromUtf16(u"\U0001F5D1\uFE0F"));
    EXPECT_EQ(trash.sortOrder, 999999);
    EXPECT_TRUE(trash.isSystem);
    EXPECT_FALSE(trash.isLocked);
    EXPECT_EQ(trash.createdAt, trash.updatedAt);
}

TEST(PartialRows, InsertDefaultsFillTheOtherColumns) {
    TestDatabase t;
    const auto note = t.sync([](const SqlConnection& c) {
        // insert() takes just the required values and leaves the other holders absent. Reading the
        // row back shows what the columns get when the caller says nothing about them.
        c.insert(AppDatabase::notes(), NotesCompanion::insert("n1"));
        // selectOne returns an optional. Dereferencing it unchecked relies on the insert just
        // before it in the same call.
        return *c.selectOne(AppDatabase::notes(), "SELECT * FROM notes WHERE id = 'n1'");
    });
    EXPECT_EQ(note.status, "local_only");
    EXPECT_EQ(note.durationMs, 0);
    EXPECT_FALSE(note.isTranscribed || note.isPinned || note.isArchived || note.keepAudioForever);
    EXPECT_EQ(note.recordedAt, note.createdAt);
    EXPECT_EQ(note.createdAt, note.updatedAt);
    // Measured against the real clock, so up to five seconds in either direction are allowed for
    // the time between the insert and this check.
    EXPECT_LE(qAbs(note.createdAt.secsTo(QDateTime::currentDateTime())), 5);
    // These fields are optionals, so the test is whether they hold a value. An empty string in
    // title would fail here, as it is a value and not NULL.
    EXPECT_FALSE(note.title || note.userId || note.audioPath || note.projectId || note.trashedAt || note.syncedAt);

    const auto job = t.sync([](const SqlConnection& c) {
        c.insert(AppDatabase::transcriptionJobs(), TranscriptionJobsCompanion::insert("j", "n1", "/a.m4a"));
        return *c.selectOne(AppDatabase::transcriptionJobs(), "SELECT * FROM transcription_jobs");
    });
    EXPECT_EQ(job.language, "sk");
    EXPECT_EQ(job.status, "queued");
    EXPECT_FALSE(job.skipAiProcessing || job.forceCopyToClipboard || job.forceDiarize);
    EXPECT_EQ(job.retryCount, 0);
    EXPECT_FALSE(job.errorMessage || job.startedAt || job.completedAt);

    const auto style = t.sync([](const SqlConnection& c) {
        c.insert(AppDatabase::writingStyles(), WritingStylesCompanion::insert("s", "Mine", "Do it"));
        return *c.selectOne(AppDatabase::writingStyles(), "SELECT * FROM writing_styles WHERE id = 's'");
    });
    EXPECT_EQ(style.type, "custom");
    EXPECT_EQ(style.icon, QString::fromUtf16(u"\u270D\uFE0F"));
    EXPECT_FALSE(style.isBuiltIn);

    const auto turn = t.sync([](const SqlConnection& c) {
        // No conversation with the id "c" has been created, and the turn is accepted all the same.
        c.insert(AppDatabase::conversationTurns(), ConversationTurnsCompanion::insert("t", "c", "b"));
        return *c.selectOne(AppDatabase::conversationTurns(), "SELECT * FROM conversation_turns");
    });
    EXPECT_EQ(turn.originalText, "");
    EXPECT_EQ(turn.translatedText, "");

    const auto tag = t.sync([](const SqlConnection& c) {
        c.insert(AppDatabase::tags(), TagsCompanion::insert("g", "work"));
        return *c.selectOne(AppDatabase::tags(), "SELECT * FROM tags");
    });
    EXPECT_EQ(tag.color, "6366F1");
    EXPECT_EQ(tag.usageCount, 0);
}

// A connection without any table: an error of SQLite would name the missing table, so
// a refusal naming the field proves that no SQL ran.
TEST(PartialRows, MissingRequiredFieldsAreRefusedBeforeAnySql) {
    SqlConnection bare = SqlConnection::open(":memory:");
    struct Case {
        // The name of the C++ field the exception must report, not that of the column: tagId
        // rather than tag_id.
        const char* field;
        // Run later, inside the try block. The lambdas hold bare by reference, so it has to
        // outlive the list.
        std::function<void()> write;
    };
    // Where a table has several required fields, the others are filled in, so that the refusal can
    // only be about the one named.
    const QList<Case> cases{
        {"id", [&] { bare.insert(AppDatabase::notes(), NotesCompanion()); }},
        {"name", [&] { ProjectsCompanion p; p.id = QString("p"); bare.insert(AppDatabase::projects(), p); }},
        {"tagId", [&] { NoteTagsCompanion l; l.noteId = QString("n"); bare.insert(AppDatabase::noteTags(), l); }},
        {"audioPath",
         [&] {
             TranscriptionJobsCompanion j;
             j.id = QString("j");
             j.noteId = QString("n");
             bare.insert(AppDatabase::transcriptionJobs(), j);
         }},
        {"title", [&] {
             // Starts from a complete companion and then takes the title away again, which shows
             // that the check happens at the write and not when the companion is built.
             TasksCompanion task = TasksCompanion::insert("t", "n", "x");
             task.title = Value<QString>::absent();
             bare.insert(AppDatabase::tasks(), task);
         }},
        {"status", [&] {
             // A NOT NULL column given null through the untyped map.
             bare.insertColumns(AppDatabase::notes(), {{"id", QString("n")}, {"status", SqlValue{}}}, InsertMode::plain);
         }},
        {"value", [&] { bare.updateColumns(AppDatabase::appSettings(), {{"value", SqlValue{}}}, "1", {}); }},
    };
    for (const auto& c : cases) {
        // Only InvalidDataException counts as a refusal. If SQLite were reached and another kind
        // of exception came out, it would leave the loop and fail the whole test.
        try {
            c.write();
            ADD_FAILURE() << c.field << " was not refused";
        } catch (const InvalidDataException& e) {
            EXPECT_EQ(e.field(), c.field);
            EXPECT_TRUE(e.message().contains(c.field)) << e.message().toStdString();
        }
    }
}

TEST(PartialRows, EqualityFollowsThePresentHolders) {
    // The same two values are set in different ways and in a different order; only the resulting
    // holders count.
    NotesCompanion a = NotesCompanion::insert("n");
    a.title = QString("x");
    NotesCompanion b;
    b.title = QString("x");
    b.id = QString("n");
    EXPECT_EQ(a, b);
    NotesCompanion withNull;
    // Assigning an empty optional makes the holder present with NULL as its value. That differs
    // from an untouched holder, which is absent, and the difference decides whether an update
    // writes the column.
    withNull.title = std::optional<QString>();
    EXPECT_NE(withNull, NotesCompanion());
    EXPECT_TRUE(withNull.title.present());
    EXPECT_TRUE(withNull.toString().startsWith("NotesCompanion(id: absent, "));
    EXPECT_TRUE(withNull.toString().endsWith(", rowid: absent)"));
}

TEST(PartialRows, EmptyUpdateChangesNothingAndNullClearsAColumn) {
    TestDatabase t;
    t.execute("INSERT INTO notes (id, project_id) VALUES ('n', 'p')");
    // The condition "1" matches every row, so a result of 0 means that the empty companion itself
    // made the update do nothing.
    EXPECT_EQ(t.sync([](const SqlConnection& c) { return c.update(AppDatabase::notes(), NotesCompanion(), "1"); }), 0);
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT project_id FROM notes")), "p");
    t.sync([](const SqlConnection& c) {
        NotesCompanion inbox;
        // Present but null, so this update does write the column and clears it, unlike the empty
        // companion above.
        inbox.projectId = std::optional<QString>();
        return c.update(AppDatabase::notes(), inbox, "id = ?", {QString("n")});
    });
    EXPECT_TRUE(isNull(t.scalar("SELECT project_id FROM notes")));
}

TEST(Rows, MapReadsPrefixedColumnsAndTruncatesFractions) {
    TestDatabase t;
    // The 789 milliseconds are there to be lost: the time should come back as 1'700'000'000'000.
    const QDateTime withFraction = QDateTime::fromMSecsSinceEpoch(1'700'000'000'789);
    const auto joined = t.sync([withFraction](const SqlConnection& c) {
        TasksCompanion task = TasksCompanion::insert("t", "n", "Call");
        task.dueDate = withFraction;
        c.insert(AppDatabase::tasks(), task);
        c.execute("INSERT INTO notes (id, title) VALUES ('n', 'Note title')");
        // Both tables have columns such as id, title and created_at, which would clash in a join.
        // The prefix given to selectColumns must be the same one given to map below.
        const QString sql = "SELECT " + AppDatabase::notes().selectColumns("notes") + ", " +
                            AppDatabase::tasks().selectColumns("tasks") +
                            " FROM notes JOIN tasks ON tasks.note_id = notes.id";
        // Carries the mapped pair out of the callback. It stays empty if the join finds no row,
        // which the ASSERT below catches before it is dereferenced.
        std::optional<std::pair<Note, Task>> row;
        c.query(sql, {}, [&](const Statement& st) {
            row = {AppDatabase::notes().map(st, "notes"), AppDatabase::tasks().map(st, "tasks")};
        });
        return row;
    });
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->first.id, "n");
    EXPECT_EQ(joined->second.id, "t");
    EXPECT_EQ(joined->first.title, "Note title");
    EXPECT_EQ(joined->second.dueDate->toMSecsSinceEpoch(), 1'700'000'000'000);
    EXPECT_EQ(joined->second.toJson().value("dueDate").toInteger() % 1000, 0);
    EXPECT_TRUE(joined->second.toString().startsWith("Task(id: t, noteId: n, title: Call"));
}

TEST(Rows, NullInARequiredColumnFailsTheMapping) {
    SqlConnection bare = SqlConnection::open(":memory:");
    // The mapping looks at the names of the result columns, so a SELECT of constants with matching
    // aliases is enough and no table is needed. The second query differs only in its value, so the
    // NULL must be what makes the first one fail.
    EXPECT_THROW(bare.selectOne(AppDatabase::appSettings(), "SELECT 'k' AS key, NULL AS value"), DatabaseException);
    const auto row = bare.selectOne(AppDatabase::appSettings(), "SELECT 'k' AS key, 'v' AS value");
    EXPECT_EQ(row->value, "v");
}

TEST(Rows, PlainInsertOfAnExistingKeyFails) {
    TestDatabase t;
    // The first insert has to succeed for the second to meet an existing row. Without a mode
    // argument, insert neither replaces nor skips the duplicate but throws.
    t.sync([](const SqlConnection& c) { c.insert(AppDatabase::noteTags(), NoteTagsCompanion::insert("n", "t")); });
    EXPECT_THROW(
        t.sync([](const SqlConnection& c) { c.insert(AppDatabase::noteTags(), NoteTagsCompanion::insert("n", "t")); }),
        DatabaseException);
}

// The statements a piece of work runs on the connection, as run (with their values).
QStringList statementsRunBy(const SqlConnection& c, const std::function<void()>& work) {
    QStringList statements;
    // SQLite calls back as a statement starts to run. The callback is a plain C function pointer
    // and cannot capture, so the list travels through the context pointer.
    sqlite3_trace_v2(
        c.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            // Gives the SQL with the bound values written in, so it can be run again without
            // parameters. The string belongs to the caller and must go back through sqlite3_free,
            // which accepts the null returned when memory runs out.
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
            if (sql) static_cast<QStringList*>(context)->append(QString::fromUtf8(sql));
            sqlite3_free(sql);
            return 0;
        },
        &statements);
    work();
    // Ends the tracing before the function returns, because the connection holds the address of
    // the local list.
    sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
    return statements;
}

TEST(PinnedRows, TheAllNotesListReadsItsPinnedNotesFromTheirIndexNotFromEveryNote) {
    TestDatabase t;
    t.sync([](const SqlConnection& c) {
        c.transaction([&] {
            // Every fiftieth note is pinned: 0, 50, 100 and 150, which gives the 4 rows expected
            // below.
            for (int i = 0; i < 200; ++i)
                c.execute("INSERT INTO notes (id, is_pinned, recorded_at) VALUES (?, ?, ?)",
                          {QStringLiteral("n%1").arg(i), qint64(i % 50 == 0), qint64(1'750'000'000 + i)});
        });
    });
    const auto [pinned, plan] = t.sync([](const SqlConnection& c) {
        ActiveNotesPage page;
        page.pinned = true;
        page.excludedProjectIds = {"system-scratchpad-project", "system-calls-project"};
        page.excludeLockedProjects = true;
        QList<Note> rows;
        // Captures the SQL the DAO really runs, so the plan examined below belongs to that query
        // and not to a copy kept in the test.
        const QStringList run = statementsRunBy(c, [&] { rows = NotesDao::getActiveNotesPage(c, page); });
        QStringList details;
        for (const QString& sql : run)
            c.query("EXPLAIN QUERY PLAN " + sql, {}, [&](const Statement& st) { details << fromSql<QString>(st.column("detail")); });
        return std::pair{rows.size(), details};
    });
    EXPECT_EQ(pinned, 4);
    const std::string shown = plan.join(" | ").toStdString();
    EXPECT_TRUE(plan.join('\n').contains("idx_notes_pinned")) << shown;
    for (const QString& step : plan)
        if (step.startsWith("SCAN notes") || step.startsWith("SEARCH notes")) {
            // Steps on other tables may use whatever plan they like; a step that reads notes must
            // name the pinned index.
            EXPECT_TRUE(step.contains("idx_notes_pinned")) << shown;
        }
}

TEST(PinnedRows, TheIndexIsMadeAtOpenWithoutChangingTablesOrVersion) {
    // A file as a build without the index leaves it: the schema of this version, no more.
    TestDatabase t;
    {
        // The inner scope closes this connection before the file is opened again.
        SqlConnection c = SqlConnection::open(t.path());
        SchemaMigrator(c).create();
        // Marks the file as already being at the current version, so the index found later cannot
        // be the work of an upgrade from an older one.
        c.setUserVersion(AppDatabase::schemaVersion);
        c.execute("INSERT INTO notes (id, is_pinned) VALUES ('kept', 1)");
    }
    // Describes each schema object as one line of type, name, table and SQL. SQLite stores no SQL
    // for its automatic indexes, so their NULL becomes an empty text.
    const auto objects = [](const SqlConnection& c) {
        QStringList lines;
        c.query("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name", {}, [&](const Statement& st) {
            lines << QStringList{fromSql<QString>(st.column(0)), fromSql<QString>(st.column(1)),
                                 fromSql<QString>(st.column(2)), isNull(st.column(3)) ? "" : fromSql<QString>(st.column(3))}
                         .join('|');
        });
        return lines;
    };
    // Called on the spot, so that its connection is closed again before sync opens the database.
    const QStringList before = [&] {
        SqlConnection c = SqlConnection::open(t.path());
        return objects(c);
    }();
    // Opened by this build: the index is there, and nothing else changed.
    const QStringList after = t.sync(objects);
    QStringList added = after;
    // Takes the old lines out of the new list. What remains is either a new object or an old one
    // whose SQL has changed, so exactly one line may be left.
    for (const QString& line : before) added.removeOne(line);
    ASSERT_EQ(added.size(), 1) << added.join('\n').toStdString();
    EXPECT_TRUE(added.first().startsWith("index|idx_notes_pinned|notes|")) << added.first().toStdString();
    // The opposite direction: an object that was dropped or rewritten would be missing from the
    // new list.
    for (const QString& line : before) EXPECT_TRUE(after.contains(line)) << line.toStdString();
    EXPECT_EQ(fromSql<qint64>(t.scalar("PRAGMA user_version")), AppDatabase::schemaVersion);
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT id FROM notes WHERE is_pinned = 1")), "kept");
}

}  // namespace
}  // namespace quillora::test
