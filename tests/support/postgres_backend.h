#pragma once

#include <QString>

namespace quillora::test {

// The private PostgreSQL of one test program, started on first use and stopped when
// the program ends: each call gives a database of its own holding the hosted backend's
// shim (roles, accounts, auth.uid()) and the repository's backend schema.
class PostgresBackend {
public:
    // A libpq connection string, or "" with `error` saying why no database could be had.
    static QString freshDatabase(QString* error);
    // The text of backend/schema.sql, as the databases get it.
    static QString schema();
    // Stops the server, if one was started (the test main calls it last).
    static void stop();
};

}  // namespace quillora::test
