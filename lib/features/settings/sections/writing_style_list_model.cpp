#include "features/settings/sections/writing_style_list_model.h"

#include <algorithm>

namespace quillora {

void WritingStyleListModel::setStyles(const QList<WritingStyle>& styles) {
    QList<WritingStyle> ordered = styles;
    std::stable_partition(ordered.begin(), ordered.end(), [](const WritingStyle& s) { return s.isBuiltIn; });
    // A reload after the editor is a new list; rows that only moved are rare and few.
    beginResetModel();
    styles_ = std::move(ordered);
    endResetModel();
    emit countChanged();
}

bool WritingStyleListModel::hasCustom() const {
    return std::any_of(styles_.begin(), styles_.end(), [](const WritingStyle& s) { return !s.isBuiltIn; });
}

std::optional<WritingStyle> WritingStyleListModel::style(const QString& id) const {
    for (const WritingStyle& s : styles_)
        if (s.id == id) return s;
    return std::nullopt;
}

int WritingStyleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(styles_.size());
}

QVariant WritingStyleListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const WritingStyle& s = styles_.at(index.row());
    switch (role) {
    case IdRole: return s.id;
    case Qt::DisplayRole:
    case NameRole: return s.name;
    case IconRole: return s.icon;
    case PromptRole: return s.stylePrompt;
    case LanguageRole: return s.outputLanguage.value_or(QString()).toUpper();
    case BuiltInRole: return s.isBuiltIn;
    case GroupRole: return s.isBuiltIn ? QStringLiteral("builtIn") : QStringLiteral("custom");
    case FirstOfGroupRole: return index.row() == 0 || styles_.at(index.row() - 1).isBuiltIn != s.isBuiltIn;
    default: return {};
    }
}

QHash<int, QByteArray> WritingStyleListModel::roleNames() const {
    return {{IdRole, "styleId"},     {NameRole, "name"},       {IconRole, "icon"},  {PromptRole, "prompt"},
            {LanguageRole, "language"}, {BuiltInRole, "builtIn"}, {GroupRole, "group"},
            {FirstOfGroupRole, "firstOfGroup"}};
}

}  // namespace quillora
