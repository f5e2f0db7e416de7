/*
 * Downloads a model file as a coroutine that sends one request, sleeps until the reply ends, then
 * checks the partial file and renames it. While it sleeps, signal handlers write arriving bytes
 * and record the first failure in a shared Transfer, which the coroutine reads once it wakes.
 * Cancelling, a stall and the loss of the reply or the service all lead back to that same wake-up,
 * so clean-up happens in one place. After each wait the code must check that the service still
 * lives before it touches a member.
 */
#include "core/services/transcription/whisper/model_download_service.h"

#include "core/services/transcription/whisper/checksum_mismatch_exception.h"
#include "core/services/transcription/whisper/model_download_exception.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/utils/logger.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <coroutine>
#include <utility>

namespace quillora {

namespace {

void print(const QString& message) { Logger::print(QStringLiteral("[ModelDownload] ") + message); }

// Reads the file through the hash piece by piece, so a large model is not loaded into memory. A
// file that cannot be opened gives an empty string, which then fails the comparison with the
// expected digest.
QString digestOf(const QString& path, QCryptographicHash::Algorithm algorithm) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(algorithm);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Thrown only to reach the clean-up in downloadModel, whose catch block turns it into a false
// result; callers do not see it.
ModelDownloadException cancelledError(const QUrl& url) {
    return ModelDownloadException(ModelDownloadException::Cause::cancelled, QStringLiteral("Download cancelled"), url);
}

}  // namespace

// State of one download, owned by its coroutine and, until it ends or is cancelled, by _current. A
// cancelled transfer can therefore finish unwinding while a new one runs with its own state.
struct ModelDownloadService::Transfer {
    QString modelName;
    QUrl url;
    Progress onProgress;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QTimer> stallTimer;
    std::unique_ptr<QFile> sink;
    QString partialPath;  // empty once forgotten: nothing of this transfer is deleted then
    bool cancelled = false;
    bool headHandled = false;
    bool partialWasWhole = false;  // the server says the partial file already holds it all
    // The first failure, in English for the logs. Once set, _write discards further data and
    // _finish throws.
    std::optional<QString> failure;
    ModelDownloadException::Cause failureCause = ModelDownloadException::Cause::connectionFailed;
    QStringList failureArguments;
    // Set only when the server refused with a status; it decides which exception constructor
    // _finish uses.
    std::optional<int> httpStatus;
    // Bytes already on disk when the transfer started; back to 0 if the server sends the whole
    // file again.
    qint64 offset = 0;
    // Counts the resumed part too: with 1000 bytes on disk and 500 new ones this is 1500,
    // comparable with total.
    qint64 received = 0;
    std::optional<qint64> total;
    QElapsedTimer sinceReport;
    std::coroutine_handle<> waiting;  // the download, while it waits for the reply's end

    // Whoever comes first resumes the download: the reply's end, its deletion, the service's.
    void wake() {
        // The handle is cleared before resuming, so a second caller finds nothing and the
        // coroutine is not resumed twice.
        if (const std::coroutine_handle<> download = std::exchange(waiting, {})) download.resume();
    }

