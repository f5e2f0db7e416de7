/*
 * Asks the checker afresh for the connection kinds on each call, and probes a server with one HEAD
 * request that counts as reached once a status code comes back.
 */
#include "core/helpers/network_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

#include "core/helpers/system_connectivity_checker.h"

namespace quillora {

NetworkService::NetworkService(std::shared_ptr<ConnectivityChecker> checker)
    : checker_(checker ? std::move(checker) : std::make_shared<SystemConnectivityChecker>()) {}

bool NetworkService::isOnWifi() { return checker_->currentKinds().contains(ConnectionKind::wifi); }

bool NetworkService::isOnMobileData() { return checker_->currentKinds().contains(ConnectionKind::mobile); }

QCoro::Task<bool> NetworkService::canReach(QUrl url, std::chrono::milliseconds timeout) {
    if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")))
        co_return false;
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    // A redirect is an answer too: a 301 counts at once, and the result does not depend on the
    // server it points to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* sent = network.head(request);
    // Declared after `network`, so the reply is deleted before the manager that created it.
    std::unique_ptr<QNetworkReply> reply(co_await sent);
    // Any status, even an error page, proves that the server is there.
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

}  // namespace quillora
