#pragma once

#include <QSet>
#include <QString>

#include "core/database/sql_connection.h"

namespace quillora {

// Creates the schema in a new file and upgrades older files step by step. No
// transaction encloses a procedure: each step is safe to run again after a failure.
class SchemaMigrator {
public:
    explicit SchemaMigrator(const SqlConnection& connection) : db_(connection) {}

    void create();
    void upgrade(int fromVersion, int toVersion);

    void ensureIndexesExist();
    void ensureIndexesMadeAtOpen();
    void ensureFtsExists();
    QSet<QString> existingColumns(const QString& table);

private:
    void runStep(int step, QSet<QString>& notesColumns);
    // Adds the column with its current definition when the table lacks it; `known`
    // holds the table's current names when the caller read them already.
    void addColumn(const QString& table, const QString& column, QSet<QString>* known = nullptr);
    void createTable(const QString& table);
    void createIndexIfAbsent(const QString& index);
    void addTagsUpdatedAt();
    void rebuildTable(const QString& table);
    void rebuildFts();

    const SqlConnection& db_;
};

}  // namespace quillora
