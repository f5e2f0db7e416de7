#pragma once

#include <QString>

namespace quillora {

// The signed-in backend user as the REST calls need it: the id names the rows, the
// token authorises the request. The token is a secret and is never logged.
struct BackendSession {
    QString userId;
    QString accessToken;
};

}  // namespace quillora
