/*
 * Brings a database file to the declared schema, either all at once through create() or by
 * numbered steps through upgrade(). Both take their definitions from DatabaseSchema, so a step
 * adds a table or column as it is declared today, and a column may already be there when its own
 * step comes. That is why addColumn() looks at the table first. No method here stores the version
 * reached; that is left to the caller.
 */
#include "core/database/schema_migrator.h"

#include "core/database/daos/system_seed_dao.h"
#include "core/database/database_exception.h"
#include "core/database/database_schema.h"

namespace quillora {

// Also works on a file that holds part of the schema: a table or index already there is left as it
// is, and other failures go on to the caller.
void SchemaMigrator::create() {
    const auto ignoreExisting = [this](const QString& sql) {
        try {
            db_.executeScript(sql);
        } catch (const DatabaseException& e) {
            if (!e.message().contains(QStringLiteral("already exists"))) throw;
        }
    };
    for (const auto* table : DatabaseSchema::tables()) ignoreExisting(table->createStatement());
    for (const auto& index : DatabaseSchema::indexes()) ignoreExisting(index.createStatement(false));
    SystemSeedDao::ensureTrashProjectExists(db_);
    ensureIndexesExist();
    // Asked before ensureFtsExists(), after which the table is there in either case.
    const bool ftsExisted = db_.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'notes_fts'")).has_value();
    ensureFtsExists();
    // A file without a version can hold notes from before its index existed; an index
    // that misses rows is corrupted by the first update trigger, so it is filled first.
    if (!ftsExisted && db_.scalar(QStringLiteral("SELECT 1 FROM notes LIMIT 1")).has_value()) rebuildFts();
}

// Runs the steps after fromVersion up to and including toVersion: from 22 to 24 it runs 23 and 24.
void SchemaMigrator::upgrade(int fromVersion, int toVersion) {
    QSet<QString> notesColumns = existingColumns(QStringLiteral("notes"));
    for (int step = fromVersion + 1; step <= toVersion; ++step) runStep(step, notesColumns);
}

// Only steps 2 to 4 keep notesColumns up to date. From step 7 on, notes gains columns the set does
// not know, so a new step should let addColumn() read the table itself; with the stale set it
// could add a column twice, which SQLite refuses.
void SchemaMigrator::runStep(int step, QSet<QString>& notesColumns) {
    const QString notes = QStringLiteral("notes");
    const QString projects = QStringLiteral("projects");
    const QString tags = QStringLiteral("tags");
    const QString tasks = QStringLiteral("tasks");
    switch (step) {
    case 2:
        addColumn(notes, QStringLiteral("transcription_provider"), &notesColumns);
        addColumn(notes, QStringLiteral("transcription_language"), &notesColumns);
        break;
    case 3:
        addColumn(notes, QStringLiteral("keep_audio_forever"), &notesColumns);
        break;
    case 4:
        // The table gets today's columns, so in a file coming from version 3 the later steps for
        // projects, such as last_used_at, find theirs present and do nothing.
        createTable(projects);
        addColumn(notes, QStringLiteral("project_id"), &notesColumns);
        break;
    case 5:
        addColumn(projects, QStringLiteral("last_used_at"));
        break;
    case 6:
        createTable(tags);
        createTable(QStringLiteral("note_tags"));
        break;
    case 7:
        addColumn(notes, QStringLiteral("trashed_at"));
        addColumn(projects, QStringLiteral("is_system"));
        SystemSeedDao::ensureTrashProjectExists(db_);
        break;
    case 8:
        addColumn(notes, QStringLiteral("previous_project_id"));
        break;
    case 9:
        addColumn(tags, QStringLiteral("last_filtered_at"));
        break;
    case 10:
        createTable(tasks);
        addColumn(projects, QStringLiteral("synthesis_text"));
        addColumn(projects, QStringLiteral("synthesized_at"));
        break;
    case 11:
        ensureIndexesExist();
        break;
    case 12:
        ensureFtsExists();
        rebuildFts();
        break;
    case 13:
        // Older files declared audio_path NOT NULL, where this fails; the rebuild of
        // step 14 lifts that, so the failure is harmless.
        try {
            db_.execute(QStringLiteral("UPDATE notes SET audio_path = NULL WHERE audio_path = ''"));
        } catch (const DatabaseException&) {
        }
        break;
    case 14:
        rebuildTable(notes);
        ensureFtsExists();
        // rebuildTable() fills the copy before the triggers are put back, so the full-text index
        // has not followed the move and is filled again.
        rebuildFts();
        break;
    case 15:
        createTable(QStringLiteral("transcription_jobs"));
        createIndexIfAbsent(QStringLiteral("idx_transcription_jobs_note_id"));
        createIndexIfAbsent(QStringLiteral("idx_transcription_jobs_status"));
        break;
    case 16:
        addColumn(notes, QStringLiteral("summary_status"));
        addColumn(notes, QStringLiteral("last_summary_attempt_at"));
        addColumn(notes, QStringLiteral("transcript_hash"));
        break;
    case 17:
        addColumn(tasks, QStringLiteral("next_fire_at"));
        break;
    case 18:
        createTable(QStringLiteral("app_settings"));
        break;
    case 19:
        addColumn(projects, QStringLiteral("context"));
        break;
    case 20:
        createTable(QStringLiteral("writing_styles"));
        break;
    case 21:
        addColumn(projects, QStringLiteral("is_locked"));
        break;
    case 22:
        addColumn(notes, QStringLiteral("synced_at"));
        addColumn(projects, QStringLiteral("synced_at"));
        addTagsUpdatedAt();
        addColumn(tags, QStringLiteral("synced_at"));
        addColumn(QStringLiteral("note_tags"), QStringLiteral("synced_at"));
        addColumn(tasks, QStringLiteral("synced_at"));
        createTable(QStringLiteral("sync_tombstones"));
        createTable(QStringLiteral("sync_meta"));
        break;
    case 23:
        addColumn(QStringLiteral("transcription_jobs"), QStringLiteral("force_diarize"));
        break;
    case 24:
        createTable(QStringLiteral("conversations"));
        createTable(QStringLiteral("conversation_turns"));
        createIndexIfAbsent(QStringLiteral("idx_conversations_created_at"));
        createIndexIfAbsent(QStringLiteral("idx_conversation_turns_conversation_id"));
        break;
    default:
        break;
    }
}

// Step 11 calls this, so an index may carry ensuredOnUpgrade only if its table and column exist by
// then. One on conversations, which step 24 creates, would make an upgrade from version 10 fail.
void SchemaMigrator::ensureIndexesExist() {
    for (const auto& index : DatabaseSchema::indexes())
        if (index.ensuredOnUpgrade) db_.executeScript(index.createStatement(true));
}

void SchemaMigrator::ensureIndexesMadeAtOpen() {
    for (const QString& sql : DatabaseSchema::indexesMadeAtOpen()) db_.executeScript(sql);
}

void SchemaMigrator::ensureFtsExists() {
    for (const auto& sql : DatabaseSchema::ftsStatements()) db_.executeScript(sql);
}

void SchemaMigrator::rebuildFts() { db_.executeScript(DatabaseSchema::ftsRebuildStatement()); }

QSet<QString> SchemaMigrator::existingColumns(const QString& table) {
    QSet<QString> names;
    db_.query(QStringLiteral("PRAGMA table_info(%1)").arg(table), {},
              [&](const Statement& st) { names.insert(fromSql<QString>(st.column(QStringLiteral("name")))); });
    return names;
}

// Both names must be declared in DatabaseSchema, as the lookups are used without a null test.
void SchemaMigrator::addColumn(const QString& table, const QString& column, QSet<QString>* known) {
    const QSet<QString> current = known ? *known : existingColumns(table);
    if (current.contains(column)) return;
    const ColumnInfo* info = DatabaseSchema::table(table)->column(column);
    db_.executeScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, info->definition()));
    if (known) known->insert(column);
}

