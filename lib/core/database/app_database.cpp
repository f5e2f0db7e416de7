#include "core/database/app_database.h"

#include "core/database/daos/settings_dao.h"
#include "core/database/daos/system_seed_dao.h"
#include "core/database/daos/transcription_jobs_dao.h"
#include "core/database/database_exception.h"
#include "core/database/database_file_locator.h"
#include "core/database/schema_migrator.h"
#include "core/database/sql_functions.h"

namespace quillora {

AppDatabase::AppDatabase() : AppDatabase([] { return DatabaseFileLocator().getQuilloraDatabaseFile(); }) {}

AppDatabase::AppDatabase(FileProvider fileProvider) : state_(std::make_shared<State>()) {
    state_->fileProvider = std::move(fileProvider);
}

AppDatabase::~AppDatabase() {
    auto state = state_;
    worker_.submit([state] {
        state->connection.close();
        state->closed = true;
    });
    worker_.waitForDone();
}

QCoro::Task<void> AppDatabase::close() {
    auto state = state_;
    return awaitOutcome<void>(worker_.submit([state] {
        state->connection.close();
        state->closed = true;
    }));
}

QString AppDatabase::filePath() const {
    // Written once on the worker before any awaiting caller resumes.
    return state_->path;
}

const SqlConnection& AppDatabase::connectionOnWorker(State& state) {
    if (state.closed) throw DatabaseException(QStringLiteral("The database is closed"));
    if (state.openError) std::rethrow_exception(state.openError);
    if (!state.connection.isOpen()) {
        try {
            open(state);
        } catch (...) {
            state.connection.close();
            state.openError = std::current_exception();
            throw;
        }
    }
    return state.connection;
}

void AppDatabase::open(State& state) {
    const QString path = state.fileProvider();
    SqlConnection connection = SqlConnection::open(path);
    const int version = connection.userVersion();
    if (version > schemaVersion) {
        // A newer release wrote this file; touching it could break that release's data.
        throw DatabaseException(QStringLiteral("The database was created by a newer version of Quillora (schema "
                                               "version %1; this version supports up to %2). It was left unchanged.")
                                    .arg(version)
                                    .arg(schemaVersion));
    }
    connection.executeScript(QStringLiteral("PRAGMA journal_mode=WAL"));
    SqlFunctions::registerAll(connection.handle());
    SchemaMigrator migrator(connection);
    if (version == 0)
        migrator.create();
    else if (version != schemaVersion)
        migrator.upgrade(version, schemaVersion);
    if (version != schemaVersion) connection.setUserVersion(schemaVersion);
    state.path = path;
    state.connection = std::move(connection);
}

QCoro::Task<void> AppDatabase::initSystemProjects() {
    return run([](const SqlConnection& db) { SystemSeedDao::initSystemProjects(db); });
}

QCoro::Task<void> AppDatabase::initBuiltInWritingStyles() {
    return run([](const SqlConnection& db) { SystemSeedDao::initBuiltInWritingStyles(db); });
}

QCoro::Task<void> AppDatabase::checkpoint() {
    return run([](const SqlConnection& db) { db.executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); });
}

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

QCoro::Task<int> AppDatabase::cleanupOldTranscriptionJobs() {
    const QDateTime time = now();
    return run(
        [time](const SqlConnection& db) { return TranscriptionJobsDao::cleanupOldTranscriptionJobs(db, time); });
}

QCoro::Task<int> AppDatabase::resetStuckTranscriptionJobs() {
    return run([](const SqlConnection& db) { return TranscriptionJobsDao::resetStuckTranscriptionJobs(db); });
}

}  // namespace quillora
