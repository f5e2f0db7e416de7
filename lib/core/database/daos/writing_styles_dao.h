#pragma once

#include <QStringList>

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "core/database/tables/writing_styles_table.h"

namespace quillora {

class AppDatabase;

// The writing_styles table: built-in and user styles in picker order.
class WritingStylesDao {
public:
    explicit WritingStylesDao(AppDatabase& db) : db_(db) {}

    QCoro::Task<QList<WritingStyle>> getAllStyles();
    // Gives the styles of `orderedIds` the sort orders 0, 1, 2, ... in one transaction.
    QCoro::Task<bool> setSortOrders(QStringList orderedIds);
    // Answers the new row id.
    QCoro::Task<qint64> insertStyle(WritingStylesCompanion style);
    QCoro::Task<int> updateStyle(QString id, WritingStylesCompanion style);
    // Built-in styles are never deleted.
    QCoro::Task<int> deleteStyle(QString id);

private:
    AppDatabase& db_;
};

}  // namespace quillora
