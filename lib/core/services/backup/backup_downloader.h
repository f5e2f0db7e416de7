#pragma once

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace quillora {

// Fetches a database backup with one HTTP GET.
class BackupDownloader {
public:
    explicit BackupDownloader(QNetworkAccessManager& network) : network_(network) {}

    // The HTTP status; for 200 the body is written to `target` (replacing it). Throws
    // DatabaseBackupException (failed) when no answer came or the file cannot be written.
    QCoro::Task<int> download(QUrl url, QString target);

private:
    QNetworkAccessManager& network_;
};

}  // namespace quillora
