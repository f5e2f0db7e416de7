#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QHttpMultiPart;
class QNetworkAccessManager;

namespace quillora {

// How one request ended, before any caller puts its own words on it.
enum class HttpOutcomeKind {
    answered,        // a status line arrived and the body was read whole (any status)
    timedOut,        // the caller's time-out ran out and the request was abandoned
    unreachable,     // connection refused, host or proxy not found
    tls,             // the TLS handshake failed
    cancelled,       // the exchange was closed while the request was out, or before it
    connectionLost,  // the connection broke before the answer was complete
    malformed,       // the network layer gave up on the answer without a status
};

// The first limit runs until the status line and headers are in; with a body limit the
// timer starts again for the body once they are, otherwise the first limit covers all.
struct HttpTimeouts {
    std::chrono::milliseconds head{30000};
    std::optional<std::chrono::milliseconds> body;
};

struct HttpOutcome {
    HttpOutcomeKind kind = HttpOutcomeKind::cancelled;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool headReceived = false;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    // The network layer's text; for a refused second send of the body, what happened.
    QString errorText;
    qint64 elapsedMs = 0;  // from just before sending until the body was read

    bool answered() const { return kind == HttpOutcomeKind::answered; }
    bool succeeded() const { return answered() && status >= 200 && status < 300; }
    // The network layer's name of the error ("ConnectionRefusedError").
    QString errorName() const;
};

// Sends requests that carry a key: no redirect is followed (it would hand the key to
// whoever the server names), a body goes out once (SingleSendBody), a timer abandons a
// request that takes too long, and the outcome says which way it ended. Every status is
// an answer: what a status means is the caller's business.
class HttpExchange {
public:
    // Without a network manager of the caller's, the exchange keeps its own.
    explicit HttpExchange(QNetworkAccessManager* network = nullptr);
    // Closes: requests still out end as cancelled.
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    // An empty body sends none.
    QCoro::Task<HttpOutcome> send(QNetworkRequest request, QByteArray verb, QByteArray body, HttpTimeouts timeouts);
    // A multipart POST; its parts should stream their bodies through SingleSendBody.
    QCoro::Task<HttpOutcome> post(QNetworkRequest request, std::unique_ptr<QHttpMultiPart> parts, HttpTimeouts timeouts);

    // Aborts what is out (those requests end as cancelled); later requests are not sent.
    void close();
    bool isClosed() const;

private:
    struct State;
    static QCoro::Task<HttpOutcome> await(std::shared_ptr<State> state, QNetworkReply* reply, HttpTimeouts timeouts);

    std::shared_ptr<State> state_;
};

}  // namespace quillora
