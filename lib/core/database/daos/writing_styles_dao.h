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
    // Stores the whole list order `orderedIds` in one transaction: built-in styles in
    // the order given among themselves, user styles in the order given after all of them.
    QCoro::Task<bool> setSortOrders(QStringList orderedIds);
    // Setting present once the user has moved a built-in style.
    static QString builtInOrderMovedKey() { return QStringLiteral("writing_styles_built_in_order_moved"); }
    // Answers the new row id.
    QCoro::Task<qint64> insertStyle(WritingStylesCompanion style);
    QCoro::Task<int> updateStyle(QString id, WritingStylesCompanion style);
    // Built-in styles are never deleted.
    QCoro::Task<int> deleteStyle(QString id);

private:
    AppDatabase& db_;
};

}  // namespace quillora
