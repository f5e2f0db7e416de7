#pragma once

#include <QString>

#include "core/database/sql_connection.h"
#include "core/database/system_project_ids.h"

namespace quillora {

// The fixed rows of the store: the Trash, Scratchpad and Calls projects and the
// built-in writing styles. Each operation is idempotent and runs statement by statement.
class SystemSeedDao {
public:
    static void initSystemProjects(const SqlConnection& db);
    static void ensureTrashProjectExists(const SqlConnection& db);
    static void ensureScratchpadProjectExists(const SqlConnection& db);
    static void ensureCallsProjectExists(const SqlConnection& db);
    static void initBuiltInWritingStyles(const SqlConnection& db);

    static bool isSystemProjectId(const QString& id);
};

}  // namespace quillora
