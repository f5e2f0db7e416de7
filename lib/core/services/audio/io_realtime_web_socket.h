#pragma once

#include <QMap>
#include <QUrl>
#include <QWebSocket>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/services/audio/realtime_web_socket.h"

namespace quillora {

// A realtime connection over QWebSocket.
class IoRealtimeWebSocket : public RealtimeWebSocket {
    Q_OBJECT
public:
    // Opens a connection with these request headers; throws std::runtime_error with the
    // socket's reason when it cannot be opened within `timeoutMs`.
    static QCoro::Task<std::unique_ptr<RealtimeWebSocket>> open(QUrl url, QMap<QByteArray, QByteArray> headers,
                                                                int timeoutMs = 15'000);

    void add(const QString& text) override;
    void close() override;

private:
    IoRealtimeWebSocket();

    QWebSocket _socket;
    bool _closing = false;
};

}  // namespace quillora
