#pragma once

#include <QList>
#include <QStringList>
#include <functional>

#include "core/database/sql_value.h"

namespace quillora {

// Binds long id lists in pieces well below SQLite's limit of bound variables: runs
// `run` once per chunk with its "?, ?, ..." list and the ids to bind; answers the sum.
class IdChunks {
public:
    static constexpr int chunkSize = 500;

    static int forEach(const QStringList& ids,
                       const std::function<int(const QString& placeholders, const QList<SqlValue>& values)>& run);
};

}  // namespace quillora
