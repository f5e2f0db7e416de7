// A new list of rows reaches a view as removals, inserts, moves and changed rows, never
// as a reset, and the model stays consistent under the item-model tester.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/widgets/keyed_rows_model.h"

namespace quillora::test {
namespace {

// The key says which row it is and the label what it holds. "b*" gives key b with label b', so a
// view must see the same row with new content, not a removal and an insert.
QList<QVariantMap> rowsOf(const QString& layout) {
    // "a b* c": keys in order; a star marks a row whose content differs.
    QList<QVariantMap> rows;
    // Without SkipEmptyParts the empty layout would split into one empty part and give a row with
    // an empty key instead of no rows.
    for (const QString& part : layout.split(' ', Qt::SkipEmptyParts)) {
        const bool changed = part.endsWith('*');
        const QString key = changed ? part.chopped(1) : part;
        rows << QVariantMap{{"key", key}, {"label", key + (changed ? "'" : "")}};
    }
    return rows;
}

// Comparing the joined labels checks the order and the content of the rows at once.
QString labelsOf(const QList<QVariantMap>& rows) {
    QStringList labels;
    for (const QVariantMap& row : rows) labels << row["label"].toString();
    return labels.join(' ');
}

TEST(KeyedRowsModelTest, ANewListArrivesAsTheStepsBetweenTheTwoNeverAsAReset) {
    // The counts fix the steps, not just the result. Each row has a signal of its own: "a b c" to
    // "d e" is three removals and two inserts. Moves bring the next wanted row forward: in the
    // last case t2, g2 and t3 each pass t1, which makes three, though moving t1 to the end would
    // be one.
    struct Case {
        const char* from;
        const char* to;
        int removed, inserted, moved, changed;
    } cases[] = {
        {"", "a b c", 0, 3, 0, 0},
        {"a b c", "a b c", 0, 0, 0, 0},
        {"a b c", "a b* c", 0, 0, 0, 1},
        {"a b c", "a c", 1, 0, 0, 0},
        {"a b c", "a x b c", 0, 1, 0, 0},
        {"a b c", "c a b", 0, 0, 1, 0},
        {"a b c", "d e", 3, 2, 0, 0},
        {"g1 t1 t2 g2 t3", "g1 t2 g2 t3 t1*", 0, 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        KeyedRowsModel model;
        // Attached while the model is still empty, so that it follows the first list too. Fatal
        // stops the test program at the first signal that does not fit the model's content.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(rowsOf(c.from));
        // The spies start after the first list is in, so they count the steps from one list to the
        // other and nothing of the filling.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setRows(rowsOf(c.to));
        EXPECT_EQ(labelsOf(model.rows()).toStdString(), labelsOf(rowsOf(c.to)).toStdString());
        EXPECT_EQ(reset.count(), 0);
        EXPECT_EQ(removed.count(), c.removed);
        EXPECT_EQ(inserted.count(), c.inserted);
        EXPECT_EQ(moved.count(), c.moved);
        EXPECT_EQ(changed.count(), c.changed);
        EXPECT_EQ(model.rowCount(), rowsOf(c.to).size());
    }
}

}  // namespace
}  // namespace quillora::test
