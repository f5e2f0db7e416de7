#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

#include "core/services/cloud/cloud_auth_session.h"

namespace quillora {

// The signed-in user as a stream: first the user signed in now (or none), then the user
// of every sign-in change. Values are delivered on the event loop after creation, so a
// listener connected right after creating the stream sees the first one too.
class CurrentUserStream : public QObject {
    Q_OBJECT
public:
    explicit CurrentUserStream(CloudAuthSession& auth, QObject* parent = nullptr);

    // The last value emitted; none before the first.
    std::optional<CloudUser> latest() const { return latest_; }
    bool hasValue() const { return hasValue_; }
    bool isDone() const { return done_; }

signals:
    void userChanged(std::optional<quillora::CloudUser> user);
    void done();
    void failed(const QString& error);

private:
    void emitUser(std::optional<CloudUser> user);
    void finish();

    QPointer<CloudAuthSession> auth_;
    std::optional<CloudUser> latest_;
    bool hasValue_ = false;
    bool done_ = false;
};

}  // namespace quillora
