/*
 * Gives the rest of the program one shared description of the database: the table objects, the
 * declared indexes and the SQL for full-text search over notes. Tables and declared indexes are
 * built on first use and then live until the program ends, so references and pointers to them stay
 * valid. The methods return declarations or SQL text and execute nothing themselves. The search
 * statements belong together: a virtual table plus triggers that carry each change of notes into
 * it.
 */
#include "core/database/database_schema.h"

namespace quillora {

QString IndexDeclaration::createStatement(bool ifNotExists) const {
    // For idx_tags_name with ifNotExists set this yields "CREATE INDEX IF NOT EXISTS idx_tags_name
    // ON tags (name)". Names are inserted unquoted, so they must be plain SQL identifiers.
    return QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), name, table, column);
}

// Defines one accessor per table around a function-local static. C++ constructs it once, on the
// first call, even when threads race for it, and later calls return the same object.
#define QUILLORA_TABLE_ACCESSOR(Type, name) \
    const Type& DatabaseSchema::name() {    \
        static const Type table;            \
        return table;                       \
    }
QUILLORA_TABLE_ACCESSOR(NotesTable, notes)
QUILLORA_TABLE_ACCESSOR(ProjectsTable, projects)
QUILLORA_TABLE_ACCESSOR(TagsTable, tags)
QUILLORA_TABLE_ACCESSOR(NoteTagsTable, noteTags)
QUILLORA_TABLE_ACCESSOR(TasksTable, tasks)
QUILLORA_TABLE_ACCESSOR(TranscriptionJobsTable, transcriptionJobs)
QUILLORA_TABLE_ACCESSOR(AppSettingsTable, appSettings)
QUILLORA_TABLE_ACCESSOR(WritingStylesTable, writingStyles)
QUILLORA_TABLE_ACCESSOR(SyncTombstonesTable, syncTombstones)
QUILLORA_TABLE_ACCESSOR(SyncMetaTable, syncMeta)
QUILLORA_TABLE_ACCESSOR(ConversationsTable, conversations)
QUILLORA_TABLE_ACCESSOR(ConversationTurnsTable, conversationTurns)
#undef QUILLORA_TABLE_ACCESSOR

QList<const TableSchema*> DatabaseSchema::tables() {
    // A table must be listed here as well as given an accessor, or table() will not find it by
    // name.
    return {&notes(),  &projects(),      &tags(),           &noteTags(), &tasks(),         &transcriptionJobs(),
            &appSettings(), &writingStyles(), &syncTombstones(), &syncMeta(), &conversations(), &conversationTurns()};
}

const TableSchema* DatabaseSchema::table(const QString& name) {
    // The comparison is case-sensitive, although SQLite itself ignores case in table names.
    for (const auto* t : tables())
        if (t->name() == name) return t;
    // An unknown name is an ordinary answer here, so callers must check for null; index() throws
    // instead.
    return nullptr;
}

const QList<IndexDeclaration>& DatabaseSchema::indexes() {
    // Static because index() returns references into this list; a list built on each call would
    // leave them dangling.
    static const QList<IndexDeclaration> list{
        {QStringLiteral("idx_notes_project_id"), QStringLiteral("notes"), QStringLiteral("project_id")},
        {QStringLiteral("idx_notes_trashed_at"), QStringLiteral("notes"), QStringLiteral("trashed_at")},
        {QStringLiteral("idx_notes_is_archived"), QStringLiteral("notes"), QStringLiteral("is_archived")},
        {QStringLiteral("idx_notes_recorded_at"), QStringLiteral("notes"), QStringLiteral("recorded_at")},
        {QStringLiteral("idx_tags_name"), QStringLiteral("tags"), QStringLiteral("name")},
        {QStringLiteral("idx_note_tags_note_id"), QStringLiteral("note_tags"), QStringLiteral("note_id")},
        {QStringLiteral("idx_note_tags_tag_id"), QStringLiteral("note_tags"), QStringLiteral("tag_id")},
        {QStringLiteral("idx_tasks_note_id"), QStringLiteral("tasks"), QStringLiteral("note_id")},
        {QStringLiteral("idx_tasks_due_date"), QStringLiteral("tasks"), QStringLiteral("due_date")},
        {QStringLiteral("idx_tasks_is_completed"), QStringLiteral("tasks"), QStringLiteral("is_completed")},
        {QStringLiteral("idx_transcription_jobs_note_id"), QStringLiteral("transcription_jobs"),
         QStringLiteral("note_id"), false},
        {QStringLiteral("idx_transcription_jobs_status"), QStringLiteral("transcription_jobs"),
         QStringLiteral("status"), false},
        {QStringLiteral("idx_conversations_created_at"), QStringLiteral("conversations"),
         QStringLiteral("created_at"), false},
        {QStringLiteral("idx_conversation_turns_conversation_id"), QStringLiteral("conversation_turns"),
         QStringLiteral("conversation_id"), false},
    };
    return list;
}

