#pragma once

#include <QUrl>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/helpers/connectivity_checker.h"

namespace quillora {

// Answers what kind of connection the device has now, and whether a host answers at all.
class NetworkService {
public:
    // Without a checker the system's connectivity is asked.
    explicit NetworkService(std::shared_ptr<ConnectivityChecker> checker = nullptr);

    // A connection can count as both.
    bool isOnWifi();
    bool isOnMobileData();

    // True when the server at `url` sends any HTTP answer within `timeout`; false for a
    // refused connection, an unknown host, a broken TLS handshake or silence.
    QCoro::Task<bool> canReach(QUrl url, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    std::shared_ptr<ConnectivityChecker> checker_;
};

}  // namespace quillora
