#include "core/services/backup/backup_downloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

#include "core/services/backup/database_backup_exception.h"

namespace quillora {

QCoro::Task<int> BackupDownloader::download(QUrl url, QString target) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> reply = network_.get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.data();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw DatabaseBackupException(DatabaseBackupException::Reason::failed, reply->errorString());
    if (status.toInt() == 200) {
        const QByteArray body = reply->readAll();
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
            throw DatabaseBackupException(DatabaseBackupException::Reason::failed,
                                          QStringLiteral("Cannot save the download: %1").arg(file.errorString()));
    }
    co_return status.toInt();
}

}  // namespace quillora
