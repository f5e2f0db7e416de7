/*
 * Wraps a QWebSocket and turns its signals into those of the base class. open() builds the object,
 * waits for the connection and hands the object over only once connected; add() and close() then
 * work on that socket. The flag `_closing` is shared by all of them: while it is set, during
 * opening and after close(), neither `failed` nor `closedByPeer` is emitted.
 */
#include "core/services/audio/io_realtime_web_socket.h"

#include <QNetworkRequest>
#include <chrono>
#include <qcoro/qcorowebsocket.h>
#include <stdexcept>

namespace quillora {

IoRealtimeWebSocket::IoRealtimeWebSocket() {
    connect(&_socket, &QWebSocket::textMessageReceived, this, &RealtimeWebSocket::textReceived);
    connect(&_socket, &QWebSocket::binaryMessageReceived, this, &RealtimeWebSocket::binaryReceived);
    connect(&_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this] {
        if (!_closing) Q_EMIT failed(_socket.errorString());
    });
    connect(&_socket, &QWebSocket::disconnected, this, [this] {
        if (!_closing) Q_EMIT closedByPeer();
    });
}

QCoro::Task<std::unique_ptr<RealtimeWebSocket>> IoRealtimeWebSocket::open(QUrl url, QMap<QByteArray, QByteArray> headers,
                                                                          int timeoutMs) {
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<IoRealtimeWebSocket> socket(new IoRealtimeWebSocket());
    QNetworkRequest request(url);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) request.setRawHeader(it.key(), it.value());
    // Errors while opening are the caller's to report, not the session's.
    socket->_closing = true;
    const bool opened = co_await qCoro(socket->_socket).open(request, std::chrono::milliseconds(timeoutMs));
    // The state is read too: a socket no longer connected when the wait ends counts as not opened.
    if (!opened || socket->_socket.state() != QAbstractSocket::ConnectedState) {
        // UnknownSocketError is what a socket without a recorded error reports, so it is taken
        // here for an elapsed timeout.
        const QString reason = socket->_socket.error() == QAbstractSocket::UnknownSocketError
                                   ? QStringLiteral("connection timed out")
                                   : socket->_socket.errorString();
        socket->_socket.abort();
        throw std::runtime_error(reason.toStdString());
    }
    socket->_closing = false;
    co_return socket;
}

void IoRealtimeWebSocket::add(const QString& text) {
    if (_socket.state() != QAbstractSocket::ConnectedState)
        throw std::runtime_error("the connection is not open");
    _socket.sendTextMessage(text);
}

void IoRealtimeWebSocket::close() {
    // Set before the socket closes, so that the `disconnected` that follows is not announced as
    // the peer's doing.
    _closing = true;
    // No close code: the service only needs the connection gone.
    _socket.close();
}

}  // namespace quillora
