#pragma once

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "core/database/daos/active_notes_page.h"
#include "core/database/daos/conversations_dao.h"
#include "core/database/daos/note_fields_update.h"
#include "core/database/daos/notes_dao.h"
#include "core/database/daos/projects_tags_dao.h"
#include "core/database/daos/writing_styles_dao.h"
#include "core/database/database_schema.h"
#include "core/database/database_worker.h"
#include "core/database/sql_connection.h"

namespace quillora {

// The one database object: a lazily opened SQLite connection on its own worker thread,
// the schema at version 24 (created or upgraded on first use) and the store's queries.
// Every query is a coroutine that awaits its statements on the worker.
class AppDatabase {
public:
    static constexpr int schemaVersion = DatabaseSchema::schemaVersion;

    // Answers the path of the database file; runs on the worker at the first statement.
    using FileProvider = std::function<QString()>;
    using Clock = std::function<QDateTime()>;

    // Over the file that DatabaseFileLocator finds.
    AppDatabase();
    explicit AppDatabase(FileProvider fileProvider);
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    // Runs `work(connection)` on the worker, opening the database first when needed.
    // The job is queued at once; the returned task completes with its result.
    template <class F>
    auto run(F work) -> QCoro::Task<std::invoke_result_t<F, const SqlConnection&>> {
        using R = std::invoke_result_t<F, const SqlConnection&>;
        auto state = state_;
        return awaitOutcome<R>(worker_.submit(
            [state, work = std::move(work)]() mutable -> R { return work(connectionOnWorker(*state)); }));
    }

    // Closes the connection; a closed database is never opened again.
    QCoro::Task<void> close();
    // The file in use once opened, else empty.
    QString filePath() const;

    // Local clock; tests fix it.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    // Table objects.
    static const NotesTable& notes() { return DatabaseSchema::notes(); }
    static const ProjectsTable& projects() { return DatabaseSchema::projects(); }
    static const TagsTable& tags() { return DatabaseSchema::tags(); }
    static const NoteTagsTable& noteTags() { return DatabaseSchema::noteTags(); }
    static const TasksTable& tasks() { return DatabaseSchema::tasks(); }
    static const TranscriptionJobsTable& transcriptionJobs() { return DatabaseSchema::transcriptionJobs(); }
    static const AppSettingsTable& appSettings() { return DatabaseSchema::appSettings(); }
    static const WritingStylesTable& writingStyles() { return DatabaseSchema::writingStyles(); }
    static const SyncTombstonesTable& syncTombstones() { return DatabaseSchema::syncTombstones(); }
    static const SyncMetaTable& syncMeta() { return DatabaseSchema::syncMeta(); }
    static const ConversationsTable& conversations() { return DatabaseSchema::conversations(); }
    static const ConversationTurnsTable& conversationTurns() { return DatabaseSchema::conversationTurns(); }

    // Data-access objects of the writing styles and the interpreter history, made on first use.
    WritingStylesDao& writingStylesDao();
    ConversationsDao& conversationsDao();

    // Seeds, run at every start after opening.
    QCoro::Task<void> initSystemProjects();
    QCoro::Task<void> initBuiltInWritingStyles();
    // Moves the write-ahead log into the file (when the application goes to the background).
    QCoro::Task<void> checkpoint();
    // Empties SQLite's page cache of the connection, which a read of the whole store fills
    // to its limit; later queries read the pages again from the file.
    QCoro::Task<void> releaseMemory();

    // Settings rows.
    QCoro::Task<std::optional<QString>> getSetting(QString key);
    QCoro::Task<void> setSetting(QString key, QString value);
    QCoro::Task<void> deleteSetting(QString key);
    QCoro::Task<QMap<QString, QString>> getAllSettings();

    // Transcription jobs.
    QCoro::Task<void> createTranscriptionJob(TranscriptionJobsCompanion job);
    QCoro::Task<void> updateTranscriptionJobStatus(QString id, QString status,
                                                   std::optional<QString> errorMessage = std::nullopt);
    QCoro::Task<std::optional<TranscriptionJob>> getTranscriptionJobByNoteId(QString noteId);
    QCoro::Task<QList<TranscriptionJob>> getPendingTranscriptionJobs();
    QCoro::Task<int> cleanupOldTranscriptionJobs();
    QCoro::Task<int> resetStuckTranscriptionJobs();

