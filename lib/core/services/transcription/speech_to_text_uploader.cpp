#include "core/services/transcription/speech_to_text_uploader.h"

#include "core/network/http_exchange.h"
#include "core/network/single_send_body.h"
#include "core/services/transcription/speech_to_text_endpoints.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <memory>
#include "core/utils/trace_marks.h"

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
    TraceMarks::mark("stt: upload begins");
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw SpeechToTextTransportError("the audio file could not be opened for reading");

    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"") + safeFileName(filePath) + '"');
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    // A recording is uploaded once per attempt: the network layer may not send it again.
    auto* body = new SingleSendBody(std::move(file), multipart.get());
    filePart.setBodyDevice(body);
    multipart->append(filePart);
    for (const auto& [name, value] : fields) multipart->append(formField(name, value));

    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);

    // Not shared: the uploader is made for one request and may go before the answer.
    HttpExchange exchange(_network);
    const HttpTimeouts timeouts{std::chrono::milliseconds(_headTimeoutMs), std::chrono::milliseconds(_bodyTimeoutMs)};
    TraceMarks::mark("stt: request posted");
    auto posting = exchange.post(request, std::move(multipart), timeouts);
    const HttpOutcome outcome = co_await posting;
    TraceMarks::mark("stt: answer read");

    if (outcome.kind == HttpOutcomeKind::timedOut)
        throw SpeechToTextTransportError(outcome.headReceived ? "timed out while reading the response body"
                                                              : "timed out waiting for the response");
    if (!outcome.answered())
        throw SpeechToTextTransportError(QStringLiteral("network error %1").arg(outcome.errorName()).toStdString());

    Response response;
    response.status = outcome.status;
    response.body = outcome.body;
    response.elapsedMs = outcome.elapsedMs;
    co_return response;
}

}  // namespace quillora
