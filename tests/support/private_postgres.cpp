/*
 * Creates a throwaway PostgreSQL cluster under /tmp, starts it on a loopback port and shuts it
 * down in the destructor. start runs initdb once and then tries pg_ctl on probed ports; both go
 * through run, which leaves a failed program's output in error_. connectionString is of use only
 * after start has returned true, since it holds the port picked there.
 */
#include "support/private_postgres.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <pwd.h>
#include <unistd.h>

namespace quillora::test {

namespace {

const char* const kSuperuser = "postgres";

bool isRoot() { return ::geteuid() == 0; }

// Listening on port 0 lets the system choose a free port. The probe closes on return, so another
// program can still take the port; 0 means that listening failed.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

}  // namespace

PrivatePostgres::PrivatePostgres() = default;

PrivatePostgres::~PrivatePostgres() {
    // Fast mode disconnects open clients instead of waiting for them. With -w, pg_ctl waits for
    // the shutdown before dir_, destroyed after this body, removes the files.
    if (started_) run(binDir() + QStringLiteral("/pg_ctl"), {"-D", dir_->filePath("data"), "-m", "fast", "-w", "stop"});
}

QString PrivatePostgres::binDir() {
    // The first folder with an initdb wins: with 15 and 17 installed, 15 is used.
    for (const char* candidate : {"/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin", "/usr/lib/postgresql/17/bin"})
        if (QFile::exists(QString::fromLatin1(candidate) + QStringLiteral("/initdb"))) return QString::fromLatin1(candidate);
    return {};
}

bool PrivatePostgres::run(const QString& program, const QStringList& args) {
    QProcess process;
    if (isRoot()) {
        process.setProgram(QStringLiteral("runuser"));
        // The "--" keeps runuser from reading the program's own options, such as -D, as its own.
        process.setArguments(QStringList{"-u", kSuperuser, "--", program} + args);
    } else {
        process.setProgram(program);
        process.setArguments(args);
    }
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    // Catches a program that cannot be started, one that runs past 60 seconds, a crash and a
    // non-zero exit code.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error_ = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

bool PrivatePostgres::start() {
    const QString bin = binDir();
    if (bin.isEmpty()) {
        error_ = QStringLiteral("no PostgreSQL server programs under /usr/lib/postgresql");
        return false;
    }
    // Under /tmp itself: the test's own temporary folder may be closed to the server's user.
    dir_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/quillora-pg-XXXXXX"));
    if (!dir_->isValid()) {
        error_ = QStringLiteral("no temporary folder for the server");
        return false;
    }
    // QTemporaryDir opens the folder to its creator alone, so under root it must be handed to the
    // user who will write the data, log and socket there.
    if (isRoot()) {
        const passwd* user = ::getpwnam(kSuperuser);
        if (!user || ::chown(QFile::encodeName(dir_->path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            error_ = QStringLiteral("the \"postgres\" user is missing or cannot own the server's folder");
            return false;
        }
    }
    const QString data = dir_->filePath(QStringLiteral("data"));
    // Trust authentication is why connectionString carries no password.
    if (!run(bin + "/initdb", {"-D", data, "-A", "trust", "-U", kSuperuser, "-E", "UTF8", "--no-sync"})) return false;
    // A port can be taken between the probe and the start: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeLoopbackPort();
        // The -k option puts the Unix socket in the temporary folder, as the default socket folder
        // may be closed to this user. Turning fsync off gives up crash durability for speed, which
        // a throwaway cluster can afford.
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(port_).arg(dir_->path());
        if (run(bin + "/pg_ctl", {"-D", data, "-o", options, "-l", dir_->filePath("log"), "-w", "start"})) {
            // Set only after a successful start, so the destructor never tries to stop a server
            // that did not come up.
            started_ = true;
            return true;
        }
    }
    return false;
}

QString PrivatePostgres::connectionString(const QString& database) const {
    return QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3 connect_timeout=10")
        .arg(port_)
        .arg(QLatin1String(kSuperuser), database);
}

}  // namespace quillora::test
