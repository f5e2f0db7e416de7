/*
 * Streams an HTTP body into a file and reports the outcome as a normal return or one
 * ParakeetException. The readyRead handler and the code after the wait share the file, the byte
 * counts and the failure slot. The first failure recorded wins, since later checks are skipped
 * once it is set. The file is opened only after a 200 status, so a refused download leaves an
 * older file untouched.
 */
#include "core/services/transcription/parakeet/parakeet_archive_download.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <optional>
#include <qcoro/qcoronetworkreply.h>

#include "core/services/transcription/parakeet_exception.h"

namespace quillora {

QCoro::Task<void> ParakeetArchiveDownload::run(QUrl url, QString path, FractionCallback onFraction) {
    const QString address = url.toString();
    auto client = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    // Release downloads answer with a redirect to their storage host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Zero switches off Qt's transfer timeout.
    request.setTransferTimeout(0);
    std::unique_ptr<QNetworkReply> reply(client->get(request));

    QFile file(path);
    std::optional<ParakeetException> failure;
    const auto writeFailure = [&] {
        return ParakeetException(ParakeetException::Cause::writeFailed,
                                 QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString(), path);
    };
    const auto downloadFailure = [](const QString& message) {
        return ParakeetException(ParakeetException::Cause::downloadFailed, message);
    };
    qint64 received = 0;
    qint64 total = -1;
    bool statusChecked = false;

    const auto checkStatus = [&]() -> bool {
        if (statusChecked) return !failure;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status nothing is decided yet: the handler leaves the bytes in the reply, and
        // they are read after the wait.
        if (!status.isValid()) return false;
        statusChecked = true;
        if (status.toInt() != 200) {
            failure = ParakeetException(ParakeetException::Cause::downloadRefused,
                                        QStringLiteral("Download failed with HTTP %1: ").arg(status.toInt()) + address,
                                        QString::number(status.toInt()));
            reply->abort();
            return false;
        }
        // A missing length converts to 0, which counts as unknown: no fractions are reported and
        // the length check is skipped.
        total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            failure = writeFailure();
            reply->abort();
            return false;
        }
        return true;
    };

    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        if (!checkStatus()) return;
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size()) {
            failure = writeFailure();
            reply->abort();
            return;
        }
        received += chunk.size();
        // With 250 of 1000 bytes received this reports 0.25.
        if (total > 0 && onFraction) onFraction(double(received) / double(total));
    });

    co_await qCoro(reply.get()).waitForFinished();
    // A reply without a body, or a redirect whose final answer carries none, never signals readyRead.
    if (!failure) checkStatus();
    // Comes after the status check, so a 404 is reported as refused with its code and not as a
    // general network error.
    if (!failure && reply->error() != QNetworkReply::NoError)
        failure = downloadFailure(QStringLiteral("Download failed: ") + reply->errorString() + QStringLiteral(": ") + address);
    // Past this point without a failure, the status was 200 and the file is open for the write
    // below.
    if (!failure && !statusChecked) failure = downloadFailure(QStringLiteral("Download failed without an answer: ") + address);
    if (!failure) {
        // Collects bytes that no readyRead call has taken.
        const QByteArray rest = reply->readAll();
        if (file.write(rest) != rest.size())
            failure = writeFailure();
        received += rest.size();
    }
    // For example, 900 bytes of an announced 1000 fail here even if the network reported no error.
    if (!failure && total > 0 && received < total)
        failure = downloadFailure(QStringLiteral("Download ended early (%1 of %2 bytes): ").arg(received).arg(total) + address);
    if (!failure && !file.flush())
        failure = writeFailure();
    // File, reply and client are released before the exception or the final callback.
    file.close();
    reply.reset();
    client.reset();
    if (failure) throw *failure;
    if (onFraction) onFraction(1.0);
}

}  // namespace quillora
