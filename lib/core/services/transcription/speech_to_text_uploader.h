#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <stdexcept>

namespace quillora {

class NetworkThread;

// A request that never got a complete answer: refused, dropped, timed out, or a body that
// could not be read. Its text names what happened, never the URL or a header.
class SpeechToTextTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Uploads one audio file with form fields as multipart form data and answers the
// provider's status and body, whatever the status. The file is read and the request sent
// on the network thread, so a busy caller's thread does not hold the upload up.
class SpeechToTextUploader {
public:
    struct Response {
        int status = 0;
        QByteArray body;
        qint64 elapsedMs = 0;  // from just before sending until the body was read
    };
    using Fields = QList<QPair<QByteArray, QByteArray>>;

    SpeechToTextUploader(NetworkThread* network, int headTimeoutMs, int bodyTimeoutMs);

    // Throws SpeechToTextTransportError when no complete response arrives.
    QCoro::Task<Response> post(const QUrl& url, const Fields& headers, const Fields& fields, const QString& filePath) const;

private:
    NetworkThread* _network;
    int _headTimeoutMs;
    int _bodyTimeoutMs;
};

}  // namespace quillora