// Returned as finished SQL because createStatement has no place for a WHERE clause. SQLite uses
// such a partial index only for queries whose own condition implies is_pinned = 1.
QStringList DatabaseSchema::indexesMadeAtOpen() {
    // The all-notes list's pinned rows ("is_pinned = 1", newest recording first): only the
    // pinned notes are in it, so the first screen reads them without walking every note.
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS idx_notes_pinned ON notes (recorded_at, id) WHERE is_pinned = 1")};
}

const IndexDeclaration& DatabaseSchema::index(const QString& name) {
    for (const auto& i : indexes())
        if (i.name == name) return i;
    throw std::out_of_range("unknown index");
}

// notes_fts stores the search index but reads column text from notes by rowid, so it does not
// follow changes by itself and the triggers must report them. Removing an entry takes the 'delete'
// command with exactly the values that were indexed, hence the OLD columns; other values would
// corrupt the index. An update therefore deletes the old entry before inserting the new one.
QStringList DatabaseSchema::ftsStatements() {
    // IF NOT EXISTS keeps a trigger or table that is already there, so editing this text does not
    // change existing databases unless the old object is dropped first.
    return {
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS notes_fts USING fts5(\n"
                       "  id UNINDEXED,\n"
                       "  title,\n"
                       "  transcript_raw,\n"
                       "  summary_short,\n"
                       "  content='notes',\n"
                       "  content_rowid='rowid'\n"
                       ")"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS notes_fts_insert AFTER INSERT ON notes BEGIN\n"
                       "  INSERT INTO notes_fts(rowid, id, title, transcript_raw, summary_short)\n"
                       "  VALUES (NEW.rowid, NEW.id, NEW.title, NEW.transcript_raw, NEW.summary_short);\n"
                       "END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS notes_fts_update AFTER UPDATE ON notes BEGIN\n"
                       "  INSERT INTO notes_fts(notes_fts, rowid, id, title, transcript_raw, summary_short)\n"
                       "  VALUES ('delete', OLD.rowid, OLD.id, OLD.title, OLD.transcript_raw, OLD.summary_short);\n"
                       "  INSERT INTO notes_fts(rowid, id, title, transcript_raw, summary_short)\n"
                       "  VALUES (NEW.rowid, NEW.id, NEW.title, NEW.transcript_raw, NEW.summary_short);\n"
                       "END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS notes_fts_delete AFTER DELETE ON notes BEGIN\n"
                       "  INSERT INTO notes_fts(notes_fts, rowid, id, title, transcript_raw, summary_short)\n"
                       "  VALUES ('delete', OLD.rowid, OLD.id, OLD.title, OLD.transcript_raw, OLD.summary_short);\n"
                       "END"),
    };
}

// Discards the index and builds it again from the rows in notes, which covers notes written before
// the triggers existed.
QString DatabaseSchema::ftsRebuildStatement() { return QStringLiteral("INSERT INTO notes_fts(notes_fts) VALUES('rebuild')"); }

}  // namespace quillora
