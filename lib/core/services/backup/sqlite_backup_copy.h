#pragma once

#include <QString>

struct sqlite3;

namespace quillora {

// A consistent copy of an open database with SQLite's online backup, written beside the
// target and renamed over it at the end: a full disk leaves no half-written file. The
// copy is one self-contained file without a write-ahead log. Runs on the thread that
// owns `source`; throws DatabaseBackupException (failed).
class SqliteBackupCopy {
public:
    static void copy(sqlite3* source, const QString& target);
};

}  // namespace quillora
