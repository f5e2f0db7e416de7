#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <qcoro/qcorotask.h>

#include "core/services/backup/transfer_progress.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace quillora {

struct BackupDownloadLimits {
    // Without a byte arriving for this long, the download is given up.
    std::chrono::milliseconds timeout{30000};
    qint64 maxBytes = 2ll << 30;
};

// Fetches a database backup with one HTTP GET, streamed to a file. Only secure addresses
// are fetched (plain http only from this machine), redirects included; a server that
// stops sending is given up on, and a body past the size cap is stopped as it arrives.
class BackupDownloader {
public:
    using Limits = BackupDownloadLimits;

    explicit BackupDownloader(QNetworkAccessManager& network, Limits limits = {})
        : network_(network), limits_(limits) {}

    // The HTTP status; for 200 the body is written to `target` (replacing it). Throws
    // DatabaseBackupException (failed) when no answer came, the address or a redirect is
    // refused, the body is too large or the file cannot be written; (cancelled) after cancel().
    // `progress` is told the bytes of a 200 body received, of the length the server
    // announced (none: not known), and the whole body at the end.
    QCoro::Task<int> download(QUrl url, QString target, TransferProgressCallback progress = {});
    // Stops the running download, if any.
    void cancel();

private:
    QNetworkAccessManager& network_;
    Limits limits_;
    QPointer<QNetworkReply> current_;
    bool cancelled_ = false;
};

}  // namespace quillora
