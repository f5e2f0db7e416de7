/*
 * Keeps rows in a list and finds them through two indexes that store list positions: byKey_ by key
 * text and byOrder_ by time. append() and replace() update the indexes for one row, while
 * removeIf() rebuilds them, since removal shifts the positions behind it. orderOf_ must have one
 * slot per row.
 */
#include "servers/loopback_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "core/services/sync/utc_time_text.h"

namespace quillora::test {

LoopbackTable::LoopbackTable(QStringList key, QString orderColumn)
    : key_(std::move(key)), orderColumn_(std::move(orderColumn)) {}

// An empty text means the row has no usable key and stays out of byKey_. A JSON null counts as a
// value.
QString LoopbackTable::keyText(const QJsonObject& row) const {
    QString text;
    for (const QString& column : key_) {
        const auto found = row.constFind(column);
        if (found == row.constEnd()) return {};
        const QJsonValue value = *found;
        // Typed, so that the text "1" and the number 1 stay different keys.
        text += value.isString() ? QLatin1Char('s') + value.toString()
                                 : QLatin1Char('j') + QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
        // Ends each column: without it the values "a", "sb" and "as", "b" would both give "sassb".
        text += QChar(0x1f);
    }
    return text;
}

std::optional<qint64> LoopbackTable::orderValue(const QJsonObject& row) const {
    const auto time = quillora::UtcTimeText::parse(row.value(orderColumn_));
    if (!time) return std::nullopt;
    return time->toMSecsSinceEpoch();
}

qsizetype LoopbackTable::find(const QJsonObject& row) const {
    const QString text = keyText(row);
    return text.isEmpty() ? -1 : byKey_.value(text, -1);
}

void LoopbackTable::indexRow(qsizetype index) {
    const QString text = keyText(rows_[index]);
    if (!text.isEmpty()) byKey_.insert(text, index);
    if (!ordered()) return;
    const std::optional<qint64> value = orderValue(rows_[index]);
    orderOf_[index] = value;
    if (value)
        byOrder_.emplace(*value, index);
    else
        ++unordered_;
}

void LoopbackTable::unindexRow(qsizetype index) {
    // Must run while rows_ still holds the old row, because the key is worked out from it. The
    // entry is left alone if another row with the same key has taken it over.
    const QString text = keyText(rows_[index]);
    if (!text.isEmpty() && byKey_.value(text, -1) == index) byKey_.remove(text);
    if (!ordered()) return;
    const std::optional<qint64> value = orderOf_[index];
    if (!value) {
        --unordered_;
        return;
    }
    const auto [from, to] = byOrder_.equal_range(*value);
    for (auto it = from; it != to; ++it)
        if (it->second == index) {
            byOrder_.erase(it);
            break;
        }
}

void LoopbackTable::append(QJsonObject row) {
    rows_.append(std::move(row));
    // indexRow() writes to this slot, so it has to exist first.
    orderOf_.append(std::nullopt);
    indexRow(rows_.size() - 1);
}

void LoopbackTable::replace(qsizetype index, QJsonObject row) {
    unindexRow(index);
    rows_[index] = std::move(row);
    indexRow(index);
}

qsizetype LoopbackTable::removeIf(const std::function<bool(const QJsonObject&)>& drop) {
    const qsizetype removed = rows_.removeIf(drop);
    if (removed > 0) rebuild();
    return removed;
}

void LoopbackTable::rebuild() {
    byKey_.clear();
    byOrder_.clear();
    orderOf_ = QList<std::optional<qint64>>(rows_.size());
    unordered_ = 0;
    for (qsizetype i = 0; i < rows_.size(); ++i) indexRow(i);
}

void LoopbackTable::scanFrom(qint64 fromMsecs, const std::function<bool(const QList<qsizetype>&)>& visit) const {
    QList<qsizetype> run;
    for (auto it = byOrder_.lower_bound(fromMsecs); it != byOrder_.end();) {
        run.clear();
        const qint64 value = it->first;
        for (; it != byOrder_.end() && it->first == value; ++it) run.append(it->second);
        // A replaced row re-enters behind its equals: with rows 0 and 1 at one time, replacing row
        // 0 gives 1, 0. Sorting restores the written order.
        std::sort(run.begin(), run.end());
        if (!visit(run)) return;
    }
}

}  // namespace quillora::test
