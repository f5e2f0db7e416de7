#pragma once

#include "core/services/cloud/cloud_auth_session.h"

namespace quillora {

// The sign-in of a build without a configured backend: nobody is ever signed in and the
// stream of changes is empty.
class OfflineCloudAuth : public CloudAuthSession {
    Q_OBJECT
public:
    using CloudAuthSession::CloudAuthSession;
    QCoro::Task<void> initialize() override;
    std::optional<CloudUser> currentUser() const override { return std::nullopt; }
    bool hasAuthStream() const override { return false; }
};

}  // namespace quillora