    void report(std::optional<double> fraction) {
        if (onProgress) onProgress(received, total, fraction);
        sinceReport.restart();
    }
    std::optional<double> fraction() const {
        // An unknown or zero total gives no fraction, which also avoids a division by zero; 50 of
        // 200 bytes gives 0.25.
        if (!total || *total < 1) return std::nullopt;
        return static_cast<double>(received) / static_cast<double>(*total);
    }
    void fail(ModelDownloadException::Cause cause, const QString& message, QStringList arguments = {}) {
        // Only the first failure is kept. The abort below makes the reply report an error of its
        // own, which must not hide the real cause, such as a full disk.
        if (!failure) {
            failure = message;
            failureCause = cause;
            failureArguments = std::move(arguments);
        }
        if (reply) reply->abort();
    }
    void failWithStatus(int status) {
        if (!failure) httpStatus = status;
        fail(ModelDownloadException::Cause::refused, QStringLiteral("HTTP %1 while downloading the model").arg(status));
    }
};

struct ModelDownloadService::ReplyEnd {
    Transfer& transfer;
    // No suspension when the reply has gone or has already finished, as no later signal could be
    // relied on to wake the download.
    bool await_ready() const noexcept { return !transfer.reply || transfer.reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> download) noexcept { transfer.waiting = download; }
    void await_resume() const noexcept {}
};

ModelDownloadService::ModelDownloadService(QNetworkAccessManager& network, QUrl repositoryBase, DigestLookup digests)
    : _network(network), _repositoryBase(std::move(repositoryBase)), _digests(std::move(digests)) {
    if (!_digests) _digests = [](WhisperModel model) { return WhisperModels::digest(model); };
}

// Ending the life token comes first, so that the downloads resumed below see it and leave the
// members alone. cancel() reaches only the current transfer; the loop also wakes those cancelled
// earlier that still wait.
ModelDownloadService::~ModelDownloadService() {
    _life.end();
    cancel();
    // Every download still waiting resumes now, finds its transfer cancelled and the
    // service gone, and ends without touching it.
    for (const std::weak_ptr<Transfer>& started : std::exchange(_started, {}))
        if (const std::shared_ptr<Transfer> transfer = started.lock()) transfer->wake();
}

// Empty as soon as cancel() returns, even if the cancelled download has not yet finished
// unwinding.
std::optional<QString> ModelDownloadService::currentModel() const {
    if (!_current) return std::nullopt;
    return _current->modelName;
}

// Claims _current, sends the request, waits for the reply, verifies and renames. Everything that
// can fail after the claim sits in the try block, so that _current is released and the files are
// tidied on each path. The bridge is used only before the first wait.
QCoro::Task<bool> ModelDownloadService::downloadModel(WhisperModel model, WhisperBridge& bridge, Progress onProgress) {
    const QString name = WhisperModels::name(model);
    // A second request is refused, not queued, and its progress callback is dropped.
    if (_current) {
        print(QStringLiteral("Download already in progress for %1, ignoring request for %2").arg(_current->modelName, name));
        co_return false;
    }
    const LifeToken alive = _life.token();
    auto transfer = std::make_shared<Transfer>();
    transfer->modelName = name;
    transfer->onProgress = std::move(onProgress);
    transfer->url = WhisperModels::downloadUri(model, _repositoryBase);
    _current = transfer;
    // Drops entries of ended downloads, so the list does not grow with each start.
    std::erase_if(_started, [](const std::weak_ptr<Transfer>& started) { return started.expired(); });
    _started.push_back(transfer);

    QString target;
    try {
        if (model == WhisperModel::none) throw ModelDownloadException(ModelDownloadException::Cause::noModel, QStringLiteral("The model none has no file"), {});
        // Until partialPath is set below, a failure deletes nothing on disk.
        target = bridge.getPath(model);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            throw ModelDownloadException(ModelDownloadException::Cause::saveFailed,
                                         QStringLiteral("Could not create the model folder for ") + target, transfer->url);
        transfer->partialPath = target + QStringLiteral(".part");
        const QFileInfo partial(transfer->partialPath);
        if (partial.exists() && partial.size() >= 1) {
            transfer->offset = partial.size();
            print(QStringLiteral("Found partial download: %1 bytes, attempting resume").arg(transfer->offset));
        }

        QNetworkRequest request(transfer->url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(0);  // the stall timer below watches the transfer
        if (transfer->offset > 0) {
            // An open-ended range: a partial file of 1000 bytes asks for "bytes=1000-".
            request.setRawHeader("Range", "bytes=" + QByteArray::number(transfer->offset) + "-");
            print(QStringLiteral("Requesting resume from byte %1").arg(transfer->offset));
        }
        QNetworkReply* reply = _network.get(request);
        transfer->reply = reply;
        Transfer* raw = transfer.get();
        transfer->stallTimer = std::make_unique<QTimer>();
        transfer->stallTimer->setSingleShot(true);
        transfer->stallTimer->setInterval(_stallTimeoutMs);
        // For the message only: 60000 ms reads as 60 s, and anything under a second as 1 s instead
        // of 0.
        const int stallSeconds = std::max(1, _stallTimeoutMs / 1000);
        QObject::connect(transfer->stallTimer.get(), &QTimer::timeout, reply, [raw, stallSeconds] {
            raw->fail(ModelDownloadException::Cause::stalled,
                      QStringLiteral("Download stalled: no data received for %1 s").arg(stallSeconds),
                      {QString::number(stallSeconds)});
        });
        // Data restarts the stall timer before it is written, so the time-out measures silence and
        // not the total duration.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, raw] {
            raw->stallTimer->start();
            _write(*raw);
        });
        // Arriving headers count as a sign of life as well.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [raw] { raw->stallTimer->start(); });
        // Weak, because a queued call may arrive after the download has ended and its Transfer is
        // gone.
        const std::weak_ptr<Transfer> weak = transfer;
        // Queued: the download goes on outside the reply's own signal, which a cancel emits.
        QObject::connect(
            reply, &QNetworkReply::finished, reply,
            [weak] {
                if (const std::shared_ptr<Transfer> t = weak.lock()) t->wake();
            },
            Qt::QueuedConnection);
        // A reply deleted before it ended (its network manager went first) ends the wait too.
        QObject::connect(reply, &QObject::destroyed, [weak] {
            const std::shared_ptr<Transfer> t = weak.lock();
            // The usual deleteLater at the end of a download also lands here; nobody waits then,
            // so nothing is to be done.
            if (!t || !t->waiting) return;
            // The failure is recorded before the wake-up, because _finish throws it before it
            // would ask the vanished reply for its error.
            t->fail(ModelDownloadException::Cause::connectionFailed, QStringLiteral("The connection was closed"));
            t->wake();
        });
        transfer->stallTimer->start();
        co_await ReplyEnd{*transfer};
        // Stopped here so that the time spent hashing does not count as a stall.
        transfer->stallTimer->stop();
        // Must precede _finish, which is a member of a service that may no longer exist.
        if (!alive) throw cancelledError(transfer->url);

        if (!transfer->cancelled) _finish(transfer);
        // Asked again because the progress callback, which _finish runs, may itself have called
        // cancel().
        if (transfer->cancelled) throw cancelledError(transfer->url);
        reply->deleteLater();
        // From here on cancel() and _cleanUp have no reply to abort; a cancel during the hashing
        // only sets the flag checked after it.
        transfer->reply = nullptr;

        // Checked while it is still the partial file: a crash before the rename leaves
        // nothing that counts as a model.
        if (const std::optional<ModelDigest> expected = _digests(model)) {
            // Hashing runs on a pool thread while the event loop goes on, so the user may cancel
            // or the service may go meanwhile; hence the check after the wait.
            auto hashing = QtConcurrent::run(digestOf, transfer->partialPath, expected->algorithm);
            const QString computed = co_await hashing;
            if (!alive || transfer->cancelled) throw cancelledError(transfer->url);
            // The computed digest is lower-case hex, so the expected one is lowered before
            // comparing. A mismatch deletes the partial file through the catch block, and the next
            // attempt starts from byte 0.
            if (computed != expected->hex.toLower())
                throw ChecksumMismatchException(expected->hex, computed, WhisperModels::fileId(model));
            print(QStringLiteral("Checksum verified for ") + WhisperModels::fileId(model));
        }

        // QFile::rename does not overwrite, so an existing model has to go first. If it cannot be
        // removed, the rename below fails and reports the error.
        if (QFileInfo::exists(target) && !QFile::remove(target)) print(QStringLiteral("Failed to delete old model file ") + target);
        if (!QFile::rename(transfer->partialPath, target))
            throw ModelDownloadException(ModelDownloadException::Cause::saveFailed,
                                         QStringLiteral("Could not move the downloaded model into place: ") + target,
                                         transfer->url);
        transfer->partialPath.clear();
    } catch (...) {
        _cleanUp(*transfer);
        // The token is tested before the member is read. After a cancel, _current may already
        // belong to a newer download, which must keep its claim.
        if (alive && _current == transfer) _current.reset();
        if (transfer->cancelled || !alive) co_return false;
        throw;
    }
    if (_current == transfer) _current.reset();
    co_return true;
}

