#pragma once

#include "core/utils/life_guard.h"
#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/notes/models/tag_model.h"

namespace quillora {

class HomeController;
class SnackbarQueue;
class TagsRepository;
class L10n;

// One opening of the tag filter: the tags shown (all, or those whose name holds the
// search text), a choice kept apart from the home list's filter, and the step that
// makes the choice the filter. Rows: id, name, color (#AARRGGBB), selected.
class TagFilterSheetController : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool showsNoMatch READ showsNoMatch NOTIFY shownChanged)
    Q_PROPERTY(bool showsNoTags READ showsNoTags NOTIFY shownChanged)
    Q_PROPERTY(bool isApplying READ isApplying NOTIFY applyingChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, ColorRole, SelectedRole };

    struct Dependencies {
        HomeController* home = nullptr;
        TagsRepository* tags = nullptr;
        SnackbarQueue* snackbars = nullptr;
        std::function<const L10n&()> texts;
    };

    explicit TagFilterSheetController(Dependencies dependencies, QObject* parent = nullptr);
    ~TagFilterSheetController() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    int selectedCount() const { return static_cast<int>(selection_.size()); }
    const QStringList& selection() const { return selection_; }
    bool showsNoMatch() const { return shown_.isEmpty() && !searchText_.isEmpty(); }
    bool showsNoTags() const { return shown_.isEmpty() && searchText_.isEmpty(); }
    bool isApplying() const { return isApplying_; }
    QStringList shownIds() const;

    Q_INVOKABLE void toggle(const QString& tagId);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void apply();
    // True when the filter was replaced; false when recording the tags' use failed.
    QCoro::Task<bool> applyFilter();
    Q_INVOKABLE void sheetClosed() { sheetShown_ = false; }

signals:
    void searchTextChanged();
    void selectionChanged();
    void shownChanged();
    void applyingChanged();
    void closeRequested();

private:
    void refilter();
    int rowOf(const QString& tagId) const;

    Dependencies deps_;
    QString searchText_;
    QStringList selection_;
    QList<TagModel> shown_;
    bool isApplying_ = false;
    bool sheetShown_ = true;
    LifeGuard guard_;
};

}  // namespace quillora
