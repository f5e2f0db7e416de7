#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebSocket>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/transcription/parakeet_exception.h"

namespace quillora {

// One request to the local recognition server over its WebSocket: the frame goes out in
// binary messages, the first text message that comes back is the reply.
class ParakeetSocketExchange : public QObject {
    Q_OBJECT
public:
    // The server refuses a single message of about 32 MB (some eight minutes of audio); it
    // joins the pieces of a frame until the length in its header has arrived.
    static constexpr qsizetype kMaxMessageBytes = 1 << 20;

    // Connects to ws://localhost:<port>, sends `frame` and answers the raw reply text.
    // Throws ParakeetException when the connection fails, `timeout` passes without a
    // message, or the server closes the connection without a reply (it does so for a
    // request it refuses, such as a recording longer than it accepts).
    static QCoro::Task<QString> run(quint16 port, QByteArray frame,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(300));

signals:
    void settled();

private:
    explicit ParakeetSocketExchange(std::chrono::milliseconds timeout);
    // A failure of the exchange: no connection, no reply in time, or a close without one.
    void noAnswer(const QString& message);
    void settle(std::optional<QString> reply, std::optional<ParakeetException> failure = std::nullopt);

    QWebSocket socket_;
    QTimer timer_;
    QByteArray frame_;
    bool connected_ = false;
    bool settled_ = false;
    std::optional<QString> reply_;
    std::optional<ParakeetException> failure_;
};

}  // namespace quillora