// Runs once, before the first byte is written: judges the status, works out the total and opens
// the partial file. A return without a sink makes _write discard the body.
void ModelDownloadService::_handleHead(Transfer& t) {
    if (t.headHandled) return;
    t.headHandled = true;
    const QVariant statusValue = t.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid()) return;  // no answer at all: the finish reports the network error
    const int status = statusValue.toInt();
    const QVariant lengthValue = t.reply->header(QNetworkRequest::ContentLengthHeader);
    std::optional<qint64> length;
    if (lengthValue.isValid()) length = lengthValue.toLongLong();

    if (status == 206) {
        // For "bytes 1000-4999/5000" the captures are the start, 1000, and the full size, 5000. A
        // range with "*" as its size does not match and falls back to the length.
        static const QRegularExpression range(QStringLiteral("bytes (\\d+)-\\d+/(\\d+)"));
        const auto match = range.match(QString::fromLatin1(t.reply->rawHeader("Content-Range")));
        if (match.hasMatch()) {
            // Appending a body that starts elsewhere would corrupt the file.
            if (match.captured(1).toLongLong() != t.offset)
                return t.fail(ModelDownloadException::Cause::connectionFailed,
                              QStringLiteral("The server resumed at byte %1 instead of %2").arg(match.captured(1)).arg(t.offset));
            t.total = match.captured(2).toLongLong();
        } else if (length) {
            // The length of a 206 answer covers only the rest: 1000 bytes on disk plus 4000
            // announced make 5000.
            t.total = t.offset + *length;
        }
    } else if (status == 416 && t.offset > 0) {
        // A partial file that is already whole (a transfer that ended just before its check,
        // or a crash there): the digest decides whether it is the model.
        static const QRegularExpression whole(QStringLiteral("bytes \\*/(\\d+)"));
        const auto match = whole.match(QString::fromLatin1(t.reply->rawHeader("Content-Range")));
        if (!match.hasMatch() || match.captured(1).toLongLong() != t.offset)
            return t.failWithStatus(status);
        t.partialWasWhole = true;
        t.total = t.offset;
        t.received = t.offset;
        t.report(t.fraction());
        return;
    } else if (status == 200) {
        // The server ignored the range and sends the file from its first byte. Resetting the
        // offset makes the open below truncate instead of append.
        if (t.offset > 0) {
            print(QStringLiteral("Server does not support resume, starting from scratch"));
            QFile::remove(t.partialPath);
            t.offset = 0;
        }
        // Without a usable length the total stays unknown: progress has no fraction and _finish
        // cannot compare sizes.
        if (length && *length >= 1) t.total = *length;
    } else {
        return t.failWithStatus(status);
    }

    t.sink = std::make_unique<QFile>(t.partialPath);
    // Unbuffered, so what a cancelled transfer keeps on disk is exactly what arrived.
    const QIODevice::OpenMode mode =
        QIODevice::Unbuffered | (t.offset > 0 ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate));
    if (!t.sink->open(mode))
        return t.fail(ModelDownloadException::Cause::saveFailed,
                      QStringLiteral("Could not open the partial model file: ") + t.sink->errorString());
    t.received = t.offset;
    // This first report also starts sinceReport, which _write reads to space out later ones. The
    // callback may cancel and so close the sink, which _write checks for.
    t.report(t.fraction());
}

