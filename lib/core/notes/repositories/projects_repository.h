/*
 * Offers projects as tasks to be awaited: reads pair a row with its note count, and writes pass on
 * to the database, with deletion checked first.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/database/app_database.h"
#include "core/notes/models/project_model.h"

namespace quillora {

// Projects with their note counts. The system projects (Trash, Scratchpad, Calls)
// cannot be deleted through here.
class ProjectsRepository {
public:
    explicit ProjectsRepository(AppDatabase& db) : db_(db) {}

    QCoro::Task<ProjectModel> createProject(QString name, QString color, QString icon,
                                            std::optional<QString> description = std::nullopt,
                                            std::optional<QString> id = std::nullopt);
    QCoro::Task<QList<ProjectModel>> getAllProjects();
    // None when no row has this id; the count is a second query made after the row was found.
    QCoro::Task<std::optional<ProjectModel>> getProjectById(QString id);
    QCoro::Task<std::optional<ProjectModel>> getTrashProject();
    QCoro::Task<std::optional<ProjectModel>> getScratchpadProject();
    QCoro::Task<std::optional<ProjectModel>> getCallsProject();
    QCoro::Task<int> getNotesCountForProject(std::optional<QString> id);
    QCoro::Task<int> getArchiveCount();
    QCoro::Task<int> getInboxCount();
    QCoro::Task<void> updateProject(QString id, ProjectUpdate update);
    QCoro::Task<void> updateLastUsed(QString id);
    // Throws DatabaseException for a system project.
    QCoro::Task<void> deleteProject(QString id);

private:
    // The shared last step of look-ups by id: adds the count to a row.
    QCoro::Task<std::optional<ProjectModel>> withActiveCount(std::optional<Project> row);

    // Not owned: the database must outlive this object and its unfinished tasks, which use it
    // again after a suspension.
    AppDatabase& db_;
};

}  // namespace quillora
