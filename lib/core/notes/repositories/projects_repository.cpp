/*
 * Reads and writes projects through the database and joins rows with their note counts to form
 * models. Look-ups by id go through withActiveCount; the Trash has its own path, because its
 * number is that of the trashed notes. A missing row comes back as none. The coroutines take their
 * arguments by value, since a reference could dangle while they are suspended.
 */
#include "core/notes/repositories/projects_repository.h"

#include <QUuid>

#include "core/database/daos/system_seed_dao.h"
#include "core/database/database_exception.h"

namespace quillora {

QCoro::Task<ProjectModel> ProjectsRepository::createProject(QString name, QString color, QString icon,
                                                            std::optional<QString> description,
                                                            std::optional<QString> id) {
    // A caller may bring its own id; otherwise a new UUID is used.
    const QString projectId = id.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QDateTime now = db_.now();
    const auto existing = co_await db_.getAllProjects();
    qint64 sortOrder = 1;
    if (!existing.isEmpty()) {
        // Starting from a stored value keeps the maximum right when all are negative: -5 and -3
        // give -2. Stored orders 1, 2 and 7 give 8, and an empty list gives 1.
        sortOrder = existing.first().sortOrder;
        for (const auto& p : existing) sortOrder = std::max(sortOrder, p.sortOrder);
        sortOrder += 1;
    }
    ProjectsCompanion row = ProjectsCompanion::insert(projectId, name);
    row.description = description;
    row.color = color;
    row.icon = icon;
    row.sortOrder = sortOrder;
    co_await db_.insertProject(row);
    // Put together from the values just written, without reading the row back; fields not set
    // here, such as notesCount, keep the struct's defaults.
    ProjectModel model;
    model.id = projectId;
    model.name = name;
    model.description = description;
    model.color = color;
    model.icon = icon;
    model.sortOrder = sortOrder;
    model.createdAt = now;
    model.updatedAt = now;
    co_return model;
}

QCoro::Task<std::optional<ProjectModel>> ProjectsRepository::withActiveCount(std::optional<Project> row) {
    // An absent row ends here, before any count is asked for, so callers can pass on a look-up's
    // result untested.
    if (!row) co_return std::nullopt;
    const int count = co_await db_.countNotesByProject(row->id);
    co_return ProjectModel::fromDb(*row, count);
}

QCoro::Task<QList<ProjectModel>> ProjectsRepository::getAllProjects() {
    QList<ProjectModel> models;
    // Both asked for at once, so the answer needs one turn of the caller's event loop.
    auto rowsRead = db_.getAllProjects();
    auto countsRead = db_.countNotesPerProject();
    const QList<Project> rows = co_await std::move(rowsRead);
    const QHash<QString, int> counts = co_await std::move(countsRead);
    // A project without an entry in `counts` gets 0, the default of value().
    for (const auto& row : rows) models << ProjectModel::fromDb(row, counts.value(row.id));
    co_return models;
}

QCoro::Task<std::optional<ProjectModel>> ProjectsRepository::getProjectById(QString id) {
    co_return co_await withActiveCount(co_await db_.getProjectById(id));
}

QCoro::Task<std::optional<ProjectModel>> ProjectsRepository::getTrashProject() {
    const auto row = co_await db_.getProjectById(SystemProjectIds::trash);
    if (!row) co_return std::nullopt;
    const int count = co_await db_.countTrashedNotes();
    co_return ProjectModel::fromDb(*row, count);
}

QCoro::Task<std::optional<ProjectModel>> ProjectsRepository::getScratchpadProject() {
    co_return co_await getProjectById(SystemProjectIds::scratchpad);
}

QCoro::Task<std::optional<ProjectModel>> ProjectsRepository::getCallsProject() {
    co_return co_await getProjectById(SystemProjectIds::calls);
}

QCoro::Task<int> ProjectsRepository::getNotesCountForProject(std::optional<QString> id) {
    co_return co_await db_.countNotesByProject(id);
}

QCoro::Task<int> ProjectsRepository::getArchiveCount() { co_return co_await db_.countArchivedNotes(); }

// No project id stands for the inbox.
QCoro::Task<int> ProjectsRepository::getInboxCount() { co_return co_await db_.countNotesByProject(std::nullopt); }

QCoro::Task<void> ProjectsRepository::updateProject(QString id, ProjectUpdate update) {
    co_await db_.updateProject(id, update);
}

QCoro::Task<void> ProjectsRepository::updateLastUsed(QString id) { co_await db_.updateProjectLastUsed(id); }

QCoro::Task<void> ProjectsRepository::deleteProject(QString id) {
    // The Trash holds trashed notes and the other two receive dictations and calls.
    if (SystemSeedDao::isSystemProjectId(id))
        throw DatabaseException(QStringLiteral("The system lists Trash, Quick notes and Calls cannot be deleted."));
    co_await db_.deleteProject(id);
}

}  // namespace quillora
