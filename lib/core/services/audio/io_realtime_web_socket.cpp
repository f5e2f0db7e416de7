#include "core/services/audio/io_realtime_web_socket.h"

#include <QNetworkRequest>
#include <chrono>
#include <qcoro/qcorowebsocket.h>
#include <stdexcept>
#include <utility>

namespace quillora {

IoRealtimeWebSocket::IoRealtimeWebSocket() {
    connect(&_socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& text) { _deliver([this, text] { Q_EMIT textReceived(text); }); });
    connect(&_socket, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray& data) { _deliver([this, data] { Q_EMIT binaryReceived(data); }); });
    connect(&_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this] {
        if (_closing) return;
        const QString reason = _socket.errorString();
        _deliver([this, reason] { Q_EMIT failed(reason); });
    });
    connect(&_socket, &QWebSocket::disconnected, this, [this] {
        if (!_closing) _deliver([this] { Q_EMIT closedByPeer(); });
    });
}

void IoRealtimeWebSocket::_deliver(std::function<void()> event) {
    if (_holding)
        _held.append(std::move(event));
    else
        event();
}

void IoRealtimeWebSocket::startDelivery() {
    _holding = false;
    const QList<std::function<void()>> held = std::exchange(_held, {});
    // The receiver may close this socket while handling one of them.
    for (const auto& event : held) {
        if (_closing) break;
        event();
    }
}

QCoro::Task<std::unique_ptr<RealtimeWebSocket>> IoRealtimeWebSocket::open(QUrl url, QMap<QByteArray, QByteArray> headers,
                                                                          int timeoutMs) {
    std::unique_ptr<IoRealtimeWebSocket> socket(new IoRealtimeWebSocket());
    QNetworkRequest request(url);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) request.setRawHeader(it.key(), it.value());
    // Errors while opening are the caller's to report, not the session's.
    socket->_closing = true;
    const bool opened = co_await qCoro(socket->_socket).open(request, std::chrono::milliseconds(timeoutMs));
    if (!opened || socket->_socket.state() != QAbstractSocket::ConnectedState) {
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
    _closing = true;
    // No close code: the service only needs the connection gone.
    _socket.close();
}

}  // namespace quillora
