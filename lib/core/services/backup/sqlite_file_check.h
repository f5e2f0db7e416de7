#pragma once

#include <QByteArray>
#include <QString>

namespace quillora {

// Whether a file can stand in for the application's database.
class SqliteFileCheck {
public:
    // At least 16 bytes, the first being "SQLite format 3" and a zero byte.
    static bool hasSqliteHeader(const QByteArray& bytes);
    static bool fileHasSqliteHeader(const QString& path);

    // Opens `path` (a private copy: it may be changed) and checks it whole: SQLite's
    // integrity check, a schema version this release can open, and the store's own
    // tables. Leaves it as one self-contained file without a write-ahead log. Throws
    // DatabaseBackupException (invalidFile) naming what is wrong.
    static void verifyRestorable(const QString& path);
};

}  // namespace quillora
