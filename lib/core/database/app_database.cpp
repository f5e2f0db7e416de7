/*
 * Gives callers on any screen awaitable access to the SQLite file while the SQL itself runs as
 * jobs on a worker. A call packs its arguments into a closure for run, and the closure passes them
 * with the connection to a DAO, where the queries and their rules lie. The connection is opened by
 * the first job that needs it, through connectionOnWorker and open, which also brings the schema
 * up to date. State is shared between this object and its jobs; after close, or after a failed
 * opening, further requests for the connection throw.
 */
#include "core/database/app_database.h"

#include "core/database/daos/notes_dao.h"
#include "core/database/daos/settings_dao.h"
#include "core/database/daos/system_seed_dao.h"
#include "core/database/daos/tasks_dao.h"
#include "core/database/daos/tombstones_dao.h"
#include "core/database/daos/transcription_jobs_dao.h"
#include "core/database/database_exception.h"
#include "core/database/database_file_locator.h"
#include "core/database/schema_migrator.h"
#include "core/database/sql_functions.h"

namespace quillora {

// Only stores how to find the file; the locator runs at the first opening, on the worker, so
// constructing the database touches no disk.
AppDatabase::AppDatabase() : AppDatabase([] { return DatabaseFileLocator().getQuilloraDatabaseFile(); }) {}

AppDatabase::AppDatabase(FileProvider fileProvider) : state_(std::make_shared<State>()) {
    state_->fileProvider = std::move(fileProvider);
}

// The connection is closed on the worker, where it is used, and the destructor blocks until that
// is done. The job holds its own reference to the state, not a pointer to this half-destroyed
// object.
AppDatabase::~AppDatabase() {
    auto state = state_;
    worker_.submit([state] {
        state->connection.close();
        state->closed = true;
    });
    worker_.waitForDone();
}

// Unlike the destructor this does not block: the caller awaits the outcome. The closed flag is
// final, so a job that comes later gets an exception and does not quietly open the file again.
QCoro::Task<void> AppDatabase::close() {
    auto state = state_;
    return awaitOutcome<void>(worker_.submit([state] {
        state->connection.close();
        state->closed = true;
    }));
}

// Made at the first request and kept, so the returned reference holds as long as the database
// object does. There is no lock around the creation; calls must not come from several threads at
// once.
WritingStylesDao& AppDatabase::writingStylesDao() {
    if (!writingStylesDao_) writingStylesDao_ = std::make_unique<WritingStylesDao>(*this);
    return *writingStylesDao_;
}

ConversationsDao& AppDatabase::conversationsDao() {
    if (!conversationsDao_) conversationsDao_ = std::make_unique<ConversationsDao>(*this);
    return *conversationsDao_;
}

// Empty until an opening has succeeded, as open sets the path only after the migration. Await some
// database call before relying on it.
QString AppDatabase::filePath() const {
    // Written once on the worker before any awaiting caller resumes.
    return state_->path;
}

// Must run on the worker, which alone touches the connection. The order of the checks matters:
// closed comes first so that nothing reopens a closed database, then a remembered failure, and
// only then the attempt to open.
const SqlConnection& AppDatabase::connectionOnWorker(State& state) {
    if (state.closed) throw DatabaseException(QStringLiteral("The database is closed"));
    if (state.openError) std::rethrow_exception(state.openError);
    if (!state.connection.isOpen()) {
        try {
            open(state);
        } catch (...) {
            state.connection.close();
            // The failure is kept and thrown again to each later caller. The opening is not
            // retried during the life of this object, so a half-done migration is not started over
            // by every queued job.
            state.openError = std::current_exception();
            throw;
        }
    }
    return state.connection;
}

// Works on a local connection and moves it into the state as the last step. If anything throws
// before that, the state still has no open connection and no path, and connectionOnWorker can tell
// that the opening failed.
void AppDatabase::open(State& state) {
    const QString path = state.fileProvider();
    SqlConnection connection = SqlConnection::open(path);
    // SQLite reports 0 for a file whose version was never set, so a new, empty file shows up here
    // as version 0.
    const int version = connection.userVersion();
    // Has to come before the journal mode is changed, because switching to WAL already writes to
    // the file.
    if (version > schemaVersion) {
        // A newer release wrote this file; touching it could break that release's data.
        throw DatabaseException(QStringLiteral("The database was created by a newer version of Quillora (schema "
                                               "version %1; this version supports up to %2). It was left unchanged.")
                                    .arg(version)
                                    .arg(schemaVersion));
    }
    // WAL mode is remembered in the file itself, while the synchronous setting below belongs to
    // the connection and has to be given at each opening.
    connection.executeScript(QStringLiteral("PRAGMA journal_mode=WAL"));
    // In WAL mode NORMAL syncs only at checkpoints: a committed transaction is in the WAL
    // file before the commit returns, so it survives the process being killed at any
    // point; only a power cut can take back the last commits, never corrupt the file.
    // Each commit no longer waits for the disk, which the queue's several commits per
    // job paid for on every dictation.
    connection.executeScript(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // SQLite knows such functions per connection, so they are registered at each opening, and
    // before the migrator so that its statements can use them.
    SqlFunctions::registerAll(connection.handle());
    SchemaMigrator migrator(connection);
    // Three cases: version 0 creates the whole schema, a lower version is upgraded in place, and
    // the current version needs neither. With a schema version of 7, a file at 5 runs upgrade(5,
    // 7) and a file at 7 goes straight to the indexes.
    if (version == 0)
        migrator.create();
    else if (version != schemaVersion)
        migrator.upgrade(version, schemaVersion);
    // Written only after the schema work has returned. If that throws, this line is not reached,
    // and the next start does not take the file for an up-to-date one.
    if (version != schemaVersion) connection.setUserVersion(schemaVersion);
    // Runs at each opening, also when the version did not change, so it must cope with indexes
    // that exist already.
    migrator.ensureIndexesMadeAtOpen();
    // Path and connection are published together at the end; from here on the database counts as
    // open.
    state.path = path;
    state.connection = std::move(connection);
}

QCoro::Task<void> AppDatabase::initSystemProjects() {
    return run([](const SqlConnection& db) { SystemSeedDao::initSystemProjects(db); });
}

QCoro::Task<void> AppDatabase::initBuiltInWritingStyles() {
    return run([](const SqlConnection& db) { SystemSeedDao::initBuiltInWritingStyles(db); });
}

// Copies the WAL's contents into the database file and cuts the WAL to zero bytes. With
// synchronous=NORMAL this is also the moment at which earlier commits are synced to disk.
QCoro::Task<void> AppDatabase::checkpoint() {
    return run([](const SqlConnection& db) { db.executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); });
}

// Frees memory the connection can spare, such as cached pages; stored data is not affected and
// later reads fill the cache again.
QCoro::Task<void> AppDatabase::releaseMemory() {
    return run([](const SqlConnection& db) { db.executeScript(QStringLiteral("PRAGMA shrink_memory")); });
}

// The pattern of the calls below: this is no coroutine, so the parameters are gone as soon as it
// returns. The closure has to capture copies, since the job can run later; capturing by reference
// would leave it with dead strings.
QCoro::Task<std::optional<QString>> AppDatabase::getSetting(QString key) {
    return run([key](const SqlConnection& db) { return SettingsDao::getSetting(db, key); });
}

QCoro::Task<void> AppDatabase::setSetting(QString key, QString value) {
    return run([key, value](const SqlConnection& db) { SettingsDao::setSetting(db, key, value); });
}

QCoro::Task<void> AppDatabase::deleteSetting(QString key) {
    return run([key](const SqlConnection& db) { SettingsDao::deleteSetting(db, key); });
}

QCoro::Task<QMap<QString, QString>> AppDatabase::getAllSettings() {
    return run([](const SqlConnection& db) { return SettingsDao::getAllSettings(db); });
}

QCoro::Task<void> AppDatabase::createTranscriptionJob(TranscriptionJobsCompanion job) {
    return run([job](const SqlConnection& db) { TranscriptionJobsDao::createTranscriptionJob(db, job); });
}

QCoro::Task<void> AppDatabase::updateTranscriptionJobStatus(QString id, QString status,
                                                            std::optional<QString> errorMessage) {
    // The time is taken here and not inside the job, so the row carries the moment of the request
    // even if the job has to wait its turn. The other calls that take a time do the same.
    const QDateTime time = now();
    return run([id, status, errorMessage, time](const SqlConnection& db) {
        TranscriptionJobsDao::updateTranscriptionJobStatus(db, id, status, errorMessage, time);
    });
}

QCoro::Task<std::optional<TranscriptionJob>> AppDatabase::getTranscriptionJobByNoteId(QString noteId) {
    return run(
        [noteId](const SqlConnection& db) { return TranscriptionJobsDao::getTranscriptionJobByNoteId(db, noteId); });
}

QCoro::Task<QList<TranscriptionJob>> AppDatabase::getPendingTranscriptionJobs() {
    return run([](const SqlConnection& db) { return TranscriptionJobsDao::getPendingTranscriptionJobs(db); });
}

// Hands the DAO the present time to measure age against; which jobs count as old is decided there.
QCoro::Task<int> AppDatabase::cleanupOldTranscriptionJobs() {
    const QDateTime time = now();
    return run(
        [time](const SqlConnection& db) { return TranscriptionJobsDao::cleanupOldTranscriptionJobs(db, time); });
}

QCoro::Task<int> AppDatabase::resetStuckTranscriptionJobs() {
    return run([](const SqlConnection& db) { return TranscriptionJobsDao::resetStuckTranscriptionJobs(db); });
}

QCoro::Task<QList<Note>> AppDatabase::getActiveNotes() {
    return run([](const SqlConnection& db) { return NotesDao::getActiveNotes(db); });
}

QCoro::Task<QList<Note>> AppDatabase::getActiveNotesPage(ActiveNotesPage page) {
    return run([page](const SqlConnection& db) { return NotesDao::getActiveNotesPage(db, page); });
}

// The optional is passed on as it is, so what a missing project means is settled in the DAO.
// countNotesByProject takes the same argument, and a list and its count agree only if both queries
// treat it alike.
QCoro::Task<QList<Note>> AppDatabase::getNotesByProject(std::optional<QString> projectId) {
    return run([projectId](const SqlConnection& db) { return NotesDao::getNotesByProject(db, projectId); });
}

QCoro::Task<QList<Note>> AppDatabase::getAllNotes() {
    return run([](const SqlConnection& db) { return NotesDao::getAllNotes(db); });
}

QCoro::Task<QList<Note>> AppDatabase::getArchivedNotes() {
    return run([](const SqlConnection& db) { return NotesDao::getArchivedNotes(db); });
}

QCoro::Task<QList<Note>> AppDatabase::getTrashedNotes() {
    return run([](const SqlConnection& db) { return NotesDao::getTrashedNotes(db); });
}

QCoro::Task<QList<Note>> AppDatabase::getAllNotesGlobal() {
    return run([](const SqlConnection& db) { return NotesDao::getAllNotesGlobal(db); });
}

QCoro::Task<QList<Note>> AppDatabase::getNotesCreatedAfter(QDateTime after) {
    return run([after](const SqlConnection& db) { return NotesDao::getNotesCreatedAfter(db, after); });
}

QCoro::Task<QList<Note>> AppDatabase::getAllNotesByProjectUnfiltered(QString projectId) {
    return run([projectId](const SqlConnection& db) { return NotesDao::getAllNotesByProjectUnfiltered(db, projectId); });
}

QCoro::Task<std::optional<Note>> AppDatabase::getNoteById(QString id) {
    return run([id](const SqlConnection& db) { return NotesDao::getNoteById(db, id); });
}

QCoro::Task<QList<Project>> AppDatabase::getLockedProjects() {
    return run([](const SqlConnection& db) { return NotesDao::getLockedProjects(db); });
}

QCoro::Task<QSet<QString>> AppDatabase::getLockedNoteIds() {
    return run([](const SqlConnection& db) { return NotesDao::getLockedNoteIds(db); });
}

QCoro::Task<int> AppDatabase::countNotesByProject(std::optional<QString> projectId) {
    return run([projectId](const SqlConnection& db) { return NotesDao::countNotesByProject(db, projectId); });
}

// Gathers the counts for the projects in one job, in place of a countNotesByProject call for each.
QCoro::Task<QHash<QString, int>> AppDatabase::countNotesPerProject() {
    return run([](const SqlConnection& db) { return NotesDao::countNotesPerProject(db); });
}

QCoro::Task<int> AppDatabase::countTrashedNotes() {
    return run([](const SqlConnection& db) { return NotesDao::countTrashedNotes(db); });
}

// The counts come out of one job, so they describe the same state of the table; separate calls
// could have a write between them.
QCoro::Task<NotesDao::ListedCounts> AppDatabase::countListedNotes(bool withoutLocked) {
    return run([withoutLocked](const SqlConnection& db) { return NotesDao::countListedNotes(db, withoutLocked); });
}

QCoro::Task<int> AppDatabase::countArchivedNotes() {
    return run([](const SqlConnection& db) { return NotesDao::countArchivedNotes(db); });
}

QCoro::Task<void> AppDatabase::insertNote(NotesCompanion note) {
    return run([note](const SqlConnection& db) { NotesDao::insertNote(db, note); });
}

// The number the DAO returns is passed through, so a caller can look at it; an id that matches
// nothing is not turned into an exception here.
QCoro::Task<int> AppDatabase::updateNoteFields(QString id, NoteFieldsUpdate fields) {
    const QDateTime time = now();
    return run([id, fields, time](const SqlConnection& db) { return NotesDao::updateNoteFields(db, id, fields, time); });
}

QCoro::Task<void> AppDatabase::moveNoteToTrash(QString id) {
    const QDateTime time = now();
    return run([id, time](const SqlConnection& db) { NotesDao::moveNoteToTrash(db, id, time); });
}

QCoro::Task<void> AppDatabase::restoreNoteFromTrash(QString id) {
    const QDateTime time = now();
    return run([id, time](const SqlConnection& db) { NotesDao::restoreNoteFromTrash(db, id, time); });
}

// Takes the same DAO path as deleteNote and differs only in dropping the returned number. A change
// to NotesDao::deleteNote therefore affects both.
QCoro::Task<void> AppDatabase::permanentlyDeleteNote(QString id) {
    const QDateTime time = now();
    return run([id, time](const SqlConnection& db) { NotesDao::deleteNote(db, id, time); });
}

// The merged note and its sources go to the DAO in one job with one time, so a caller does not
// have to insert and remove in separate steps that could be interrupted halfway.
QCoro::Task<std::pair<int, int>> AppDatabase::mergeNotes(NotesCompanion merged, QStringList sourceIds) {
    const QDateTime time = now();
    return run([merged, sourceIds, time](const SqlConnection& db) {
        return NotesDao::mergeNotes(db, merged, sourceIds, time);
    });
}

QCoro::Task<int> AppDatabase::deleteNote(QString id) {
    const QDateTime time = now();
    return run([id, time](const SqlConnection& db) { return NotesDao::deleteNote(db, id, time); });
}

// One job and one time for the whole list, so notes deleted together carry the same moment.
QCoro::Task<int> AppDatabase::deleteNotes(QStringList ids) {
    const QDateTime time = now();
    return run([ids, time](const SqlConnection& db) { return NotesDao::deleteNotes(db, ids, time); });
}

QCoro::Task<int> AppDatabase::emptyTrash() {
    const QDateTime time = now();
    return run([time](const SqlConnection& db) { return NotesDao::emptyTrash(db, time); });
}

QCoro::Task<void> AppDatabase::recordTombstone(QString entityType, QString entityId) {
    const QDateTime time = now();
    return run([entityType, entityId, time](const SqlConnection& db) { TombstonesDao::recordTombstone(db, entityType, entityId, time); });
}

// Stamps all ids with the same time, unlike repeated recordTombstone calls, which would each read
// the clock anew.
QCoro::Task<void> AppDatabase::recordTombstones(QString entityType, QStringList entityIds) {
    const QDateTime time = now();
    return run([entityType, entityIds, time](const SqlConnection& db) { TombstonesDao::recordTombstones(db, entityType, entityIds, time); });
}

QCoro::Task<QList<Note>> AppDatabase::searchNotes(QString query, bool withoutLocked) {
    return run([query, withoutLocked](const SqlConnection& db) { return NotesDao::searchNotes(db, query, withoutLocked); });
}

// Like the other two searches this passes withoutLocked down to the query, so locked notes are
// dealt with in the DAO and callers need not filter the result.
QCoro::Task<QList<Note>> AppDatabase::searchNotesInContext(QString query, std::optional<QString> context,
                                                           bool withoutLocked) {
    return run([query, context, withoutLocked](const SqlConnection& db) {
        return NotesDao::searchNotesInContext(db, query, context, withoutLocked);
    });
}

QCoro::Task<QList<Note>> AppDatabase::searchNotesGlobal(QString query, bool withoutLocked) {
    return run([query, withoutLocked](const SqlConnection& db) {
        return NotesDao::searchNotesGlobal(db, query, withoutLocked);
    });
}

QCoro::Task<QSet<QString>> AppDatabase::getNoteIdsWithTasks() {
    return run([](const SqlConnection& db) { return TasksDao::getNoteIdsWithTasks(db); });
}

QCoro::Task<QList<Task>> AppDatabase::getPendingTasks() {
    return run([](const SqlConnection& db) { return TasksDao::getPendingTasks(db); });
}

QCoro::Task<QList<Task>> AppDatabase::getAllTasks() {
    return run([](const SqlConnection& db) { return TasksDao::getAllTasks(db); });
}

QCoro::Task<QList<Task>> AppDatabase::getTasksForProject(QString projectId) {
    return run([projectId](const SqlConnection& db) { return TasksDao::getTasksForProject(db, projectId); });
}

QCoro::Task<std::optional<Task>> AppDatabase::getTaskById(QString id) {
    return run([id](const SqlConnection& db) { return TasksDao::getTaskById(db, id); });
}

QCoro::Task<std::optional<Task>> AppDatabase::getTaskByNoteId(QString noteId) {
    return run([noteId](const SqlConnection& db) { return TasksDao::getTaskByNoteId(db, noteId); });
}

// No time is added here, unlike in the calls that change a task's state; times that belong to the
// new row have to come with the companion.
QCoro::Task<void> AppDatabase::createTask(TasksCompanion task) {
    return run([task](const SqlConnection& db) { TasksDao::createTask(db, task); });
}

QCoro::Task<void> AppDatabase::updateTask(QString id, TasksCompanion task) {
    return run([id, task](const SqlConnection& db) { TasksDao::updateTask(db, id, task); });
}

QCoro::Task<void> AppDatabase::deleteTask(QString id) {
    const QDateTime time = now();
    return run([id, time](const SqlConnection& db) { TasksDao::deleteTask(db, id, time); });
}

QCoro::Task<void> AppDatabase::completeTask(QString id) {
    const QDateTime time = now();
    return run([id, time](const SqlConnection& db) { TasksDao::completeTask(db, id, time); });
}

// Takes no time, in contrast to completeTask: the DAO is told only which task to reopen.
QCoro::Task<void> AppDatabase::uncompleteTask(QString id) {
    return run([id](const SqlConnection& db) { TasksDao::uncompleteTask(db, id); });
}

// Two different times travel here: nextFireAt is the planned moment and `time` that of the change.
// A reminder moved at 09:00 to 17:00 passes 17:00 and 09:00 in that order; an empty nextFireAt is
// handed on as no planned moment.
QCoro::Task<void> AppDatabase::updateTaskNextFireAt(QString id, std::optional<QDateTime> nextFireAt) {
    const QDateTime time = now();
    return run([id, nextFireAt, time](const SqlConnection& db) { TasksDao::updateTaskNextFireAt(db, id, nextFireAt, time); });
}

QCoro::Task<void> AppDatabase::insertProject(ProjectsCompanion project) {
    return run([project](const SqlConnection& db) { ProjectsTagsDao::insertProject(db, project); });
}

QCoro::Task<QList<Project>> AppDatabase::getAllProjects() {
    return run([](const SqlConnection& db) { return ProjectsTagsDao::getAllProjects(db); });
}

QCoro::Task<std::optional<Project>> AppDatabase::getProjectById(QString id) {
    return run([id](const SqlConnection& db) { return ProjectsTagsDao::getProjectById(db, id); });
}

QCoro::Task<int> AppDatabase::updateProject(QString id, ProjectUpdate update) {
    const QDateTime time = now();
    return run([id, update, time](const SqlConnection& db) { return ProjectsTagsDao::updateProject(db, id, update, time); });
}

QCoro::Task<void> AppDatabase::deleteProject(QString id) {
    const QDateTime time = now();
    return run([id, time](const SqlConnection& db) { ProjectsTagsDao::deleteProject(db, id, time); });
}

QCoro::Task<void> AppDatabase::saveProjectContext(QString id, QString text) {
    const QDateTime time = now();
    return run([id, text, time](const SqlConnection& db) { ProjectsTagsDao::saveProjectContext(db, id, text, time); });
}

// Passes no time, whereas saveProjectContext does, so clearing cannot record when it happened
// through an argument.
QCoro::Task<void> AppDatabase::clearProjectContext(QString id) {
    return run([id](const SqlConnection& db) { ProjectsTagsDao::clearProjectContext(db, id); });
}

QCoro::Task<void> AppDatabase::saveProjectSynthesis(QString id, QString text) {
    const QDateTime time = now();
    return run([id, text, time](const SqlConnection& db) { ProjectsTagsDao::saveProjectSynthesis(db, id, text, time); });
}

QCoro::Task<int> AppDatabase::updateProjectLastUsed(QString id) {
    const QDateTime time = now();
    return run([id, time](const SqlConnection& db) { return ProjectsTagsDao::updateProjectLastUsed(db, id, time); });
}

QCoro::Task<QList<Tag>> AppDatabase::getAllTags() {
    return run([](const SqlConnection& db) { return ProjectsTagsDao::getAllTags(db); });
}

QCoro::Task<std::optional<Tag>> AppDatabase::getTagById(QString id) {
    return run([id](const SqlConnection& db) { return ProjectsTagsDao::getTagById(db, id); });
}

QCoro::Task<std::optional<Tag>> AppDatabase::getTagByName(QString name) {
    return run([name](const SqlConnection& db) { return ProjectsTagsDao::getTagByName(db, name); });
}

QCoro::Task<void> AppDatabase::insertTag(TagsCompanion tag) {
    return run([tag](const SqlConnection& db) { ProjectsTagsDao::insertTag(db, tag); });
}

// Serves a whole list of notes with one job, where getTagIdsForNote would need one for each. The
// result is keyed by note id; look ids up with a default instead of assuming an entry for each.
QCoro::Task<QHash<QString, QSet<QString>>> AppDatabase::getTagIdsForNotes(QStringList noteIds) {
    return run([noteIds](const SqlConnection& db) { return ProjectsTagsDao::getTagIdsForNotes(db, noteIds); });
}

QCoro::Task<QStringList> AppDatabase::getTagIdsForNote(QString noteId) {
    return run([noteId](const SqlConnection& db) { return ProjectsTagsDao::getTagIdsForNote(db, noteId); });
}

QCoro::Task<QList<Tag>> AppDatabase::getTagsForNote(QString noteId) {
    return run([noteId](const SqlConnection& db) { return ProjectsTagsDao::getTagsForNote(db, noteId); });
}

QCoro::Task<void> AppDatabase::addTagToNote(QString noteId, QString tagId) {
    const QDateTime time = now();
    return run([noteId, tagId, time](const SqlConnection& db) { ProjectsTagsDao::addTagToNote(db, noteId, tagId, time); });
}

// A job of its own, apart from addTagToNote: this class does not tie the two together, so before
// combining them see what the DAO's addTagToNote does to the count.
QCoro::Task<void> AppDatabase::incrementTagUsage(QString tagId) {
    return run([tagId](const SqlConnection& db) { ProjectsTagsDao::incrementTagUsage(db, tagId); });
}

QCoro::Task<void> AppDatabase::removeTagFromNote(QString noteId, QString tagId) {
    const QDateTime time = now();
    return run([noteId, tagId, time](const SqlConnection& db) { ProjectsTagsDao::removeTagFromNote(db, noteId, tagId, time); });
}

QCoro::Task<void> AppDatabase::decrementTagUsage(QString tagId) {
    return run([tagId](const SqlConnection& db) { ProjectsTagsDao::decrementTagUsage(db, tagId); });
}

// Takes the complete list of tags for the note in a single job, so readers do not meet a state
// between several add and remove calls.
QCoro::Task<void> AppDatabase::setTagsForNote(QString noteId, QStringList tagIds) {
    const QDateTime time = now();
    return run([noteId, tagIds, time](const SqlConnection& db) { ProjectsTagsDao::setTagsForNote(db, noteId, tagIds, time); });
}

QCoro::Task<void> AppDatabase::updateTagsFilteredAt(QStringList tagIds) {
    const QDateTime time = now();
    return run([tagIds, time](const SqlConnection& db) { ProjectsTagsDao::updateTagsFilteredAt(db, tagIds, time); });
}

// Works on all tags at once and needs no ids, which makes it the means to put the counts right
// after single increments and decrements have drifted.
QCoro::Task<void> AppDatabase::recalculateAllTagUsageCounts() {
    return run([](const SqlConnection& db) { ProjectsTagsDao::recalculateAllTagUsageCounts(db); });
}

}  // namespace quillora
