#pragma once

#include <QAbstractListModel>
#include <QList>
#include <functional>

#include "features/translator/screens/translator_turn.h"

namespace quillora {

class L10n;

// One side's transcript panel: every turn of both sides, each in the words this side
// reads (what it said itself, the translation of what the other said).
class TranslatorTranscriptModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, ActiveRole, OwnSideRole };

    TranslatorTranscriptModel(TranslatorSide side, const QList<TranslatorTurn>& turns,
                              std::function<const L10n&()> texts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(turns_.size()); }
    TranslatorSide side() const { return side_; }

    // The text of `turn` in this panel.
    static QString textFor(const TranslatorTurn& turn, TranslatorSide panel, const L10n& t);
    // A bubble can be copied and played unless it is blank or awaits its translation.
    static bool isActive(const TranslatorTurn& turn, TranslatorSide panel, const L10n& t);

    // The owner tells of changes to the shared list.
    void beginAppend(int row) { beginInsertRows({}, row, row); }
    void endAppend() { endInsertRows(); emit countChanged(); }
    void beginDropFront(int n) { beginRemoveRows({}, 0, n - 1); }
    void endDropFront() { endRemoveRows(); emit countChanged(); }
    void changedRow(int row) { emit dataChanged(index(row), index(row)); }
    void beginReplaceAll() { beginResetModel(); }
    void endReplaceAll() { endResetModel(); emit countChanged(); }
    // The interface language changed: every text may read differently.
    void retranslate() {
        if (!turns_.isEmpty()) emit dataChanged(index(0), index(int(turns_.size()) - 1));
    }

signals:
    void countChanged();

private:
    TranslatorSide side_;
    const QList<TranslatorTurn>& turns_;
    std::function<const L10n&()> texts_;
};

}  // namespace quillora
