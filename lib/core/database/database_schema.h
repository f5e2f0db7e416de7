#pragma once

#include <QList>
#include <QStringList>

#include "core/database/tables/app_settings_table.h"
#include "core/database/tables/conversation_turns_table.h"
#include "core/database/tables/conversations_table.h"
#include "core/database/tables/note_tags_table.h"
#include "core/database/tables/notes_table.h"
#include "core/database/tables/projects_table.h"
#include "core/database/tables/sync_meta_table.h"
#include "core/database/tables/sync_tombstones_table.h"
#include "core/database/tables/tags_table.h"
#include "core/database/tables/tasks_table.h"
#include "core/database/tables/transcription_jobs_table.h"
#include "core/database/tables/writing_styles_table.h"

namespace quillora {

// One index over one column of one table.
struct IndexDeclaration {
    QString name;
    QString table;
    QString column;
    // Part of the ten indexes every upgrade re-ensures (the other four come with the
    // upgrade steps that create their tables).
    bool ensuredOnUpgrade = true;

    QString createStatement(bool ifNotExists) const;
};

// The declared schema: the twelve tables in creation order, the fourteen indexes and the
// full-text table over notes with its triggers. Table objects are built on first use.
class DatabaseSchema {
public:
    static constexpr int schemaVersion = 24;

    static const NotesTable& notes();
    static const ProjectsTable& projects();
    static const TagsTable& tags();
    static const NoteTagsTable& noteTags();
    static const TasksTable& tasks();
    static const TranscriptionJobsTable& transcriptionJobs();
    static const AppSettingsTable& appSettings();
    static const WritingStylesTable& writingStyles();
    static const SyncTombstonesTable& syncTombstones();
    static const SyncMetaTable& syncMeta();
    static const ConversationsTable& conversations();
    static const ConversationTurnsTable& conversationTurns();

    static QList<const TableSchema*> tables();
    static const TableSchema* table(const QString& name);
    static const QList<IndexDeclaration>& indexes();
    static const IndexDeclaration& index(const QString& name);
    // Indexes for speed alone, made (if absent) at every opening, whatever the file's
    // version: they change no table, column or version, and a build that does not know
    // them opens the file as it is and keeps them up to date like any index.
    static QStringList indexesMadeAtOpen();

    // The full-text table, then its insert, update and delete triggers.
    static QStringList ftsStatements();
    static QString ftsRebuildStatement();
};

}  // namespace quillora
