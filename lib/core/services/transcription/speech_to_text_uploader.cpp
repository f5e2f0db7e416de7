#include "core/services/transcription/speech_to_text_uploader.h"

#include "core/helpers/single_send_body.h"
#include "core/services/transcription/speech_to_text_endpoints.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroNetworkReply>
#include <memory>

namespace quillora {

namespace {

// Quotes and line breaks in a file name would break out of the part's header.
QByteArray safeFileName(const QString& path) {
    QString name = QFileInfo(path).fileName();
    for (QChar& c : name)
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char('_');
    return name.toUtf8();
}

QHttpPart formField(const QByteArray& name, const QByteArray& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value);
    return part;
}

QString networkErrorName(QNetworkReply::NetworkError error) {
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QStringLiteral("error %1").arg(int(error));
}

}  // namespace

QUrl SpeechToTextEndpoints::join(const QUrl& base, const QString& path) {
    QUrl url = base;
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
    url.setPath(prefix + path);
    return url;
}

SpeechToTextUploader::SpeechToTextUploader(QNetworkAccessManager* network, int headTimeoutMs, int bodyTimeoutMs)
    : _network(network), _headTimeoutMs(headTimeoutMs), _bodyTimeoutMs(bodyTimeoutMs) {}

QCoro::Task<SpeechToTextUploader::Response> SpeechToTextUploader::post(const QUrl& url, const Fields& headers,
                                                                        const Fields& fields, const QString& filePath) const {
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw SpeechToTextTransportError("the audio file could not be opened for reading");

    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"") + safeFileName(filePath) + '"');
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    // A recording is uploaded once per attempt: the network layer may not send it again.
    auto* body = new SingleSendBody(std::move(file), multipart);
    filePart.setBodyDevice(body);
    multipart->append(filePart);
    for (const auto& [name, value] : fields) multipart->append(formField(name, value));

    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    // Redirects could carry the key header to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QElapsedTimer stopwatch;
    stopwatch.start();
    QPointer<QNetworkReply> reply = _network->post(request, multipart);
    multipart->setParent(reply);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });

    // One timer, first for the head, then restarted for the body once the head is in.
    struct Watch {
        bool headReceived = false;
        bool timedOut = false;
    };
    auto watch = std::make_shared<Watch>();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, watch] {
        watch->timedOut = true;
        reply->abort();
    });
    const int bodyTimeoutMs = _bodyTimeoutMs;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, [&timer, watch, bodyTimeoutMs] {
        if (watch->headReceived) return;
        watch->headReceived = true;
        timer.start(bodyTimeoutMs);
    });
    timer.start(_headTimeoutMs);

    co_await reply.data();
    timer.stop();

    if (watch->timedOut)
        throw SpeechToTextTransportError(watch->headReceived ? "timed out while reading the response body"
                                                             : "timed out waiting for the response");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Qt reports HTTP error statuses as content, protocol or server errors, but a complete
    // answer still has its status; network and proxy errors mean it is missing or cut short.
    const bool brokenAnswer = error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (brokenAnswer || !status.isValid())
        throw SpeechToTextTransportError(QStringLiteral("network error %1").arg(networkErrorName(error)).toStdString());

    Response response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.elapsedMs = stopwatch.elapsed();
    co_return response;
}

}  // namespace quillora
