/*
 * Serves the filtered tags as a list model and keeps the user's choice as a list of ids beside it.
 * Search text and tag changes on the home list both lead to a rebuild of the shown rows, while the
 * choice survives, even for tags the search hides. Applying records the use of the chosen tags
 * first and only then replaces the home list's filter, so a failed recording leaves that filter
 * alone.
 */
#include "features/home/widgets/tag_filter_sheet_controller.h"

#include <QColor>

#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "features/home/screens/home_controller.h"
#include "core/notes/repositories/tags_repository.h"
#include "l10n/l10n.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

TagFilterSheetController::TagFilterSheetController(Dependencies dependencies, QObject* parent)
    : QAbstractListModel(parent), deps_(std::move(dependencies)) {
    // The choice starts as a copy of the filter in force, so its tags appear ticked when the sheet
    // opens.
    selection_ = deps_.home->state().selectedTagIds;
    refilter();
    // The home list's tags are followed while the sheet is open.
    connect(deps_.home, &HomeController::stateChanged, this, [this, last = deps_.home->state().allTags]() mutable {
        // The home state also changes for other reasons. The lambda keeps the last list it saw and
        // compares id, name and color in order, so that the model is reset only when a row could
        // look different.
        const QList<TagModel>& now = deps_.home->state().allTags;
        bool same = now.size() == last.size();
        for (qsizetype i = 0; same && i < now.size(); ++i)
            same = now[i].id == last[i].id && now[i].name == last[i].name && now[i].color == last[i].color;
        if (same) return;
        last = now;
        refilter();
    });
}

TagFilterSheetController::~TagFilterSheetController() { guard_.end(); }

int TagFilterSheetController::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant TagFilterSheetController::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shown_.size()) return {};
    const TagModel& tag = shown_[index.row()];
    switch (role) {
    case IdRole: return tag.id;
    case NameRole:
    case Qt::DisplayRole: return tag.name;
    case ColorRole: return QColor::fromRgba(tag.colorValue()).name(QColor::HexArgb);
    case SelectedRole: return selection_.contains(tag.id);
    default: return {};
    }
}

QHash<int, QByteArray> TagFilterSheetController::roleNames() const {
    return {{IdRole, "tagId"}, {NameRole, "name"}, {ColorRole, "tagColor"}, {SelectedRole, "selected"}};
}

void TagFilterSheetController::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged();
    refilter();
}

void TagFilterSheetController::refilter() {
    // Both sides are lowered, so "wo" finds "Work"; an empty search keeps every tag.
    const QString needle = searchText_.toLower();
    QList<TagModel> next;
    for (const TagModel& tag : deps_.home->state().allTags)
        if (needle.isEmpty() || tag.name.toLower().contains(needle)) next << tag;
    // Views must not read rows while they are swapped, so the new list is complete before the
    // reset begins.
    beginResetModel();
    shown_ = std::move(next);
    endResetModel();
    emit shownChanged();
}

QStringList TagFilterSheetController::shownIds() const {
    QStringList ids;
    for (const TagModel& tag : shown_) ids << tag.id;
    return ids;
}

int TagFilterSheetController::rowOf(const QString& tagId) const {
    for (qsizetype i = 0; i < shown_.size(); ++i)
        if (shown_[i].id == tagId) return static_cast<int>(i);
    return -1;
}

void TagFilterSheetController::toggle(const QString& tagId) {
    if (selection_.contains(tagId)) selection_.removeAll(tagId);
    else selection_ << tagId;
    // A chosen tag may be hidden by the search; rowOf then gives -1 and no row is repainted, but
    // the count still changes.
    const int row = rowOf(tagId);
    if (row >= 0) emit dataChanged(index(row), index(row), {SelectedRole});
    emit selectionChanged();
}

void TagFilterSheetController::clear() {
    if (selection_.isEmpty()) return;
    selection_.clear();
    // The range ends at the last row: with 5 shown tags it covers rows 0 to 4.
    if (!shown_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(shown_.size()) - 1), {SelectedRole});
    emit selectionChanged();
}

void TagFilterSheetController::apply() { applyFilter(); }

QCoro::Task<bool> TagFilterSheetController::applyFilter() {
    if (isApplying_) co_return false;
    const LifeToken alive = guard_.token();
    // A copy, because the user can still toggle tags during the wait; what is applied is the
    // choice at the moment of the call.
    const QStringList chosen = selection_;
    isApplying_ = true;
    emit applyingChanged();
    // With nothing chosen there is no use to record, and the steps below simply clear the filter.
    if (!chosen.isEmpty()) {
        try {
            co_await deps_.tags->updateTagsFilteredAt(chosen);
        } catch (...) {
            Logger::print(QStringLiteral("[HOME] Recording the tags' use failed: ") + exceptionText(std::current_exception()));
            const QString failure = shownErrorText(deps_.texts(), std::current_exception());
            if (!alive) co_return false;
            isApplying_ = false;
            emit applyingChanged();
            // The filter stays as it was and the sheet stays open with the choice.
            if (deps_.snackbars) deps_.snackbars->show({deps_.texts().error(failure), QStringLiteral("error"), 2000, {}, {}, {}});
            co_return false;
        }
        if (!alive) co_return false;
    }
    // The old filter goes first, so the toggles start from nothing and do not meet ids it already
    // held.
    deps_.home->clearTagFilters();
    for (const QString& id : chosen) deps_.home->toggleTagFilter(id);
    isApplying_ = false;
    emit applyingChanged();
    // A sheet closed during the wait still gets its filter applied; only the close request is left
    // out.
    if (sheetShown_) emit closeRequested();
    co_return true;
}

}  // namespace quillora
