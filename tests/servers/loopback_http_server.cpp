/*
 * Accepts TCP connections on the loopback address, cuts the bytes that arrive into HTTP requests
 * and writes back whatever the installed handler returns. Bytes gather per socket in `buffers_`
 * until a request is complete; it is then recorded, signalled and answered, in that order. The
 * returned Response also picks how the connection behaves: a full answer, half a body, silence or
 * an abrupt close. Everything runs from Qt's event loop, so a client on the same thread must let
 * that loop turn to get its answer. TCP_QUICKACK is a Linux socket option.
 */
#include "servers/loopback_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace quillora::test {

namespace {

// Loopback's segments (64 KiB) are larger than the pieces a client writes a body in, so
// every piece after the first waits under the client's Nagle rule for an acknowledgement
// that the receiver, by default, holds back for up to 40 ms: a request of a few pieces
// would stall where a real network, with its smaller segments, answers at once. The
// server acknowledges what it read right away instead; the option lasts only a while, so
// it is set again after every read.
void acknowledgeAtOnce(QTcpSocket* socket) {
    const int on = 1;
    ::setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// Parses one complete request from `buffer`; returns false while more bytes are needed.
bool parseRequest(QByteArray& buffer, LoopbackHttpServer::Request& out) {
    // Until a request is complete `buffer` stays untouched, so each call starts again from its
    // first byte and nothing has to be remembered between reads.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    if (lines.isEmpty()) return false;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    LoopbackHttpServer::Request request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    qsizetype pos = headerEnd + 4;
    // Chunks are joined into one plain body. For "5\r\nhello\r\n0\r\n\r\n", counted from the
    // body's start, the first data begins at 3 and the next size line at 10; the zero chunk then
    // moves `pos` to 15, just past the request.
    if (request.headers.value("transfer-encoding").toLower() == "chunked") {
        QByteArray body;
        while (true) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
            if (lineEnd < 0) return false;
            bool ok = false;
            // The size is hexadecimal, and anything after a semicolon is dropped: "1a;x=y" gives
            // 26.
            const qsizetype size = buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok) return false;
            const qsizetype dataStart = lineEnd + 2;
            if (buffer.size() < dataStart + size + 2) return false;
            if (size == 0) {
                pos = dataStart + 2;
                break;
            }
            body += buffer.mid(dataStart, size);
            pos = dataStart + size + 2;
        }
        request.body = body;
    } else {
        // A request without a Content-Length counts as having an empty body.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < pos + length) return false;
        request.body = buffer.mid(pos, length);
        pos += length;
    }
    // Removes just this request; bytes after it are the start of the next one on the same
    // connection.
    buffer.remove(0, pos);
    out = request;
    return true;
}

// A status not listed still goes out with its own number, for example "418 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 529: return "Overloaded";
    default: return "Status";
    }
}

}  // namespace

LoopbackHttpServer::Response LoopbackHttpServer::Response::json(int status, const QByteArray& body) {
    Response r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::text(int status, const QByteArray& body) {
    Response r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
    return r;
}

// The status and body keep their defaults, as answer() returns before it reads them.
LoopbackHttpServer::Response LoopbackHttpServer::Response::stalled() {
    Response r;
    r.behaviour = Behaviour::stall;
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::dropped() {
    Response r;
    r.behaviour = Behaviour::drop;
    return r;
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    // Makes `handler_` callable from the start, since answer() calls it without checking.
    handler_ = [](const Request&) { return Response::text(404, "no handler"); };
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

// Port 0 lets the system choose a free port, so port() and baseUrl() are meaningful only after
// this succeeds.
bool LoopbackHttpServer::listen() { return server_.listen(QHostAddress::LocalHost, 0); }

quint16 LoopbackHttpServer::port() const { return server_.serverPort(); }

QUrl LoopbackHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void LoopbackHttpServer::setHandler(Handler handler) { handler_ = std::move(handler); }

void LoopbackHttpServer::respondAlways(const Response& response) {
    // Captures a copy, so the caller's response need not outlive this call.
    handler_ = [response](const Request&) { return response; };
}

void LoopbackHttpServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        // An answer goes out whole at once, as a hosted server sends it.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        acknowledgeAtOnce(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The signal can come from an abort() inside answer(), while onReadyRead() still holds the
        // pointer; deleteLater() keeps the socket alive until control is back in the event loop.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket) {
    buffers_[socket] += socket->readAll();
    acknowledgeAtOnce(socket);
    Request request;
    // An answer that drops the connection removes the socket's buffer: look it up anew.
    while (buffers_.contains(socket) && parseRequest(buffers_[socket], request)) {
        // Recorded before the handler runs, so a handler that looks at requests() finds the
        // current one there too.
        requests_.append(request);
        emit requestReceived(request);
        answer(socket, request);
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Request& request) {
    // The handler decides as soon as the request is complete; `delayMs` holds back only the
    // sending.
    const Response response = handler_(request);
    // The client may hang up during the delay and the socket be deleted; the guard is then null
    // and nothing is sent.
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, response] {
        if (!guard) return;
        switch (response.behaviour) {
        case Behaviour::stall: return;
        case Behaviour::drop: guard->abort(); return;
        case Behaviour::respond:
        case Behaviour::truncate:
        case Behaviour::trickle: break;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
        // Announces the full size even when half is sent: a body of 11 bytes is announced as 11,
        // and truncate or trickle sends 5, leaving the client waiting for the rest.
        if (!response.omitContentLength) out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (response.behaviour == Behaviour::trickle) {
            guard->write(out + response.body.left(response.body.size() / 2));
            guard->flush();
            return;
        }
        if (response.behaviour == Behaviour::truncate) {
            out += response.body.left(response.body.size() / 2);
            guard->write(out);
            guard->flush();
            guard->disconnectFromHost();
            return;
        }
        out += response.body;
        guard->write(out);
        // Closes only once the pending bytes are written, unlike abort(), which discards them. The
        // close also marks the end of a body sent without a Content-Length.
        guard->disconnectFromHost();
    };
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, this, send);
    else
        send();
}

}  // namespace quillora::test
