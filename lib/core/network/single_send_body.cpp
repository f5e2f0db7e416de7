/*
 * Wraps a readable device so that a request body can be read through once. Reads go to the wrapped
 * source and set a flag when its position reaches its size; from then on seek refuses to go back.
 */
#include "core/network/single_send_body.h"

#include <QBuffer>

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
    return source_->seek(pos) && QIODevice::seek(pos);
}

qint64 SingleSendBody::readData(char* data, qint64 maxSize) {
    const qint64 n = source_->read(data, maxSize);
    // Judged by position: the call that takes the last of 10 bytes sets it, and then seek(0) fails
    // while seek(10) still passes the check in seek.
    if (source_->pos() >= source_->size()) readToEnd_ = true;
    return n;
}

void SingleSendBody::prepare(QNetworkRequest& request, qint64 size) {
    request.setHeader(QNetworkRequest::ContentLengthHeader, size);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
}

}  // namespace quillora
