/*
 * Lets one process per runtime directory hold the claim and has later starts ask it to show its
 * window. `claim` tries a file lock: the winner listens on a local socket, while a loser connects
 * there, sends one line and turns the one-line answer into its result. The asking side uses
 * blocking waits and needs no event loop, whereas the holder answers from Qt signals and so needs
 * a running one. The lock alone decides who is the instance; the socket only carries the request.
 */
#include "linux/local_socket_single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

namespace {
// Requests and answers are single lines; the newline tells the reader that the text is complete.
constexpr char kActivateRequest[] = "activate\n";
constexpr char kShownAnswer[] = "shown\n";
constexpr char kNoWindowAnswer[] = "no-window\n";
// How long a later start waits for the instance: it may have just taken the lock and not
// yet be listening, or be busy starting up.
constexpr int kConnectTimeoutMs = 5000;
// Applies to sending the request and, afresh, to each wait for more of the answer.
constexpr int kAnswerTimeoutMs = 5000;
}  // namespace

std::unique_ptr<SingleInstance> createSingleInstance() { return std::make_unique<LocalSocketSingleInstance>(); }

LocalSocketSingleInstance::LocalSocketSingleInstance(QString directory, QObject* parent)
    : QObject(parent), directory_(std::move(directory)) {
    connect(&server_, &QLocalServer::newConnection, this, &LocalSocketSingleInstance::onNewConnection);
}

// The socket file is removed while the lock is still held. In the reverse order a new instance
// could already be listening, and its socket would be deleted. The lock file itself stays.
LocalSocketSingleInstance::~LocalSocketSingleInstance() {
    server_.close();
    if (lockFd_ >= 0) {
        QFile::remove(directory_ + QLatin1Char('/') + socketFileName());
        ::close(lockFd_);
    }
}

QString LocalSocketSingleInstance::runtimeDirectory(QString* error) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;

    const QString fallback = QDir::tempPath() + QStringLiteral("/quillora-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(fallback);
    // An existing folder is accepted at this point because the checks below decide whether it may
    // be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = QStringLiteral("Cannot create %1: %2").arg(fallback, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    // Another user could have made the folder first; a socket there would let them answer
    // in our place, so only a private folder of our own will do.
    struct stat info {};
    // lstat does not follow a symbolic link, so a link fails the directory test. The mask 077
    // covers group and others: 0700 passes, while 0750 leaves 050 and is refused.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0) {
        if (error) *error = QStringLiteral("%1 is not a private folder of this user").arg(fallback);
        return {};
    }
    return fallback;
}

SingleInstance::Claim LocalSocketSingleInstance::claim() {
    if (directory_.isEmpty()) directory_ = runtimeDirectory(&errorText_);
    if (directory_.isEmpty()) return Claim::failed;

    const QByteArray lockPath = QFile::encodeName(directory_ + QLatin1Char('/') + lockFileName());
    // O_CLOEXEC matters because a flock belongs to the open file: a program started from here that
    // inherited the descriptor could keep the lock after this process ends.
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        errorText_ = QStringLiteral("Cannot open the instance lock %1: %2")
                         .arg(QString::fromLocal8Bit(lockPath), QString::fromLocal8Bit(std::strerror(errno)));
        return Claim::failed;
    }
    // LOCK_NB makes a held lock fail at once instead of blocking. If listening fails, the lock is
    // kept until this object is destroyed.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return listen() ? Claim::acquired : Claim::failed;

    // Saved first, because close may change errno.
    const int lockError = errno;
    ::close(lockFd_);
    // Also keeps the destructor from removing the socket file, which belongs to the running
    // instance.
    lockFd_ = -1;
    if (lockError != EWOULDBLOCK) {
        errorText_ = QStringLiteral("Cannot lock %1: %2")
                         .arg(QString::fromLocal8Bit(lockPath), QString::fromLocal8Bit(std::strerror(lockError)));
        return Claim::failed;
    }
    return askRunningInstance();
}

bool LocalSocketSingleInstance::listen() {
    const QString socketPath = directory_ + QLatin1Char('/') + socketFileName();
    // Holding the lock, any socket file left there belongs to an instance that has ended.
    QLocalServer::removeServer(socketPath);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath)) {
        errorText_ = QStringLiteral("Cannot listen on %1: %2").arg(socketPath, server_.errorString());
        return false;
    }
    return true;
}

SingleInstance::Claim LocalSocketSingleInstance::askRunningInstance() {
    const QString socketPath = directory_ + QLatin1Char('/') + socketFileName();
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(500)) break;
        // Checked only after a failed attempt, so the total can pass the limit: a failure at 4.9 s
        // still allows a pause of 100 ms and one more try of up to 500 ms.
        if (clock.elapsed() > kConnectTimeoutMs) return Claim::otherInstanceWithoutWindow;
        QThread::msleep(100);
    }
    socket.write(kActivateRequest);
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs)) return Claim::otherInstanceWithoutWindow;
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        if (!socket.waitForReadyRead(kAnswerTimeoutMs)) break;
        answer += socket.readAll();
    }
    // A timeout or lost connection leaves the answer empty or partial, which counts as no window
    // shown.
    return answer == kShownAnswer ? Claim::otherInstanceActivated : Claim::otherInstanceWithoutWindow;
}

void LocalSocketSingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Data may arrive in pieces; the request is read only once its newline is there.
            if (!socket->canReadLine()) {
                // A peer that never ends its line cannot make us buffer without limit.
                if (socket->bytesAvailable() > 64) socket->abort();
                return;
            }
            const QByteArray request = socket->readLine();
            // An unknown request, an unset handler and a handler answering false all get the
            // no-window answer.
            const bool shown = request == kActivateRequest && activationHandler_ && activationHandler_();
            socket->write(shown ? kShownAnswer : kNoWindowAnswer);
            socket->flush();
            // Closes only after pending bytes are written, so the answer is not cut off; the
            // disconnect then deletes the socket.
            socket->disconnectFromServer();
        });
    }
}

}  // namespace quillora
