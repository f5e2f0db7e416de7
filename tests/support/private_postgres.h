#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace quillora::test {

// A PostgreSQL 15 server of the test's own: a fresh cluster in a temporary folder,
// listening on a free loopback port, stopped and removed when the object goes. The
// server refuses to run as root, so under root (CI) it runs as the "postgres" user.
class PrivatePostgres {
public:
    PrivatePostgres();
    ~PrivatePostgres();
    PrivatePostgres(const PrivatePostgres&) = delete;
    PrivatePostgres& operator=(const PrivatePostgres&) = delete;

    // False (with `error()` telling why) when the server could not be set up or started.
    bool start();
    const QString& error() const { return error_; }
    quint16 port() const { return port_; }
    // A libpq connection string for the superuser of the cluster.
    QString connectionString(const QString& database = QStringLiteral("postgres")) const;
    // The folder with the server's programs of this machine (empty when none is found).
    static QString binDir();

private:
    bool run(const QString& program, const QStringList& args);

    std::unique_ptr<QTemporaryDir> dir_;
    quint16 port_ = 0;
    bool started_ = false;
    QString error_;
};

}  // namespace quillora::test
