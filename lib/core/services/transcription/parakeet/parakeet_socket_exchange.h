#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebSocket>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// One request to the local recognition server over its WebSocket: the frame goes out as
// one binary message, the first text message that comes back is the reply.
class ParakeetSocketExchange : public QObject {
    Q_OBJECT
public:
    // Connects to ws://localhost:<port>, sends `frame` and answers the raw reply text
    // (empty when the server closes without one). Throws ParakeetException when the
    // connection fails or `timeout` passes without a message.
    static QCoro::Task<QString> run(quint16 port, QByteArray frame,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(300));

signals:
    void settled();

private:
    explicit ParakeetSocketExchange(std::chrono::milliseconds timeout);
    void settle(std::optional<QString> reply, std::optional<QString> failure = std::nullopt);

    QWebSocket socket_;
    QTimer timer_;
    QByteArray frame_;
    bool connected_ = false;
    bool settled_ = false;
    std::optional<QString> reply_;
    std::optional<QString> failure_;
};

}  // namespace quillora