void SchemaMigrator::createTable(const QString& table) {
    db_.executeScript(DatabaseSchema::table(table)->createStatement());
}

void SchemaMigrator::createIndexIfAbsent(const QString& index) {
    db_.executeScript(DatabaseSchema::index(index).createStatement(true));
}

void SchemaMigrator::addTagsUpdatedAt() {
    if (existingColumns(QStringLiteral("tags")).contains(QStringLiteral("updated_at"))) return;
    // SQLite adds a NOT NULL column only with a constant default other than NULL, so the rows
    // start at 0 and the next statement fills them.
    db_.executeScript(QStringLiteral(R"(ALTER TABLE "tags" ADD COLUMN "updated_at" INTEGER NOT NULL DEFAULT 0)"));
    // A tag created at 1700000000 gets that same number; one whose created_at is NULL gets the
    // current time in seconds.
    db_.executeScript(QStringLiteral(
        R"(UPDATE "tags" SET "updated_at" = COALESCE("created_at", CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))"));
}

// Changes what adding a column cannot, such as a NOT NULL on an existing one, by copying the rows
// into a new table that takes over the name. Between DROP and RENAME the file has no table of that
// name, so the transaction is what brings the old one back after a failure.
void SchemaMigrator::rebuildTable(const QString& table) {
    const TableSchema* schema = DatabaseSchema::table(table);
    const QString copy = QStringLiteral("tmp_for_copy_") + table;
    db_.transaction([&] {
        // DROP TABLE takes the indexes and triggers with it, so their SQL is saved first. Entries
        // without SQL are those SQLite makes itself for PRIMARY KEY and UNIQUE.
        QStringList attached;
        db_.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger') "
                                 "AND sql IS NOT NULL"),
                  {table}, [&](const Statement& st) { attached << fromSql<QString>(st.column(0)); });
        const QSet<QString> old = existingColumns(table);
        // Only columns on both sides are copied: a new one takes its default, and one no longer
        // declared is lost with its data.
        QStringList shared;
        for (const auto& c : schema->columns())
            if (old.contains(c.name)) shared << quoteIdentifier(c.name);
        db_.executeScript(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(copy)));
        db_.executeScript(schema->createStatement(copy));
        db_.executeScript(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                              .arg(quoteIdentifier(copy), shared.join(", "), quoteIdentifier(table)));
        db_.executeScript(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(table)));
        db_.executeScript(
            QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(copy), quoteIdentifier(table)));
        // The saved statements name the table by its final name, so they run after the rename.
        for (const auto& sql : attached) db_.executeScript(sql);
    });
}

}  // namespace quillora
