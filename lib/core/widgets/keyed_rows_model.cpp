#include "core/widgets/keyed_rows_model.h"

#include <QSet>

namespace quillora {

namespace {
QString keyOf(const QVariantMap& row) { return row.value(QStringLiteral("key")).toString(); }
}  // namespace

int KeyedRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant KeyedRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || role != RowRole) return {};
    return rows_.at(index.row());
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const { return {{RowRole, "row"}}; }

void KeyedRowsModel::setRows(const QList<QVariantMap>& rows) {
    const int before = int(rows_.size());
    QSet<QString> wanted;
    for (const QVariantMap& row : rows) wanted.insert(keyOf(row));
    // Rows that go, from the bottom so the indexes above stay valid.
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
        if (wanted.contains(keyOf(rows_.at(i)))) continue;
        beginRemoveRows({}, i, i);
        rows_.removeAt(i);
        endRemoveRows();
    }
    // Then walk the new order: a row in place is updated, one found further down moves
    // up, a new one is inserted.
    for (int i = 0; i < rows.size(); ++i) {
        const QString key = keyOf(rows.at(i));
        int at = -1;
        for (int j = i; j < rows_.size(); ++j)
            if (keyOf(rows_.at(j)) == key) {
                at = j;
                break;
            }
        if (at < 0) {
            beginInsertRows({}, i, i);
            rows_.insert(i, rows.at(i));
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            rows_.move(at, i);
            endMoveRows();
        }
        if (rows_.at(i) != rows.at(i)) {
            rows_[i] = rows.at(i);
            emit dataChanged(index(i), index(i), {RowRole});
        }
    }
    if (before != rows_.size()) emit countChanged();
}

}  // namespace quillora
