/*
 * Hands out newly created databases on one server shared by the whole program. freshDatabase
 * starts the server when none runs, creates a numbered database over a first connection, then
 * loads the shim and the schema over a second one.
 */
#include "support/postgres_backend.h"

#include <QFile>
#include <memory>

#include "support/pg_connection.h"
#include "support/private_postgres.h"

namespace quillora::test {

namespace {

// Null until a start succeeds and again after stop, so the pointer itself tells whether there is a
// server.
std::unique_ptr<PrivatePostgres>& server() {
    static std::unique_ptr<PrivatePostgres> instance;
    return instance;
}

QString readSource(const QString& relative) {
    QFile file(QStringLiteral(QUILLORA_SOURCE_DIR "/") + relative);
    // An unreadable file gives empty text. execScript throws on that, since an empty query has
    // neither of the statuses it accepts, and freshDatabase then returns an empty string.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString PostgresBackend::freshDatabase(QString* error) {
    // Remembers a failed start, so that later calls give the same error at once instead of
    // repeating the slow setup.
    static QString startError;
    if (!server() && startError.isEmpty()) {
        auto started = std::make_unique<PrivatePostgres>();
        if (started->start())
            server() = std::move(started);
        else
            startError = started->error();
    }
    if (!server()) {
        if (error) *error = startError;
        return {};
    }
    static int counter = 0;
    const QString name = QStringLiteral("backend_%1").arg(++counter);
    try {
        PgConnection(server()->connectionString()).exec(QStringLiteral("create database %1").arg(name));
        PgConnection db(server()->connectionString(name));
        db.execScript(readSource(QStringLiteral("tests/backend/auth_shim.sql")));
        db.execScript(schema());
    } catch (const PgError& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return {};
    }
    return server()->connectionString(name);
}

QString PostgresBackend::schema() { return readSource(QStringLiteral("backend/schema.sql")); }

void PostgresBackend::stop() { server().reset(); }

}  // namespace quillora::test
