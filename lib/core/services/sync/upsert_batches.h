#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>

namespace quillora {

// Rows of one upsert cut into request bodies of at most `maxRows` rows and `maxBytes`
// bytes each, in order, so that no request grows with the table and a failed one costs
// only its own rows. A single row larger than `maxBytes` travels alone.
class UpsertBatches {
public:
    static constexpr int defaultMaxRows = 500;
    static constexpr qsizetype defaultMaxBytes = 1024 * 1024;

    struct Batch {
        QByteArray body;  // a JSON array
        int first = 0;    // index of its first row in the rows given
        int count = 0;
    };

    static QList<Batch> split(const QJsonArray& rows, int maxRows = defaultMaxRows, qsizetype maxBytes = defaultMaxBytes);
    // The same for rows already written as compact JSON objects.
    static QList<Batch> split(const QList<QByteArray>& rows, int maxRows = defaultMaxRows,
                              qsizetype maxBytes = defaultMaxBytes);
};

}  // namespace quillora
