#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <functional>

namespace quillora::test {

// A small HTTP/1.1 server on 127.0.0.1 that stands in for an outside service.
// Every request is recorded; the handler decides the answer, which may also be a
// stalled or dropped connection, so clients' time-out and error paths are exercised.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;                  // path with query, as sent
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        QByteArray path() const { return target.split('?').value(0); }
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    enum class Behaviour {
        respond,  // send the response
        stall,    // read the request and never answer
        drop,     // close the connection without an answer
        truncate,  // announce the full body, send half of it, then close
        trickle    // announce the full body, send half of it, then keep the connection open
    };

    struct Response {
        int status = 200;
        QByteArray body{};
        QList<QPair<QByteArray, QByteArray>> headers{};  // Content-Length is added unless omitted
        Behaviour behaviour = Behaviour::respond;
        int delayMs = 0;  // wait before answering
        bool omitContentLength = false;  // the body then ends when the connection closes

        static Response json(int status, const QByteArray& body);
        static Response text(int status, const QByteArray& body);
        static Response stalled();
        static Response dropped();
    };

    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on a free port of 127.0.0.1; false when no port could be had.
    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>" (no trailing slash).
    QUrl baseUrl() const;

    void setHandler(Handler handler);
    // Answers with `response` to every request.
    void respondAlways(const Response& response);

    const QList<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

signals:
    void requestReceived(const LoopbackHttpServer::Request& request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer server_;
    Handler handler_;
    QList<Request> requests_;
    QMap<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace quillora::test
