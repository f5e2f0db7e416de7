/*
 * Sends one audio file and its form fields as a multipart POST and hands back the provider's
 * answer. post() copies its arguments into an Upload, runs sendUpload() on the network thread and
 * awaits the outcome on the caller's side. An outcome without a complete answer becomes a
 * SpeechToTextTransportError, while an HTTP error status comes back as an ordinary Response for
 * the caller to judge. The join helper that builds endpoint URLs is defined here too.
 */
#include "core/services/transcription/speech_to_text_uploader.h"

#include "core/network/http_exchange.h"
#include "core/network/network_thread.h"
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
    // Only the last path component is sent, so the local folders stay private: /tmp/a"b.m4a goes
    // out as a_b.m4a.
    QString name = QFileInfo(path).fileName();
    for (QChar& c : name)
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char('_');
    return name.toUtf8();
}

// The name goes into the header unescaped, so it must hold no quotes or line breaks. The value is
// the part's body and needs no escaping.
QHttpPart formField(const QByteArray& name, const QByteArray& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value);
    return part;
}

// Holds everything by value, because it crosses to another thread and must not refer back to the
// caller's arguments.
struct Upload {
    QUrl url;
    SpeechToTextUploader::Fields headers;
    SpeechToTextUploader::Fields fields;
    QString filePath;
    HttpTimeouts timeouts;
};

// Runs on the network thread: the file, the body and the reply all live there.
QCoro::Task<HttpOutcome> sendUpload(QNetworkAccessManager& network, Upload upload) {
    // Opened before anything is built or sent, so an unreadable file fails without a request going
    // out.
    auto file = std::make_unique<QFile>(upload.filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw SpeechToTextTransportError("the audio file could not be opened for reading");

    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"") + safeFileName(upload.filePath) + '"');
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    // A recording is uploaded once per attempt: the network layer may not send it again.
    auto* body = new SingleSendBody(std::move(file), multipart.get());
    filePart.setBodyDevice(body);
    multipart->append(filePart);
    // The form fields follow the audio part in the body, in the order the caller listed them.
    for (const auto& [name, value] : upload.fields) multipart->append(formField(name, value));

    QNetworkRequest request(upload.url);
    for (const auto& [name, value] : upload.headers) request.setRawHeader(name, value);

    // Not shared: the exchange is made for one request.
    HttpExchange exchange(&network);
    TraceMarks::mark("stt: request posted");
    // The exchange is a local of this coroutine, so the post has to be awaited here: returning its
    // task instead would destroy the exchange while the request is still running.
    auto posting = exchange.post(request, std::move(multipart), upload.timeouts);
    co_return co_await posting;
}

}  // namespace

// The path must begin with a slash, as the base's trailing ones are removed: base path "/proxy/"
// with "/v1/x" gives "/proxy/v1/x", and a bare host gives "/v1/x".
QUrl SpeechToTextEndpoints::join(const QUrl& base, const QString& path) {
    QUrl url = base;
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
    url.setPath(prefix + path);
    return url;
}

SpeechToTextUploader::SpeechToTextUploader(NetworkThread* network, int headTimeoutMs, int bodyTimeoutMs)
    : _network(network), _headTimeoutMs(headTimeoutMs), _bodyTimeoutMs(bodyTimeoutMs) {}

QCoro::Task<SpeechToTextUploader::Response> SpeechToTextUploader::post(const QUrl& url, const Fields& headers,
                                                                        const Fields& fields, const QString& filePath) const {
    TraceMarks::mark("stt: upload begins");
    // The reference parameters are copied before the first suspension and not read after it.
    Upload upload{url, headers, fields, filePath,
                  HttpTimeouts{std::chrono::milliseconds(_headTimeoutMs), std::chrono::milliseconds(_bodyTimeoutMs)}};
    NetworkThread::Work<HttpOutcome> work = [upload = std::move(upload)](QNetworkAccessManager& network) {
        // Passed by value, so the coroutine owns its copy and does not depend on this lambda's
        // captures staying alive.
        return sendUpload(network, upload);
    };
    HttpOutcome outcome;
    try {
        auto sending = _network->run(std::move(work));
        outcome = co_await sending;
    } catch (const NetworkThreadStopped&) {
        // Closing down with the upload out: the same end as a request the manager dropped.
        outcome.kind = HttpOutcomeKind::cancelled;
        outcome.error = QNetworkReply::OperationCanceledError;
    }
    TraceMarks::mark("stt: answer read");

    // Checked ahead of the general case so that a timeout keeps its own wording, and headReceived
    // tells which of the two waits ran out.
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
