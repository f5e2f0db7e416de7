#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

namespace quillora {

// A list of rows (maps with a "key" entry) for a view. A new list is applied as the
// removals, inserts and changed rows that turn the old into the new, never as a reset,
// so a view keeps its scroll position and focus across a reload. Delegates read the row
// through the `row` role.
class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { RowRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<QVariantMap>& rows);
    const QList<QVariantMap>& rows() const { return rows_; }
    Q_INVOKABLE QVariantMap at(int row) const { return rows_.value(row); }

signals:
    void countChanged();

private:
    QList<QVariantMap> rows_;
};

}  // namespace quillora
