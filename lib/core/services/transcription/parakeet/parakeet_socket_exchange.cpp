/*
 * Carries one request to the local server and turns whatever happens into a single outcome. The
 * constructor wires the socket and timer signals to settle(), directly for a reply or through
 * noAnswer() for a failure, and the first to arrive is stored. run() opens the socket, waits for
 * that outcome, ends the session if it is still open, and only then returns the reply or throws.
 */
#include "core/services/transcription/parakeet/parakeet_socket_exchange.h"

#include <QUrl>

#include "core/services/transcription/parakeet_exception.h"
#include "core/utils/signal_wait.h"

namespace quillora {

ParakeetSocketExchange::ParakeetSocketExchange(std::chrono::milliseconds timeout) {
    timer_.setSingleShot(true);
    timer_.setInterval(timeout);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    connect(&timer_, &QTimer::timeout, this, [this, seconds] {
        noAnswer(socket_.state() == QAbstractSocket::ConnectedState
                     ? QStringLiteral("No reply from the Parakeet server within %1s").arg(seconds)
                     : QStringLiteral("Could not connect to the Parakeet server within %1s").arg(seconds));
    });
    connect(&socket_, &QWebSocket::connected, this, [this] {
        connected_ = true;
        // Restarting here gives the server a full interval to reply, however long the connection
        // took.
        timer_.start();
        // mid() shortens the last piece by itself: a frame of 2,500,000 bytes goes out as
        // 1,048,576, 1,048,576 and 402,848.
        for (qsizetype at = 0; at < frame_.size(); at += kMaxMessageBytes)
            socket_.sendBinaryMessage(frame_.mid(at, kMaxMessageBytes));
        frame_.clear();
    });
    // A binary message is not the reply but shows that the server is alive, so the timeout
    // measures silence, not total time.
    connect(&socket_, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray&) { timer_.start(); });
    connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) { settle(text); });
    connect(&socket_, &QWebSocket::disconnected, this, [this] {
        if (!connected_) {
            noAnswer(QStringLiteral("Could not connect to the Parakeet server: ") + socket_.errorString());
            return;
        }
        // The server answers every request it takes; a close before the answer is a refusal
        // or a crash, never an empty transcript.
        QString failure = QStringLiteral("The Parakeet server closed the connection without a transcript (code %1")
                              .arg(int(socket_.closeCode()));
        if (!socket_.closeReason().isEmpty()) failure += QStringLiteral(": ") + socket_.closeReason();
        noAnswer(failure + QLatin1Char(')'));
    });
    connect(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError error) {
        // The disconnected handler reports this case with the close code and reason; settling here
        // first would lose them.
        if (connected_ && error == QAbstractSocket::RemoteHostClosedError) return;
        noAnswer(QStringLiteral("Connection to the Parakeet server failed: ") + socket_.errorString());
    });
}

void ParakeetSocketExchange::noAnswer(const QString& message) {
    settle(std::nullopt, ParakeetException(ParakeetException::Cause::serverNoAnswer, message));
}

void ParakeetSocketExchange::settle(std::optional<QString> reply, std::optional<ParakeetException> failure) {
    // Later signals, such as the disconnect that run() itself causes, must not overwrite the first
    // outcome.
    if (settled_) return;
    settled_ = true;
    timer_.stop();
    reply_ = std::move(reply);
    failure_ = std::move(failure);
    // Emitted last, because run() reads the stored outcome once this signal wakes it.
    emit settled();
}

QCoro::Task<QString> ParakeetSocketExchange::run(quint16 port, QByteArray frame, std::chrono::milliseconds timeout) {
    std::unique_ptr<ParakeetSocketExchange> exchange(new ParakeetSocketExchange(timeout));
    exchange->frame_ = std::move(frame);
    exchange->timer_.start();
    exchange->socket_.open(QUrl(QStringLiteral("ws://localhost:%1").arg(port)));
    // If opening has already settled the exchange, the signal is past and is not sent a second
    // time.
    if (!exchange->settled_) co_await SignalWait(exchange.get(), &ParakeetSocketExchange::settled);
    if (exchange->socket_.state() == QAbstractSocket::ConnectedState) {
        // The server ends the session on "Done"; waiting a moment for that lets it finish
        // cleanly before its process is ended.
        exchange->socket_.sendTextMessage(QStringLiteral("Done"));
        exchange->socket_.flush();
        co_await SignalWait(&exchange->socket_, &QWebSocket::disconnected, std::chrono::seconds(2));
    }
    exchange->socket_.close();
    if (exchange->failure_) throw *exchange->failure_;
    QString reply = exchange->reply_.value_or(QString());
    co_return reply;
}

}  // namespace quillora
