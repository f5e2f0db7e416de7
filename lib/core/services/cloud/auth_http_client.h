#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/services/sync/backend_config.h"

class QNetworkAccessManager;

namespace quillora {

class HttpExchange;

// The sign-in server's JSON calls below "<backend>/auth/v1/". Each carries the project
// key, and the access token where one is given. Failures raise CloudAuthException with
// the server's message; neither the key nor a token is ever part of one.
class AuthHttpClient {
public:
    AuthHttpClient(BackendConfig config, QNetworkAccessManager* network = nullptr);
    ~AuthHttpClient();

    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // The answer's JSON object (empty for an answer without a body).
    QCoro::Task<QJsonObject> post(QString path, QList<QPair<QString, QString>> query, QJsonObject body,
                                  QString accessToken = {});

private:
    QString redact(QString text, const QString& accessToken) const;

    BackendConfig config_;
    std::unique_ptr<HttpExchange> exchange_;
    std::chrono::milliseconds timeout_{30000};
};

}  // namespace quillora
