/*
 * Wraps an upload body in a device that refuses to rewind once its source has been read to the
 * end, so that Qt cannot silently send the same request twice. sendKeyed builds and sends such a
 * request, and errorText words the error that a refused repeat leads to.
 */
#include "core/helpers/single_send_body.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace quillora {

namespace {

std::unique_ptr<QIODevice> bufferOf(QByteArray bytes) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(std::move(bytes));
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

}  // namespace

SingleSendBody::SingleSendBody(QByteArray bytes, QObject* parent) : SingleSendBody(bufferOf(std::move(bytes)), parent) {}

SingleSendBody::SingleSendBody(std::unique_ptr<QIODevice> source, QObject* parent)
    : QIODevice(parent), source_(std::move(source)) {
    open(QIODevice::ReadOnly);
}

SingleSendBody::~SingleSendBody() = default;

qint64 SingleSendBody::size() const { return source_->size(); }

bool SingleSendBody::seek(qint64 pos) {
    if (readToEnd_ && pos < size()) return false;
    // The source and the base class each keep a position; both must move, or later reads would
    // start at the wrong byte.
    return source_->seek(pos) && QIODevice::seek(pos);
}

qint64 SingleSendBody::readData(char* data, qint64 maxSize) {
    const qint64 n = source_->read(data, maxSize);
    // The mark follows the source, which the base class's read-ahead may bring to its end before
    // the reader has taken every byte.
    if (source_->pos() >= source_->size()) readToEnd_ = true;
    return n;
}

void SingleSendBody::prepare(QNetworkRequest& request, qint64 size) {
    request.setHeader(QNetworkRequest::ContentLengthHeader, size);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
}

QNetworkReply* SingleSendBody::sendKeyed(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& verb,
                                         const QByteArray& body) {
    // Following a redirect would mean a second request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // With size 0 the test in seek could refuse nothing, so no device is needed.
    if (body.isEmpty()) return network.sendCustomRequest(request, verb);
    prepare(request, body.size());
    auto* device = new SingleSendBody(body);
    QNetworkReply* reply = network.sendCustomRequest(request, verb, device);
    // The device must live as long as the upload; the reply now deletes it.
    device->setParent(reply);
    return reply;
}

QString SingleSendBody::errorText(const QNetworkReply& reply) {
    if (reply.error() == QNetworkReply::ContentReSendError)
        return QStringLiteral("the connection closed before the answer arrived");
    return reply.errorString();
}

}  // namespace quillora
