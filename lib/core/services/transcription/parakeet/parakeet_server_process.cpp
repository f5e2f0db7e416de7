/*
 * Runs the server as a child process and boils its start down to one outcome. A line saying it
 * listens, an early exit, a failed launch and the time-out all end in settle(), where the first
 * one wins and wakes the waiting start(). Output is read and logged line by line for as long as
 * the process runs, also after the start is settled.
 */
#include "core/services/transcription/parakeet/parakeet_server_process.h"

#include <QProcessEnvironment>
#include <qcoro/qcoroprocess.h>

#include "core/services/transcription/parakeet_exception.h"
#include "core/utils/logger.h"
#include "core/utils/signal_wait.h"

namespace quillora {

ParakeetServerProcess::ParakeetServerProcess(Launch launch) : launch_(std::move(launch)) {
    process_.setProgram(launch_.program);
    process_.setArguments(launch_.arguments);
    process_.setWorkingDirectory(launch_.workingDirectory);
    if (!launch_.libraryPathVariable.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The server's folder goes in front of an existing value, so its own libraries are found
        // first: "/opt/lib" becomes "<folder>:/opt/lib". With no existing value the colon is left
        // out, as an empty entry would mean the current folder.
        const QString existing = environment.value(launch_.libraryPathVariable);
        environment.insert(launch_.libraryPathVariable,
                           existing.isEmpty() ? launch_.workingDirectory : launch_.workingDirectory + ':' + existing);
        process_.setProcessEnvironment(environment);
    }
    startupTimer_.setSingleShot(true);
    connect(&startupTimer_, &QTimer::timeout, this, [this] {
        // Whole seconds, rounded down: a limit of 1500 ms is reported as 1.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(launch_.startupTimeout).count();
        settle(ParakeetException(ParakeetException::Cause::serverStartTimedOut,
                                  QStringLiteral("Server did not start within %1s").arg(seconds), QString::number(seconds)));
    });
    connect(&process_, &QProcess::readyReadStandardOutput, this, [this] { onOutput(QProcess::StandardOutput); });
    connect(&process_, &QProcess::readyReadStandardError, this, [this] { onOutput(QProcess::StandardError); });
    // This also fires when the server ends after a good start, for instance through kill();
    // settle() ignores it then.
    connect(&process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus) {
        settle(ParakeetException(ParakeetException::Cause::serverExited,
                                  QStringLiteral("Server exited before startup (code %1)").arg(exitCode), QString::number(exitCode)));
    });
    // Only a failed launch is handled here, because QProcess sends no finished() for it. A crash
    // does send finished() and is settled above.
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            settle(ParakeetException(ParakeetException::Cause::serverNotStarted,
                                      QStringLiteral("Server could not be started: ") + process_.errorString()));
    });
}

ParakeetServerProcess::~ParakeetServerProcess() {
    // Covers an owner that drops the object without awaiting kill(). A destructor cannot await, so
    // this blocks the thread for up to two seconds.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

QCoro::Task<std::unique_ptr<ParakeetServerProcess>> ParakeetServerProcess::start(Launch launch) {
    std::unique_ptr<ParakeetServerProcess> server(new ParakeetServerProcess(std::move(launch)));
    server->startupTimer_.start(server->launch_.startupTimeout);
    server->process_.start();
    // A failed launch may be reported from within start() itself. The signal has then already been
    // sent, and waiting for it would never end.
    if (!server->settled_) co_await SignalWait(server.get(), &ParakeetServerProcess::startupSettled);
    server->startupTimer_.stop();
    if (server->failure_) {
        // Copied out, since the original belongs to `server`, which is destroyed when the
        // exception leaves this function.
        const ParakeetException failure = *server->failure_;
        co_await server->kill();
        throw failure;
    }
    co_return server;
}

QCoro::Task<void> ParakeetServerProcess::kill() {
    if (process_.state() == QProcess::NotRunning) co_return;
    process_.kill();
    co_await qCoro(process_).waitForFinished(5000);
}

qint64 ParakeetServerProcess::processId() const { return process_.processId(); }

void ParakeetServerProcess::onOutput(QProcess::ProcessChannel channel) {
    // readAll() reads from the selected channel only, so the channel is chosen first.
    process_.setReadChannel(channel);
    Stream& stream = channel == QProcess::StandardOutput ? stdout_ : stderr_;
    // Bytes are fetched even from a broken stream, so that they do not pile up in QProcess.
    const QByteArray bytes = process_.readAll();
    if (stream.broken) return;
    // Output arrives in arbitrary pieces. The decoder remembers a character cut in two, and
    // `pending` holds an unfinished line until its newline comes. Both exist per channel, so the
    // two outputs do not mix.
    stream.pending += stream.decoder.decode(bytes);
    if (stream.decoder.hasError()) {
        stream.broken = true;
        Logger::print(QStringLiteral("[Parakeet] server: output is not valid UTF-8; no more lines are read from it"));
        return;
    }
    qsizetype newline;
    while ((newline = stream.pending.indexOf(QLatin1Char('\n'))) >= 0) {
        QString line = stream.pending.left(newline);
        stream.pending.remove(0, newline + 1);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        Logger::print(QStringLiteral("[Parakeet] server: ") + line);
        // Either channel may carry the ready line, in any letter case.
        if (line.toLower().contains(QLatin1String("listening on:"))) settle(std::nullopt);
    }
}

// Takes nullopt for success. The state is set before the signal, because the waiting start() reads
// `failure_` once it is woken.
void ParakeetServerProcess::settle(std::optional<ParakeetException> failure) {
    if (settled_) return;
    settled_ = true;
    failure_ = std::move(failure);
    emit startupSettled();
}

}  // namespace quillora
