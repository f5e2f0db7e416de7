/*
 * Runs a callback over an id list piece by piece and adds up its answers; an empty list never
 * reaches the callback and gives 0.
 */
#include "core/database/daos/id_chunks.h"

namespace quillora {

int IdChunks::forEach(const QStringList& ids,
                      const std::function<int(const QString& placeholders, const QList<SqlValue>& values)>& run) {
    int total = 0;
    for (qsizetype start = 0; start < ids.size(); start += chunkSize) {
        // With 1200 ids the chunks hold 500, 500 and 200.
        const QStringList chunk = ids.mid(start, chunkSize);
        QStringList marks;
        QList<SqlValue> values;
        for (const auto& id : chunk) {
            marks << QStringLiteral("?");
            values << id;
        }
        total += run(marks.join(QStringLiteral(", ")), values);
    }
    return total;
}

}  // namespace quillora
