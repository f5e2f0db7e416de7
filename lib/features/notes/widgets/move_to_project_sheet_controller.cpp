/*
 * Serves the projects as a list model that fills itself once. The constructor starts the load,
 * which collects the projects into a local list and installs them in one insertion, then clears
 * the loading flag. The view reads rows through the roles and hands its answer to `choose`, which
 * passes on the first one. The load can outlast the object, so a life token decides whether it may
 * still touch members.
 */
#include "features/notes/widgets/move_to_project_sheet_controller.h"

#include <QColor>

#include "core/database/system_project_ids.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/notes/repositories/projects_repository.h"

namespace quillora {

MoveToProjectSheetController::MoveToProjectSheetController(Dependencies dependencies,
                                                           std::optional<QString> currentProjectId,
                                                           std::optional<int> selectedCount, QObject* parent)
    : QAbstractListModel(parent),
      deps_(std::move(dependencies)),
      currentProjectId_(std::move(currentProjectId)),
      selectedCount_(selectedCount) {
    // An empty id counts as no project, so that `inboxIsCurrent` is true for both.
    if (currentProjectId_ && currentProjectId_->isEmpty()) currentProjectId_.reset();
    load();
}

MoveToProjectSheetController::~MoveToProjectSheetController() { guard_.end(); }

QCoro::Task<void> MoveToProjectSheetController::load() {
    const LifeToken alive = guard_.token();
    // Filled locally, because the object may be gone once the await below returns; members are
    // touched only after the check of `alive`.
    QList<ProjectModel> loaded;
    try {
        const QList<ProjectModel> all = co_await deps_.projects->getAllProjects();
        for (const ProjectModel& project : all) {
            // Deleting is the way into the Trash: a note moved there by project would be
            // listed nowhere and never emptied.
            if (project.isTrash() || project.isArchived) continue;
            loaded << project;
        }
    } catch (...) {
        // A failed read ends here and leaves `loaded` empty: the model shows no rows, but loading
        // still ends.
        Logger::print(QStringLiteral("[HOME] Loading the projects for the move sheet failed: ") +
                      exceptionText(std::current_exception()));
    }
    if (!alive) co_return;
    // The last row is inclusive: three projects insert rows 0 to 2, while an empty list would
    // announce the invalid range 0 to -1.
    if (!loaded.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(loaded.size()) - 1);
        projects_ = std::move(loaded);
        endInsertRows();
    }
    isLoading_ = false;
    emit loadingChanged();
}

int MoveToProjectSheetController::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children of their own.
    return parent.isValid() ? 0 : static_cast<int>(projects_.size());
}

QVariant MoveToProjectSheetController::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= projects_.size()) return {};
    const ProjectModel& project = projects_[index.row()];
    switch (role) {
    case IdRole: return project.id;
    case NameRole:
    case Qt::DisplayRole:
        // The two system lists take the name supplied by the caller; if that is empty, the stored
        // name is shown.
        if (project.id == SystemProjectIds::scratchpad && !deps_.scratchpadName.isEmpty()) return deps_.scratchpadName;
        if (project.id == SystemProjectIds::calls && !deps_.callsName.isEmpty()) return deps_.callsName;
        return project.name;
    case IconRole: return project.icon;
    case ColorRole: return QColor::fromRgba(project.colorValue()).name(QColor::HexArgb);
    case CountRole: return project.notesCount;
    // An unset current id equals no project id, so no row is marked when the notes are in the
    // inbox.
    case CurrentRole: return currentProjectId_ == project.id;
    default: return {};
    }
}

QHash<int, QByteArray> MoveToProjectSheetController::roleNames() const {
    return {{IdRole, "projectId"},       {NameRole, "projectName"}, {IconRole, "projectIcon"},
            {ColorRole, "projectColor"}, {CountRole, "noteCount"},  {CurrentRole, "isCurrent"}};
}

void MoveToProjectSheetController::choose(const QString& target) {
    // Only the first non-empty target is answered; a second tap while the sheet closes does not
    // emit `chosen` again.
    if (answered_ || target.isEmpty()) return;
    answered_ = true;
    emit chosen(target);
}

}  // namespace quillora
