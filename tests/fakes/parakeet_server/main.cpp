// A stand-in for the local recognition server: takes the same command line, says it is
// listening, checks each request frame and answers a scripted text. What it saw is written
// as JSON to $FAKE_PARAKEET_RECORD so tests can read it back.
//
// $FAKE_PARAKEET_MODE: reply (default), exit (ends at once with $FAKE_PARAKEET_EXIT_CODE),
// silent (never says it is listening), garbage (listens but answers bytes that are no
// WebSocket handshake), close (closes the connection without a reply), binary (sends a
// binary message before the reply).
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
    for (const QString& arg : args)
        if (arg.startsWith(QLatin1String("--port="))) port = quint16(arg.mid(7).toUInt());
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
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&server, mode] {
        QWebSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [socket, mode](const QByteArray& frame) {
            const QString problem = checkFrame(frame);
            record[QStringLiteral("frameProblem")] = problem;
            saveRecord();
            if (mode == QLatin1String("mute")) return;
            if (mode == QLatin1String("close")) {
                socket->close();
                return;
            }
            if (mode == QLatin1String("binary")) socket->sendBinaryMessage(QByteArray("partial", 7));
            socket->sendTextMessage(problem.isEmpty()
                                        ? qEnvironmentVariable("FAKE_PARAKEET_REPLY", QStringLiteral("{\"text\": \" hello \"}"))
                                        : QStringLiteral("INVALID FRAME: ") + problem);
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
