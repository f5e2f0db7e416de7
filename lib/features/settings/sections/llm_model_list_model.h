#pragma once

#include <QAbstractListModel>
#include <QList>

#include "core/services/llm/llm_model.h"

namespace quillora {

// The models a model editor offers: the id as the title, the display name (and the
// description) below it, the model being edited marked.
class LlmModelListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { ModelIdRole = Qt::UserRole + 1, SubtitleRole, CurrentRole };

    explicit LlmModelListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setModels(const QList<LLMModel>& models, const QString& currentId);
    const QList<LLMModel>& models() const { return models_; }
    int count() const { return static_cast<int>(models_.size()); }
    bool containsId(const QString& id) const;

    // "GPT-OSS 120B • Best quality"; the name alone without a description.
    static QString subtitle(const LLMModel& model);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<LLMModel> models_;
    QString currentId_;
};

}  // namespace quillora
