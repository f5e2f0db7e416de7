#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QNetworkRequest>
#include <QString>
#include <memory>

namespace quillora {

// The body of a request that uploads or is charged for. When a connection closes after
// the whole request went out, the network layer rewinds the body and sends the request
// again on its own: a second upload, a second charge, and one attempt more than the
// caller counts. This body cannot be rewound once it was read to the end, so that resend
// fails instead and the caller's own retry rules decide. Rewinding before the end (a
// connection that failed before the request was out) still works.
class SingleSendBody : public QIODevice {
public:
    explicit SingleSendBody(QByteArray bytes, QObject* parent = nullptr);
    // Reads from `source` (opened for reading, not sequential), which it then owns.
    explicit SingleSendBody(std::unique_ptr<QIODevice> source, QObject* parent = nullptr);
    ~SingleSendBody() override;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

    // Prepares `request` for a body of `size` bytes that is streamed as it is, not
    // buffered (a buffered copy could be sent again).
    static void prepare(QNetworkRequest& request, qint64 size);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> source_;
    bool readToEnd_ = false;
};

}  // namespace quillora
