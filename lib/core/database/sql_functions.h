#pragma once

struct sqlite3;

namespace quillora {

// SQL functions of our own, registered on every connection.
// quillora_fold(text): Unicode case folding, since SQLite's lower() folds ASCII only.
class SqlFunctions {
public:
    static void registerAll(sqlite3* db);
};

}  // namespace quillora
