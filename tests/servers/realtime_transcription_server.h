#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocketServer>
#include <functional>

class QWebSocket;

namespace quillora::test {

// A WebSocket peer on 127.0.0.1 that answers as the realtime speech-to-text service does:
// it confirms each session, turns the audio it is sent into scripted transcript events and
// answers the final commit. Tests script the replies, or push events and drop connections.
class RealtimeTranscriptionServer : public QObject {
    Q_OBJECT
public:
    struct Handshake {
        QUrl url;
        QByteArray apiKey;  // the "xi-api-key" header
    };

    // Answers to one message from the client, each a JSON object sent as a text frame.
    using Script = std::function<QList<QJsonObject>(const QJsonObject& received)>;

    explicit RealtimeTranscriptionServer(QObject* parent = nullptr);
    ~RealtimeTranscriptionServer() override;

    bool listen();
    // "ws://127.0.0.1:<port>".
    QUrl baseUrl() const;
    void stopListening();

    // Whether a new connection gets "session_started" (on by default).
    bool confirmSessions = true;
    // Answers audio chunks; by default a commit is answered with `commitText` and chunks get nothing.
    Script script;
    QString commitText;

    // Sends to every open connection.
    void push(const QJsonObject& message);
    void pushRaw(const QByteArray& text);
    // Aborts every open connection as a network failure would.
    void dropAll();

    QList<Handshake> handshakes;
    QList<QJsonObject> received;
    // Audio of all chunks received, decoded.
    QByteArray audio;
    int commits = 0;

    // Processes events until `received` holds `count` messages or `timeoutMs` passes.
    bool waitForMessages(int count, int timeoutMs = 5000);

    static QJsonObject event(const QString& type, const QString& text = {});

private:
    void onNewConnection();
    void onText(const QString& text);

    QWebSocketServer _server;
    QList<QWebSocket*> _clients;
};

}  // namespace quillora::test
