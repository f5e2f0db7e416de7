/*
 * Runs a local WebSocket server that records what clients send and answers from a script or with a
 * default transcript. A new connection is logged as a handshake, greeted if `confirmSessions` is
 * set, and its text frames go to `onText`, which updates the public records before it replies.
 * Call `listen` before `baseUrl`, since the port is known only after binding; `waitForMessages`
 * then runs the event loop so that these slots can fire.
 */
#include "servers/realtime_transcription_server.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTest>
#include <QWebSocket>

namespace quillora::test {

RealtimeTranscriptionServer::RealtimeTranscriptionServer(QObject* parent)
    : QObject(parent), _server(QStringLiteral("realtime"), QWebSocketServer::NonSecureMode) {
    connect(&_server, &QWebSocketServer::newConnection, this, &RealtimeTranscriptionServer::onNewConnection);
}

RealtimeTranscriptionServer::~RealtimeTranscriptionServer() {
    for (QWebSocket* client : std::as_const(_clients)) {
        // Cut the links to this object first: `abort` would otherwise run the `disconnected`
        // lambda, which changes `_clients` while this loop walks it.
        client->disconnect(this);
        client->abort();
    }
}

// Port 0 lets the system pick a free port, so servers running side by side do not collide.
bool RealtimeTranscriptionServer::listen() { return _server.listen(QHostAddress::LocalHost, 0); }

QUrl RealtimeTranscriptionServer::baseUrl() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(_server.serverPort()));
}

// Sockets already accepted stay in `_clients` and can still get pushes.
void RealtimeTranscriptionServer::stopListening() { _server.close(); }

QJsonObject RealtimeTranscriptionServer::event(const QString& type, const QString& text) {
    QJsonObject object{{QStringLiteral("message_type"), type}};
    // Null and empty differ here: a default `QString` leaves "text" out, while "" is sent as an
    // empty text.
    if (!text.isNull()) object.insert(QStringLiteral("text"), text);
    return object;
}

void RealtimeTranscriptionServer::push(const QJsonObject& message) {
    pushRaw(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void RealtimeTranscriptionServer::pushRaw(const QByteArray& text) {
    for (QWebSocket* client : std::as_const(_clients)) client->sendTextMessage(QString::fromUtf8(text));
}

void RealtimeTranscriptionServer::dropAll() {
    for (QWebSocket* client : std::as_const(_clients)) client->abort();
}

bool RealtimeTranscriptionServer::waitForMessages(int count, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (received.size() < count && !deadline.hasExpired()) QTest::qWait(10);
    // `count` is compared with the whole of `received`, so a test that has seen one message passes
    // 2 to wait for the next.
    return received.size() >= count;
}

void RealtimeTranscriptionServer::onNewConnection() {
    // Several connections may be queued by the time the slot runs, so take them until null comes
    // back.
    while (QWebSocket* client = _server.nextPendingConnection()) {
        client->setParent(this);
        _clients.append(client);
        handshakes.append({client->requestUrl(), client->request().rawHeader("xi-api-key")});
        connect(client, &QWebSocket::textMessageReceived, this, &RealtimeTranscriptionServer::onText);
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            _clients.removeAll(client);
            // The socket is still emitting its signal here, so it may only be deleted later.
            client->deleteLater();
        });
        if (confirmSessions)
            client->sendTextMessage(QStringLiteral(R"({"message_type":"session_started","session_id":"s1"})"));
    }
}

void RealtimeTranscriptionServer::onText(const QString& text) {
    // `sender()` is set only during a signal, so this slot must not be called directly.
    auto* client = qobject_cast<QWebSocket*>(sender());
    // Text that is not a JSON object becomes an empty object, which still counts in `received`.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    received.append(message);
    const bool commit = message.value(QStringLiteral("commit")).toBool();
    if (commit) ++commits;
    audio += QByteArray::fromBase64(message.value(QStringLiteral("audio_base_64")).toString().toLatin1());

    QList<QJsonObject> answers;
    // A script replaces the default commit answer too, so it must answer commits itself.
    if (script)
        answers = script(message);
    else if (commit)
        answers = {event(QStringLiteral("committed_transcript"), commitText)};
    for (const QJsonObject& answer : answers)
        client->sendTextMessage(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}

}  // namespace quillora::test
