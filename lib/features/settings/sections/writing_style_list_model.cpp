/*
 * Holds the writing styles as rows for a QML list, built-in styles before custom ones. setStyles
 * establishes that split and moveWithinGroup refuses any move that would break it, so the group
 * and move roles in data() need to look only at the neighbouring rows. A move changes just the
 * list held here; ids() then gives the new order.
 */
#include "features/settings/sections/writing_style_list_model.h"

#include <algorithm>

#include "core/notes/models/writing_style_texts.h"

namespace quillora {

void WritingStyleListModel::setStyles(const QList<WritingStyle>& styles) {
    QList<WritingStyle> ordered = styles;
    // Stable, so the given order survives within each group: custom A, built-in B, custom C
    // becomes B, A, C.
    std::stable_partition(ordered.begin(), ordered.end(), [](const WritingStyle& s) { return s.isBuiltIn; });
    // A reload after the editor is a new list; rows that only moved are rare and few.
    beginResetModel();
    styles_ = std::move(ordered);
    endResetModel();
    // Also the notify signal of `hasCustom`, which can change while the count stays the same.
    emit countChanged();
}

bool WritingStyleListModel::hasCustom() const {
    return std::any_of(styles_.begin(), styles_.end(), [](const WritingStyle& s) { return !s.isBuiltIn; });
}

// Returns a copy, which stays valid when the list is reset or reordered.
std::optional<WritingStyle> WritingStyleListModel::style(const QString& id) const {
    for (const WritingStyle& s : styles_)
        if (s.id == id) return s;
    return std::nullopt;
}

// Swaps a style with its direct neighbour. Moving row 2 down gives `to` 3, while Qt is told 4;
// moving it up gives 1 for both.
bool WritingStyleListModel::moveWithinGroup(const QString& id, int delta) {
    const auto it = std::find_if(styles_.begin(), styles_.end(), [&id](const WritingStyle& s) { return s.id == id; });
    if (it == styles_.end() || (delta != -1 && delta != 1)) return false;
    const int from = static_cast<int>(it - styles_.begin());
    const int to = from + delta;
    // Refuses the list's ends and a neighbour of the other group, before any move is announced to
    // the views.
    if (to < 0 || to >= styles_.size() || styles_.at(to).isBuiltIn != it->isBuiltIn) return false;
    // Qt counts the destination before the move: one further when moving down.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), delta > 0 ? to + 1 : to);
    styles_.move(from, to);
    endMoveRows();
    // The neighbours' first-of-group and move flags may have changed.
    const int low = std::max(0, std::min(from, to) - 1);
    // With five styles, moving row 2 to 3 refreshes rows 1 to 4; both ends are clamped to the
    // list.
    const int high = std::min(static_cast<int>(styles_.size()) - 1, std::max(from, to) + 1);
    emit dataChanged(index(low), index(high), {FirstOfGroupRole, CanMoveUpRole, CanMoveDownRole});
    return true;
}

QStringList WritingStyleListModel::ids() const {
    QStringList list;
    for (const WritingStyle& s : styles_) list << s.id;
    return list;
}

int WritingStyleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(styles_.size());
}

QVariant WritingStyleListModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid and out-of-range indexes, so the `at()` calls below stay within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const WritingStyle& s = styles_.at(index.row());
    switch (role) {
    case IdRole: return s.id;
    case Qt::DisplayRole:
    case NameRole: return s.name;
    case IconRole: return s.icon;
    case PromptRole: return s.stylePrompt;
    // A code such as "en" is shown as "EN"; a style without an output language gives an empty
    // text.
    case LanguageRole: return s.outputLanguage.value_or(QString()).toUpper();
    case BuiltInRole: return s.isBuiltIn;
    case GroupRole: return s.isBuiltIn ? QStringLiteral("builtIn") : QStringLiteral("custom");
    case FirstOfGroupRole: return index.row() == 0 || styles_.at(index.row() - 1).isBuiltIn != s.isBuiltIn;
    case CanMoveUpRole: return index.row() > 0 && styles_.at(index.row() - 1).isBuiltIn == s.isBuiltIn;
    case CanMoveDownRole:
        return index.row() + 1 < styles_.size() && styles_.at(index.row() + 1).isBuiltIn == s.isBuiltIn;
    case NameKeyRole: return WritingStyleTexts::nameKey(s);
    case DescriptionKeyRole: return WritingStyleTexts::descriptionKey(s);
    default: return {};
    }
}

// QML delegates find the roles by these names, so renaming one here must be matched there.
QHash<int, QByteArray> WritingStyleListModel::roleNames() const {
    return {{IdRole, "styleId"},     {NameRole, "name"},       {IconRole, "icon"},  {PromptRole, "prompt"},
            {LanguageRole, "language"}, {BuiltInRole, "builtIn"}, {GroupRole, "group"},
            {FirstOfGroupRole, "firstOfGroup"}, {CanMoveUpRole, "canMoveUp"}, {CanMoveDownRole, "canMoveDown"},
            {NameKeyRole, "nameKey"}, {DescriptionKeyRole, "descriptionKey"}};
}

}  // namespace quillora
