/*
 * Packs serialized rows into JSON array bodies, starting a new body when the next row would break
 * the row or byte limit. The JSON overload only writes its rows as compact text and hands them on;
 * empty input yields no batches.
 */
#include "core/services/sync/upsert_batches.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillora {

QList<UpsertBatches::Batch> UpsertBatches::split(const QJsonArray& rows, int maxRows, qsizetype maxBytes) {
    QList<QByteArray> texts;
    texts.reserve(rows.size());
    for (const QJsonValue& row : rows) texts.append(QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact));
    return split(texts, maxRows, maxBytes);
}

QList<UpsertBatches::Batch> UpsertBatches::split(const QList<QByteArray>& rows, int maxRows, qsizetype maxBytes) {
    QList<Batch> batches;
    Batch current;
    const auto close = [&] {
        if (current.count == 0) return;
        current.body += ']';
        batches.append(current);
        current = Batch{};
    };
    for (int i = 0; i < rows.size(); ++i) {
        const QByteArray& row = rows.at(i);
        // "[" + rows joined by "," + "]"
        const qsizetype grown = current.body.size() + 1 + row.size() + 1;
        // For two 4-byte rows, the second gives 5 + 1 + 4 + 1 = 11, so a limit of 10 splits them.
        if (current.count > 0 && (current.count >= maxRows || grown > maxBytes)) close();
        current.body += current.count == 0 ? '[' : ',';
        current.body += row;
        if (current.count == 0) current.first = i;
        ++current.count;
    }
    close();
    return batches;
}

}  // namespace quillora
