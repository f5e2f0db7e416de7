#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace quillora::test {

// One table of the in-memory backend, indexed as the hosted database indexes it: a
// unique index on its key (an upsert finds the stored row without a scan) and, for a
// table whose rows carry a change stamp, an ordered index on that stamp (a page read
// seeks to where its filters let it start instead of filtering and sorting every row).
// Rows keep the order they were first written in.
class LoopbackTable {
public:
    LoopbackTable() = default;
    // `key`: the columns of the unique key; `orderColumn`: the time column of the ordered
    // index, or empty for none.
    LoopbackTable(QStringList key, QString orderColumn);

    const QList<QJsonObject>& rows() const { return rows_; }
    const QStringList& key() const { return key_; }
    // The index of the stored row whose key columns equal those of `row`, or -1 (also when
    // `row` lacks one of them).
    qsizetype find(const QJsonObject& row) const;
    void append(QJsonObject row);
    void replace(qsizetype index, QJsonObject row);
    // Removes the rows `drop` holds for; answers how many.
    qsizetype removeIf(const std::function<bool(const QJsonObject&)>& drop);

    bool ordered() const { return !orderColumn_.isEmpty(); }
    const QString& orderColumn() const { return orderColumn_; }
    // Whether every row has a readable time in the order column, so that the ordered
    // index holds them all.
    bool fullyOrdered() const { return ordered() && unordered_ == 0; }
    // Calls `visit` with the rows whose order column is at or after `fromMsecs`, one run of
    // equal times at a time, in ascending time and, within a run, in the order the rows
    // were written; stops as soon as `visit` answers false.
    void scanFrom(qint64 fromMsecs, const std::function<bool(const QList<qsizetype>&)>& visit) const;

private:
    QString keyText(const QJsonObject& row) const;
    std::optional<qint64> orderValue(const QJsonObject& row) const;
    void indexRow(qsizetype index);
    void unindexRow(qsizetype index);
    void rebuild();

    QStringList key_;
    QString orderColumn_;
    QList<QJsonObject> rows_;
    QHash<QString, qsizetype> byKey_;
    std::multimap<qint64, qsizetype> byOrder_;
    QList<std::optional<qint64>> orderOf_;  // per row, the value it is indexed under
    qsizetype unordered_ = 0;
};

}  // namespace quillora::test
