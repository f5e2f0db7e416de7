/*
 * Holds one list of models for a view, replaced as a whole and never edited row by row, and marks
 * the row whose id equals the current id.
 */
#include "features/settings/sections/llm_model_list_model.h"

namespace quillora {

void LlmModelListModel::setModels(const QList<LLMModel>& models, const QString& currentId) {
    // A new answer is a new list: nothing of the old one stays to scroll or select.
    beginResetModel();
    // List and mark change together inside the reset, so no view reads new rows against the old
    // id.
    models_ = models;
    currentId_ = currentId;
    endResetModel();
    emit countChanged();
}

bool LlmModelListModel::containsId(const QString& id) const {
    for (const LLMModel& m : models_)
        if (m.id == id) return true;
    return false;
}

QString LlmModelListModel::subtitle(const LLMModel& model) {
    // A missing and an empty description count alike, which avoids a bullet with nothing after it.
    if (model.description && !model.description->isEmpty())
        return model.name + QStringLiteral(" • ") + *model.description;
    return model.name;
}

int LlmModelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(models_.size());
}

QVariant LlmModelListModel::data(const QModelIndex& index, int role) const {
    // Rejects an index outside the list before at(), which requires a valid position.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const LLMModel& m = models_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ModelIdRole: return m.id;
    case SubtitleRole: return subtitle(m);
    case CurrentRole: return m.id == currentId_;
    default: return {};
    }
}

QHash<int, QByteArray> LlmModelListModel::roleNames() const {
    return {{ModelIdRole, "modelId"}, {SubtitleRole, "subtitle"}, {CurrentRole, "current"}};
}

}  // namespace quillora
