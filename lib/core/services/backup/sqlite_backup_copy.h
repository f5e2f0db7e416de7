#pragma once

#include <QString>
#include <functional>

struct sqlite3;

namespace quillora {

// A consistent copy of an open database with SQLite's online backup, written beside the
// target and renamed over it at the end: a full disk leaves no half-written file. The
// copy is one self-contained file without a write-ahead log. Runs on the thread that
// owns `source`; throws DatabaseBackupException (failed).
class SqliteBackupCopy {
public:
    // Told the bytes copied so far and the database's size, after each stretch of pages.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    static void copy(sqlite3* source, const QString& target, const Progress& progress = {});
    // The bytes of the database's pages, as a copy will have them.
    static qint64 databaseBytes(sqlite3* source);
};

}  // namespace quillora
