#pragma once

#include <QObject>
#include <QString>

namespace quillora {

// One open connection to a realtime speech service, reduced to what a session needs, so the
// session can be driven by a scripted peer as well as by a real WebSocket.
class RealtimeWebSocket : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~RealtimeWebSocket() override = default;

    // Sends one text frame.
    virtual void add(const QString& text) = 0;
    // Closes the connection; what the peer does afterwards is no longer reported.
    virtual void close() = 0;

Q_SIGNALS:
    void textReceived(const QString& text);
    // A frame that is not text; the session treats it as malformed.
    void binaryReceived(const QByteArray& data);
    void failed(const QString& error);
    void closedByPeer();
};

}  // namespace quillora