    // Notes. Lists keep the store's orders; deletions write tombstones.
    QCoro::Task<QList<Note>> getActiveNotes();
    QCoro::Task<QList<Note>> getActiveNotesPage(ActiveNotesPage page);
    QCoro::Task<QList<Note>> getNotesByProject(std::optional<QString> projectId);
    QCoro::Task<QList<Note>> getAllNotes();
    QCoro::Task<QList<Note>> getArchivedNotes();
    QCoro::Task<QList<Note>> getTrashedNotes();
    QCoro::Task<QList<Note>> getAllNotesGlobal();
    QCoro::Task<QList<Note>> getNotesCreatedAfter(QDateTime after);
    QCoro::Task<QList<Note>> getAllNotesByProjectUnfiltered(QString projectId);
    QCoro::Task<std::optional<Note>> getNoteById(QString id);
    QCoro::Task<QList<Project>> getLockedProjects();
    // The notes a closed vault hides: those of locked projects and those trashed from one.
    QCoro::Task<QSet<QString>> getLockedNoteIds();
    QCoro::Task<int> countNotesByProject(std::optional<QString> projectId);
    QCoro::Task<QHash<QString, int>> countNotesPerProject();
    QCoro::Task<int> countTrashedNotes();
    QCoro::Task<int> countArchivedNotes();
    QCoro::Task<NotesDao::ListedCounts> countListedNotes(bool withoutLocked);
    QCoro::Task<void> insertNote(NotesCompanion note);
    QCoro::Task<int> updateNoteFields(QString id, NoteFieldsUpdate fields);
    QCoro::Task<void> moveNoteToTrash(QString id);
    QCoro::Task<void> restoreNoteFromTrash(QString id);
    QCoro::Task<void> permanentlyDeleteNote(QString id);
    QCoro::Task<int> deleteNote(QString id);
    // The merged note in, the sources' tag links and tasks over to it, the sources out,
    // all in one transaction; answers the tags linked and the tasks moved.
    QCoro::Task<std::pair<int, int>> mergeNotes(NotesCompanion merged, QStringList sourceIds);
    QCoro::Task<int> deleteNotes(QStringList ids);
    QCoro::Task<int> emptyTrash();
    QCoro::Task<void> recordTombstone(QString entityType, QString entityId);
    QCoro::Task<void> recordTombstones(QString entityType, QStringList entityIds);
    // `withoutLocked`: the notes of getLockedNoteIds are no candidates.
    QCoro::Task<QList<Note>> searchNotes(QString query, bool withoutLocked = false);
    QCoro::Task<QList<Note>> searchNotesInContext(QString query, std::optional<QString> context,
                                                  bool withoutLocked = false);
    QCoro::Task<QList<Note>> searchNotesGlobal(QString query, bool withoutLocked = false);

    // Projects, tags and their links to notes.
    QCoro::Task<void> insertProject(ProjectsCompanion project);
    QCoro::Task<QList<Project>> getAllProjects();
    QCoro::Task<std::optional<Project>> getProjectById(QString id);
    QCoro::Task<int> updateProject(QString id, ProjectUpdate update);
    QCoro::Task<void> deleteProject(QString id);
    QCoro::Task<void> saveProjectContext(QString id, QString text);
    QCoro::Task<void> clearProjectContext(QString id);
    QCoro::Task<void> saveProjectSynthesis(QString id, QString text);
    QCoro::Task<int> updateProjectLastUsed(QString id);
    QCoro::Task<QList<Tag>> getAllTags();
    QCoro::Task<std::optional<Tag>> getTagById(QString id);
    QCoro::Task<std::optional<Tag>> getTagByName(QString name);
    QCoro::Task<void> insertTag(TagsCompanion tag);
    QCoro::Task<QHash<QString, QSet<QString>>> getTagIdsForNotes(QStringList noteIds);
    QCoro::Task<QStringList> getTagIdsForNote(QString noteId);
    QCoro::Task<QList<Tag>> getTagsForNote(QString noteId);
    QCoro::Task<void> addTagToNote(QString noteId, QString tagId);
    QCoro::Task<void> incrementTagUsage(QString tagId);
    QCoro::Task<void> removeTagFromNote(QString noteId, QString tagId);
    QCoro::Task<void> decrementTagUsage(QString tagId);
    QCoro::Task<void> setTagsForNote(QString noteId, QStringList tagIds);
    QCoro::Task<void> updateTagsFilteredAt(QStringList tagIds);
    QCoro::Task<void> recalculateAllTagUsageCounts();

    // Tasks.
    QCoro::Task<QSet<QString>> getNoteIdsWithTasks();
    QCoro::Task<QList<Task>> getPendingTasks();
    QCoro::Task<QList<Task>> getAllTasks();
    QCoro::Task<QList<Task>> getTasksForProject(QString projectId);
    QCoro::Task<std::optional<Task>> getTaskById(QString id);
    QCoro::Task<std::optional<Task>> getTaskByNoteId(QString noteId);
    QCoro::Task<void> createTask(TasksCompanion task);
    QCoro::Task<void> updateTask(QString id, TasksCompanion task);
    QCoro::Task<void> deleteTask(QString id);
    QCoro::Task<void> completeTask(QString id);
    QCoro::Task<void> uncompleteTask(QString id);
    QCoro::Task<void> updateTaskNextFireAt(QString id, std::optional<QDateTime> nextFireAt);

private:
    // The only coroutine of this class: its frame holds just the future. g++ 12 destroys
    // closure objects twice when they are coroutine parameters or temporaries inside a
    // co_await expression, so no closure ever enters a coroutine frame here.
    template <class R, class Outcome>
    static QCoro::Task<R> awaitOutcome(QFuture<Outcome> future) {
        auto outcome = co_await future;
        if (outcome.error) std::rethrow_exception(outcome.error);
        if constexpr (!std::is_void_v<R>) co_return std::move(*outcome.value);
    }

    struct State {
        FileProvider fileProvider;
        SqlConnection connection;
        std::exception_ptr openError;
        bool closed = false;
        QString path;
    };
    static const SqlConnection& connectionOnWorker(State& state);
    static void open(State& state);

    std::shared_ptr<State> state_;
    std::unique_ptr<WritingStylesDao> writingStylesDao_;
    std::unique_ptr<ConversationsDao> conversationsDao_;
    Clock clock_;
    DatabaseWorker worker_;
};

}  // namespace quillora
