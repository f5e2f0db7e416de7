/*
 * Downloads one address into a file under a size limit and a transfer timeout, and answers the
 * HTTP status. The data goes through a save file that replaces the target only at commit, so a
 * failed, refused or cancelled download leaves an existing target as it was. Handlers on the reply
 * check redirects, size and writes while the coroutine waits; a refusal they note is thrown only
 * once the reply has ended. A status other than 200 is in itself no failure: it is returned, and
 * nothing is saved.
 */
#include "core/services/backup/backup_downloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <memory>
#include <optional>
#include <qcoro/qcoronetworkreply.h>

#include "core/network/secure_address.h"
#include "core/services/backup/database_backup_exception.h"
#include "core/services/backup/transfer_progress_reporter.h"
#include "l10n/locale_format.h"

namespace quillora {

namespace {

using Reason = DatabaseBackupException::Reason;
using Cause = DatabaseBackupException::Cause;

[[noreturn]] void fail(Cause cause, const QString& why, QStringList arguments = {}) {
    throw DatabaseBackupException(Reason::failed, cause, why, std::move(arguments));
}

// The body's length as announced, in the bytes the reply hands out; nothing when not
// announced, or when it counts compressed bytes that arrive unpacked.
std::optional<qint64> announcedLength(const QNetworkReply& reply) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") return std::nullopt;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid()) return std::nullopt;
    return length.toLongLong();
}

}  // namespace

// The flag tells the waiting download why its reply ended; the queued abort is what ends it. With
// no reply in flight only the flag is set, and a later download clears it before its request.
void BackupDownloader::cancel() {
    cancelled_ = true;
    if (current_) QMetaObject::invokeMethod(current_.data(), &QNetworkReply::abort, Qt::QueuedConnection);
}

QCoro::Task<int> BackupDownloader::download(QUrl url, QString target, TransferProgressCallback progress) {
    TransferProgressReporter reporter(std::move(progress));
    if (!SecureAddress::isAllowed(url)) fail(Cause::insecureAddress, QStringLiteral("Only secure (https) addresses can be downloaded from"));
    cancelled_ = false;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        fail(Cause::saveFailed, QStringLiteral("Cannot save the download: %1").arg(file.errorString()));

    QNetworkRequest request(url);
    // Under this policy Qt holds a redirect back until redirectAllowed is emitted, so the handler
    // below sees the new address before it is contacted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // This limits the time without any bytes moving, not the length of the whole download.
    request.setTransferTimeout(int(limits_.timeout.count()));
    QNetworkReply* reply = network_.get(request);
    // The handlers below refer to this frame: they must be gone before it is.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
        // The deletion waits for the event loop, and a signal arriving before it would reach
        // locals that no longer exist.
        r->disconnect();
        r->deleteLater();
    });
    current_ = reply;

    QString refusal;
    Cause refusalCause = Cause::connectionFailed;
    QStringList refusalArguments;
    qint64 received = 0;
    bool writeFailed = false;
    // Aborting from inside a handler would end the wait below while the reply is still
    // inside its own signal: the abort is queued instead, and later data is ignored.
    auto stop = [&](Cause cause, const QString& why, QStringList arguments = {}) {
        // The first refusal stands, so data still arriving before the abort cannot replace its
        // cause.
        if (!refusal.isEmpty()) return;
        refusal = why;
        refusalCause = cause;
        refusalArguments = std::move(arguments);
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const QString largest = QString::number(limits_.maxBytes);
    const QString tooLarge =
        QStringLiteral("The file is larger than %1").arg(LocaleFormat(QStringLiteral("en")).dataSizeLimit(limits_.maxBytes));
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& next) {
        if (SecureAddress::isAllowed(next))
            emit reply->redirectAllowed();
        else
            stop(Cause::insecureRedirect, QStringLiteral("The address redirects to one that is not secure"));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // A missing length reads as 0 and passes here; the running count of received bytes then
        // keeps the limit.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limits_.maxBytes)
            stop(Cause::tooLarge, tooLarge, {largest});
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [&] {
        const QByteArray chunk = reply->readAll();
        if (!refusal.isEmpty()) return;
        received += chunk.size();
        // Counted before the status is looked at, so the body of an error page is limited too.
        if (received > limits_.maxBytes) return stop(Cause::tooLarge, tooLarge, {largest});
        // The body of any other status is read and dropped, so it never reaches the file.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return;
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            return stop(Cause::saveFailed, QStringLiteral("Cannot save the download: %1").arg(file.errorString()));
        }
        // A total of 0 stands for a length that is not known.
        reporter.report(received, announcedLength(*reply).value_or(0));
    });
    if (!reply->isFinished()) co_await reply;
    current_.clear();

    // Checked before the reply's own error: an aborted reply reports a cancelled operation, which
    // would otherwise be taken for a timeout below.
    if (cancelled_) throw DatabaseBackupException(Reason::cancelled, Cause::cancelled, QStringLiteral("The download was cancelled"));
    if (!refusal.isEmpty()) fail(refusalCause, refusal, refusalArguments);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // With cancelling and refusals ruled out above, a cancelled operation without a status is
        // taken as the transfer timeout. Dividing by 1000.0 keeps fractions, so 1500 ms reads as
        // 1.5.
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            const QString seconds = QString::number(limits_.timeout.count() / 1000.0);
            fail(Cause::timedOut, QStringLiteral("The server did not answer within %1 s").arg(seconds), {seconds});
        }
        fail(Cause::connectionFailed, reply->errorString());
    }
    if (status.toInt() == 200) {
        if (reply->error() != QNetworkReply::NoError) fail(Cause::connectionFailed, reply->errorString());
        // Bytes that no readyRead handler took are still in the reply and belong to the file, so
        // the checks below count them as well.
        const QByteArray rest = reply->readAll();
        if (received + rest.size() > limits_.maxBytes) fail(Cause::tooLarge, tooLarge, {largest});
        // A connection closed early can end the reply without an error: the start of a
        // database, cut anywhere, may still pass for a whole one.
        const std::optional<qint64> announced = announcedLength(*reply);
        // With 900 bytes received, 50 left over and 1000 announced, 950 falls short and the
        // download fails. Without an announced length there is nothing to compare.
        if (announced && received + rest.size() < *announced) {
            const QString got = QString::number(received + rest.size());
            const QString expected = QString::number(*announced);
            fail(Cause::downloadIncomplete, QStringLiteral("The download ended after %1 of %2 bytes").arg(got, expected),
                 {got, expected});
        }
        // The commit comes last because it puts the file in the target's place; a short write
        // skips it.
        if (writeFailed || file.write(rest) != rest.size() || !file.commit())
            fail(Cause::saveFailed, QStringLiteral("Cannot save the download: %1").arg(file.errorString()));
        // Both figures are the final count, so the progress ends as complete even when no length
        // was announced.
        reporter.report(received + rest.size(), received + rest.size());
    }
    co_return status.toInt();
}

}  // namespace quillora
