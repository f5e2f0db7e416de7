/*
 * Relays sign-in changes as a stream that ends at most once: a zero-delay timer emits the present
 * user, then either finishes or subscribes to later changes.
 */
#include "core/services/cloud/current_user_stream.h"

#include <QTimer>

namespace quillora {

CurrentUserStream::CurrentUserStream(CloudAuthSession& auth, QObject* parent) : QObject(parent), auth_(&auth) {
    QTimer::singleShot(0, this, [this] {
        // Null when the sign-in object was destroyed before the event loop got here.
        if (!auth_) return finish();
        emitUser(auth_->currentUser());
        if (!auth_->hasAuthStream()) return finish();
        connect(auth_, &CloudAuthSession::authStateChanged, this, &CurrentUserStream::emitUser);
        connect(auth_, &CloudAuthSession::authStreamEnded, this, &CurrentUserStream::finish);
        connect(auth_, &CloudAuthSession::authStreamFailed, this, [this](const QString& error) {
            if (!done_) emit failed(error);
        });
    });
}

void CurrentUserStream::emitUser(std::optional<CloudUser> user) {
    if (done_) return;
    latest_ = user;
    hasValue_ = true;
    emit userChanged(user);
}

void CurrentUserStream::finish() {
    if (done_) return;
    // Set before the signal, so a listener that leads back here finds the stream already ended.
    done_ = true;
    if (auth_) disconnect(auth_, nullptr, this, nullptr);
    emit done();
}

}  // namespace quillora
