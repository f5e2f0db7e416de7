// A stand-in for the local recognition server: takes the same command line, says it is
// listening, checks each request frame and answers a scripted text. What it saw is written
// as JSON to $FAKE_PARAKEET_RECORD so tests can read it back.
//
// $FAKE_PARAKEET_MODE: reply (default), exit (ends at once with $FAKE_PARAKEET_EXIT_CODE),
// silent (never says it is listening), garbage (listens but answers bytes that are no
// WebSocket handshake), close (closes the connection without a reply), binary (sends a
// binary message before the reply), crash (the process dies once the request is in).
//
// Like the real server it joins the binary messages of a request until the length in its
// header has arrived, refuses a single message over 32,000,000 bytes, and refuses a
// recording longer than --max-utterance-length seconds (300 by default), closing the
// connection with code 1009 in both cases. "{samples}" in the reply becomes the number of
// samples received.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QJsonObject record;

void saveRecord() {
    const QString path = qEnvironmentVariable("FAKE_PARAKEET_RECORD");
    if (path.isEmpty()) return;
    // Written whole or not at all: the process may be killed at any moment.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(record).toJson());
        file.commit();
    }
}

// Why a frame is not one the engine accepts, or empty when it is.
QString checkFrame(const QByteArray& frame) {
    if (frame.size() < 8) return QStringLiteral("shorter than its header");
    const auto* bytes = reinterpret_cast<const uchar*>(frame.constData());
    const qint32 rate = qFromLittleEndian<qint32>(bytes);
    const qint32 n = qFromLittleEndian<qint32>(bytes + 4);
    record[QStringLiteral("sampleRate")] = rate;
    record[QStringLiteral("byteLength")] = n;
    record[QStringLiteral("frameSize")] = int(frame.size());
    if (rate != 16000) return QStringLiteral("sample rate %1").arg(rate);
    if (n != frame.size() - 8) return QStringLiteral("length %1 for %2 bytes").arg(n).arg(frame.size() - 8);
    if (n % 4 != 0) return QStringLiteral("length %1 is no whole number of floats").arg(n);
    double peak = 0;
    for (qint32 i = 0; i < n / 4; ++i) {
        const quint32 bits = qFromLittleEndian<quint32>(bytes + 8 + 4 * i);
        float sample;
        std::memcpy(&sample, &bits, 4);
        if (!(sample >= -1.0f && sample <= 1.0f)) return QStringLiteral("sample %1 out of range").arg(i);
        peak = std::max(peak, double(std::abs(sample)));
    }
    record[QStringLiteral("peak")] = peak;
    return {};
}

void announce(quint16 port) {
    const QByteArray banner = qEnvironmentVariable("FAKE_PARAKEET_BANNER", QStringLiteral("Listening on: %1")).arg(port).toUtf8();
    std::fprintf(stderr, "Loading the model...\n");
    std::fflush(stderr);
    std::fprintf(stdout, "%s\n", banner.constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    record[QStringLiteral("arguments")] = QJsonArray::fromStringList(args);
    record[QStringLiteral("pid")] = qint64(app.applicationPid());
    record[QStringLiteral("workingDirectory")] = QDir::currentPath();
    record[QStringLiteral("done")] = false;
    saveRecord();

    quint16 port = 0;
    double maxUtteranceSeconds = 300;
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--port="))) port = quint16(arg.mid(7).toUInt());
        if (arg.startsWith(QLatin1String("--max-utterance-length="))) maxUtteranceSeconds = arg.mid(23).toDouble();
    }
    const QString mode = qEnvironmentVariable("FAKE_PARAKEET_MODE", QStringLiteral("reply"));

    if (mode == QLatin1String("exit")) return qEnvironmentVariableIntValue("FAKE_PARAKEET_EXIT_CODE");
    if (mode == QLatin1String("silent")) {
        std::fprintf(stdout, "still loading\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (mode == QLatin1String("garbage")) {
        auto* raw = new QTcpServer(&app);
        QObject::connect(raw, &QTcpServer::newConnection, raw, [raw] {
            while (QTcpSocket* socket = raw->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("this is not a websocket server\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
        if (!raw->listen(QHostAddress::Any, port)) return 3;
        announce(port);
        return app.exec();
    }

    QWebSocketServer server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::Any, port)) {
        std::fprintf(stderr, "cannot listen on %u\n", port);
        return 2;
    }
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&server, mode, maxUtteranceSeconds] {
        QWebSocket* socket = server.nextPendingConnection();
        // The request so far; a socket carries one request.
        auto* pending = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [pending] { delete pending; });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                         [socket, mode, pending, maxUtteranceSeconds](const QByteArray& piece) {
            record[QStringLiteral("messages")] = record[QStringLiteral("messages")].toInt() + 1;
            record[QStringLiteral("largestMessage")] =
                std::max(record[QStringLiteral("largestMessage")].toInt(), int(piece.size()));
            if (piece.size() > 32000000) {
                record[QStringLiteral("refused")] = QStringLiteral("message too big");
                saveRecord();
                socket->close(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("message too big"));
                return;
            }
            pending->append(piece);
            if (pending->size() < 8) return;
            const qint32 expected = qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(pending->constData() + 4));
            if (expected / 4.0 / 16000.0 > maxUtteranceSeconds) {
                record[QStringLiteral("refused")] = QStringLiteral("utterance too long");
                saveRecord();
                socket->close(QWebSocketProtocol::CloseCodeTooMuchData,
                              QStringLiteral("Max utterance length is %1 seconds").arg(maxUtteranceSeconds));
                return;
            }
            if (pending->size() - 8 < expected) return;
            const QByteArray frame = *pending;
            pending->clear();
            const QString problem = checkFrame(frame);
            record[QStringLiteral("frameProblem")] = problem;
            saveRecord();
            if (mode == QLatin1String("mute")) return;
            if (mode == QLatin1String("close")) {
                socket->close();
                return;
            }
            if (mode == QLatin1String("crash")) std::_Exit(9);
            if (mode == QLatin1String("binary")) socket->sendBinaryMessage(QByteArray("partial", 7));
            QString reply = qEnvironmentVariable("FAKE_PARAKEET_REPLY", QStringLiteral("{\"text\": \" hello \"}"));
            reply.replace(QLatin1String("{samples}"), QString::number((frame.size() - 8) / 4));
            socket->sendTextMessage(problem.isEmpty() ? reply : QStringLiteral("INVALID FRAME: ") + problem);
        });
        // Like the real server, "Done" ends the session from the server's side.
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket](const QString& text) {
            if (text != QLatin1String("Done")) return;
            record[QStringLiteral("done")] = true;
            saveRecord();
            socket->close();
        });
    });
    announce(server.serverPort());
    return app.exec();
}
