/*
 * Carries binary messages between the runner and the application through two handler tables keyed
 * by channel name, one for each side. Both directions are queued onto this object's thread, so the
 * handler used is the one registered at delivery, not at sending. Replies are wrapped to run at
 * most once and on that same thread, and a channel without a handler gets an empty reply.
 */
#include "host_messenger.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <memory>

namespace quillora {

namespace {
// Owns the runner's reply callback while the application holds the reply context.
struct PendingAppReply {
    NativeMessenger::ReplyHandler reply;
};

void appReplied(void* replyContext, const uint8_t* data, size_t size) {
    // Takes over the object deliverToApp allocated and frees it on return, so a reply context may
    // be used only once.
    std::unique_ptr<PendingAppReply> pending(static_cast<PendingAppReply*>(replyContext));
    if (!pending) return;
    std::vector<uint8_t> bytes;
    if (data && size) bytes.assign(data, data + size);
    pending->reply(std::move(bytes));
}
}  // namespace

HostMessenger::HostMessenger(QObject* parent) : QObject(parent) {}

HostMessenger::~HostMessenger() = default;

void HostMessenger::post(std::function<void()> work) {
    // Qt drops queued calls when their receiver is destroyed, which is why the posted lambdas may
    // hold a raw pointer to this object.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

NativeMessenger::ReplyHandler HostMessenger::onceOnOwnThread(ReplyHandler reply) {
    // Shared, because copying a std::function copies its captures, and all copies of one reply
    // must see the same flag.
    auto done = std::make_shared<std::atomic_bool>(false);
    QPointer<HostMessenger> self(this);
    return [self, done, reply = std::move(reply)](std::vector<uint8_t> bytes) {
        // The exchange reads and sets the flag in one step, so of two threads replying at once
        // only one gets through.
        if (done->exchange(true)) {
            std::fprintf(stderr, "[Messenger] A reply was sent twice; the second one is dropped\n");
            return;
        }
        if (!reply || !self) return;
        if (QThread::currentThread() == self->thread()) {
            reply(std::move(bytes));
            return;
        }
        QMetaObject::invokeMethod(
            self.data(), [reply, bytes = std::move(bytes)]() mutable { reply(std::move(bytes)); },
            Qt::QueuedConnection);
    };
}

void HostMessenger::send(const std::string& channel, std::vector<uint8_t> message, ReplyHandler onReply) {
    post([this, channel, message = std::move(message), reply = onceOnOwnThread(std::move(onReply))]() mutable {
        deliverToApp(channel, std::move(message), std::move(reply));
    });
}

void HostMessenger::setMessageHandler(const std::string& channel, MessageHandler handler) {
    // The table has no lock and deliveries read it on this object's thread, so handlers must be
    // set there too.
    if (handler) runnerHandlers_[channel] = std::move(handler);
    else runnerHandlers_.erase(channel);
}

void HostMessenger::deliverToRunner(const std::string& channel, std::vector<uint8_t> message, ReplyHandler reply) {
    const auto it = runnerHandlers_.find(channel);
    if (it == runnerHandlers_.end()) {
        reply({});
        return;
    }
    // A copy, so a handler that removes itself while it runs stays alive for this call.
    MessageHandler handler = it->second;
    handler(std::move(message), std::move(reply));
}

void HostMessenger::deliverToApp(const std::string& channel, std::vector<uint8_t> message, ReplyHandler reply) {
    const auto it = appHandlers_.find(channel);
    if (it == appHandlers_.end()) {
        reply({});
        return;
    }
    // Copied, so the entry may be erased or replaced while the application's function runs.
    const AppHandler handler = it->second;
    auto* pending = new PendingAppReply{std::move(reply)};
    handler.function(handler.context, message.data(), message.size(), &appReplied, pending);
}

QuilloraMessenger HostMessenger::appMessenger() {
    QuilloraMessenger messenger{};
    messenger.context = this;
    messenger.send = &HostMessenger::appSend;
    messenger.setMessageHandler = &HostMessenger::appSetMessageHandler;
    return messenger;
}

void HostMessenger::appSend(void* context, const char* channel, const uint8_t* data, size_t size,
                            QuilloraReplyFn reply, void* replyContext) {
    auto* self = static_cast<HostMessenger*>(context);
    std::vector<uint8_t> message;
    // The bytes are copied now, because delivery happens after this call has returned and the
    // caller's buffer may be gone.
    if (data && size) message.assign(data, data + size);
    ReplyHandler toApp;
    // Without a reply function toApp stays empty, and onceOnOwnThread wraps it into a callable
    // that does nothing, so delivery need not test it.
    if (reply) {
        toApp = [reply, replyContext](std::vector<uint8_t> bytes) {
            // An empty reply crosses as null and 0, so an empty answer and a missing handler look
            // alike to the application.
            reply(replyContext, bytes.empty() ? nullptr : bytes.data(), bytes.size());
        };
    }
    self->post([self, name = std::string(channel ? channel : ""), message = std::move(message),
                toApp = self->onceOnOwnThread(std::move(toApp))]() mutable {
        self->deliverToRunner(name, std::move(message), std::move(toApp));
    });
}

void HostMessenger::appSetMessageHandler(void* context, const char* channel, QuilloraMessageHandlerFn handler,
                                         void* handlerContext) {
    auto* self = static_cast<HostMessenger*>(context);
    const std::string name(channel ? channel : "");
    if (handler) self->appHandlers_[name] = AppHandler{handler, handlerContext};
    else self->appHandlers_.erase(name);
}

}  // namespace quillora
