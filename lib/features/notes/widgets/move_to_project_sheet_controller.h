#pragma once

#include "core/database/pseudo_view_ids.h"
#include "core/utils/life_guard.h"
#include <QAbstractListModel>
#include <QList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/notes/models/project_model.h"

namespace quillora {

class ProjectsRepository;

// One opening of the move sheet: where notes can go (the inbox, then the projects, read
// once per opening) with the notes' current place marked. It only answers the choice:
// `chosen` carries a project id or `inboxId`; closing without a choice answers
// nothing. Rows: projectId, projectName, projectIcon, projectColor (#AARRGGBB),
// noteCount, isCurrent.
class MoveToProjectSheetController : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(int selectedCount READ selectedCountValue CONSTANT)
    Q_PROPERTY(QString currentProjectId READ currentProjectIdText CONSTANT)
    Q_PROPERTY(bool inboxIsCurrent READ inboxIsCurrent CONSTANT)
    Q_PROPERTY(QString inboxId READ inboxId CONSTANT)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, IconRole, ColorRole, CountRole, CurrentRole };

    struct Dependencies {
        ProjectsRepository* projects = nullptr;
        // The names the system lists are shown by, in the user's language.
        QString scratchpadName;
        QString callsName;
    };

    MoveToProjectSheetController(Dependencies dependencies, std::optional<QString> currentProjectId,
                                 std::optional<int> selectedCount, QObject* parent = nullptr);
    ~MoveToProjectSheetController() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isLoading() const { return isLoading_; }
    int selectedCountValue() const { return selectedCount_.value_or(-1); }
    QString currentProjectIdText() const { return currentProjectId_.value_or(QString()); }
    bool inboxIsCurrent() const { return !currentProjectId_.has_value(); }
    static QString inboxId() { return PseudoViewIds::inbox; }
    const QList<ProjectModel>& projects() const { return projects_; }

    Q_INVOKABLE void choose(const QString& target);

signals:
    void loadingChanged();
    void chosen(const QString& target);

private:
    QCoro::Task<void> load();

    Dependencies deps_;
    std::optional<QString> currentProjectId_;
    std::optional<int> selectedCount_;
    QList<ProjectModel> projects_;
    bool isLoading_ = true;
    bool answered_ = false;
    LifeGuard guard_;
};

}  // namespace quillora