void ModelDownloadService::_write(Transfer& t) {
    if (t.cancelled || t.failure || !t.reply) return;
    _handleHead(t);
    // The body is still read and thrown away, so an error page or unwanted data neither reaches
    // the file nor piles up in the reply.
    if (t.failure || t.partialWasWhole || !t.sink || !t.sink->isOpen()) {
        t.reply->readAll();
        return;
    }
    const QByteArray chunk = t.reply->readAll();
    if (chunk.isEmpty()) return;
    // A short write, as on a full disk, would leave a gap in the file, so it ends the transfer.
    if (t.sink->write(chunk) != chunk.size())
        return t.fail(ModelDownloadException::Cause::saveFailed,
                      QStringLiteral("Could not write the model file: ") + t.sink->errorString());
    t.received += chunk.size();
    // Limits how often the callback runs; bytes skipped here are covered by a later report or by
    // the final one in _finish.
    if (t.sinceReport.elapsed() >= kProgressIntervalMs) t.report(t.fraction());
}

// Decides, once the reply has ended, whether the partial file is complete: returns quietly if so,
// throws otherwise. Recorded failures come first, since the error they caused in the reply says
// less.
void ModelDownloadService::_finish(const std::shared_ptr<Transfer>& transfer) {
    Transfer& t = *transfer;
    _write(t);  // the last bytes, and the head of a reply that had no body
    if (t.failure && t.httpStatus) throw ModelDownloadException(*t.failure, t.url, *t.httpStatus);
    if (t.failure) throw ModelDownloadException(t.failureCause, *t.failure, t.url, t.failureArguments);
    // Has to come before the check of the reply's error, because Qt reports a 416 status as an
    // error too.
    if (t.partialWasWhole) {
        t.report(1.0);
        return;
    }
    if (t.reply->error() != QNetworkReply::NoError)
        throw ModelDownloadException(ModelDownloadException::Cause::connectionFailed,
                                     QStringLiteral("Download interrupted: ") + t.reply->errorString(), t.url);
    if (!t.sink)
        throw ModelDownloadException(ModelDownloadException::Cause::connectionFailed, QStringLiteral("The server sent no answer"), t.url);
    if (!t.sink->flush())
        throw ModelDownloadException(ModelDownloadException::Cause::saveFailed,
                                     QStringLiteral("Could not write the model file: ") + t.sink->errorString(), t.url);
    t.sink->close();
    // Catches a connection that closed early without an error: 4000 bytes received of 5000
    // announced is incomplete.
    if (t.total && t.received != *t.total)
        throw ModelDownloadException(ModelDownloadException::Cause::incomplete,
                                     QStringLiteral("Download incomplete: received %1 of %2 bytes").arg(t.received).arg(*t.total),
                                     t.url, {QString::number(t.received), QString::number(*t.total)});
    // Reports completion even when the total was never known.
    t.report(1.0);
    if (t.offset > 0) print(QStringLiteral("Resume completed: downloaded %1 additional bytes").arg(t.received - t.offset));
}

