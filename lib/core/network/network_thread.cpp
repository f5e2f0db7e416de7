#include "core/network/network_thread.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>

namespace quillora {

NetworkThread::NetworkThread() {
    thread_.setObjectName(QStringLiteral("network"));
    context_ = new QObject();
    context_->moveToThread(&thread_);
    thread_.start();
    // Made on its thread, so that its sockets and timers belong there.
    QMetaObject::invokeMethod(
        context_, [this] { manager_ = new QNetworkAccessManager(); }, Qt::BlockingQueuedConnection);
}

NetworkThread::~NetworkThread() {
    stopping_ = true;
    // An aborted reply finishes, which resumes the work awaiting it, perhaps through an
    // event of the thread's: the manager goes only in a later turn of its loop.
    QMetaObject::invokeMethod(
        context_,
        [this] {
            for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) reply->abort();
        },
        Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        context_,
        [this] {
            delete manager_;
            manager_ = nullptr;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete context_;
}

bool NetworkThread::dispatch(std::function<void(QNetworkAccessManager*)> job) {
    if (stopping_) return false;
    return QMetaObject::invokeMethod(context_, [this, job = std::move(job)] { job(manager_); });
}

void NetworkThread::post(std::function<void(QNetworkAccessManager&)> job) {
    dispatch([job = std::move(job)](QNetworkAccessManager* manager) {
        if (manager) job(*manager);
    });
}

}  // namespace quillora
