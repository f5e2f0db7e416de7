#pragma once

#include <QStringList>

#include "core/services/audio/realtime_web_socket.h"

namespace quillora::test {

// A connection that keeps what it is sent; tests emit its signals to play the peer.
class ScriptedRealtimeWebSocket : public RealtimeWebSocket {
    Q_OBJECT
public:
    void add(const QString& text) override { sent.append(text); }
    void close() override { *closed = true; }

    QStringList sent;
    // Outlives the socket, which the session deletes once it lets go of it.
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);
};

// Opens once, when released: stands in for a slow handshake.
class ConnectGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void released();
};

}  // namespace quillora::test