void ModelDownloadService::_closeSink(Transfer& t) {
    if (!t.sink) return;
    if (t.sink->isOpen()) {
        if (!t.sink->flush()) print(QStringLiteral("Failed to flush sink: ") + t.sink->errorString());
        t.sink->close();
        if (t.sink->error() != QFileDevice::NoError) print(QStringLiteral("Failed to close sink: ") + t.sink->errorString());
    }
    t.sink.reset();
}

// Static and confined to the Transfer, so it can run after the service is gone. The sink is closed
// before the removal, because Windows refuses to delete an open file.
void ModelDownloadService::_cleanUp(Transfer& t) {
    _closeSink(t);
    if (!t.partialPath.isEmpty() && QFileInfo::exists(t.partialPath) && !QFile::remove(t.partialPath))
        print(QStringLiteral("Failed to delete temp file during cleanup: ") + t.partialPath);
    t.partialPath.clear();
    if (t.reply) {
        t.reply->abort();
        t.reply->deleteLater();
        t.reply = nullptr;
    }
}

void ModelDownloadService::cancel() {
    if (!_current) return;
    // Taking the transfer out of _current first lets a new download start at once, while the local
    // pointer keeps this one alive through the abort.
    std::shared_ptr<Transfer> transfer = std::move(_current);
    transfer->cancelled = true;
    // The partial file is forgotten before the connection closes, so the transfer's own
    // clean-up, which may run inside the abort, finds nothing to delete.
    _closeSink(*transfer);
    transfer->partialPath.clear();
    print(QStringLiteral("Keeping partial file for resume"));
    // The finished signal is queued, so the waiting downloadModel resumes later from the event
    // loop, sees the flag and returns false.
    if (transfer->reply) transfer->reply->abort();
}

}  // namespace quillora
