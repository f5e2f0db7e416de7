/*
 * Carries method calls over the messenger's C callbacks in both directions. Outgoing, invokeMethod
 * encodes the call, sends it with a heap-allocated promise as context, and resumes when
 * replyReceived fulfils that promise. Incoming, onMessage decodes the bytes and starts answerCall,
 * which awaits the handler and passes its encoded response to the reply function. The callbacks
 * get raw pointers, so a context has to outlive its use by the messenger.
 */
#include "core/platform/method_channel.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <exception>

#include "core/platform/codec/codec_error.h"
#include "core/platform/codec/standard_method_codec.h"

namespace quillora {

struct MethodChannel::HandlerState {
    MethodCallHandler handler;
};

namespace {

// Lives from the send until the runner's reply, independent of the channel object.
struct PendingReply {
    QPromise<QByteArray> promise;
};

void replyReceived(void* context, const uint8_t* data, size_t size) {
    auto* pending = static_cast<PendingReply*>(context);
    // The result goes in before finish, so it is there when the waiting coroutine resumes. Null
    // data gives an empty array, which decodeResponse reads as not implemented.
    pending->promise.addResult(QByteArray(reinterpret_cast<const char*>(data), data ? qsizetype(size) : 0));
    pending->promise.finish();
    delete pending;
}

void sendReply(QuilloraReplyFn reply, void* replyContext, const std::vector<uint8_t>& bytes) {
    reply(replyContext, bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

// The coroutine frame shares ownership of the handler while suspended: a handler that is a lambda
// coroutine still reads its captures from that function object.
QCoro::Task<> answerCall(std::shared_ptr<MethodChannel::MethodCallHandler> handler, MethodCall call,
                         QuilloraReplyFn reply, void* replyContext) {
    MethodResponse response = MethodResponse::notImplemented();
    try {
        response = co_await (*handler)(std::move(call));
    } catch (const std::exception& error) {
        response = MethodResponse::error("HANDLER_FAILED", std::string(error.what()));
    } catch (...) {
        response = MethodResponse::error("HANDLER_FAILED");
    }
    sendReply(reply, replyContext, StandardMethodCodec::encodeResponse(response));
}

}  // namespace

MethodChannel::MethodChannel(const QuilloraMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

MethodChannel::~MethodChannel() { setMethodCallHandler({}); }

QCoro::Task<MethodResponse> MethodChannel::invokeMethod(std::string method, EncodableValue arguments) {
    const auto message = StandardMethodCodec::encodeMethodCall(MethodCall{std::move(method), std::move(arguments)});
    // Ownership passes to replyReceived, which deletes it, so the future is taken before the send
    // and `pending` is not touched afterwards.
    auto* pending = new PendingReply;
    pending->promise.start();
    QFuture<QByteArray> future = pending->promise.future();
    messenger_.send(messenger_.context, name_.c_str(), message.data(), message.size(), &replyReceived, pending);
    // From here on only locals and static functions are used, so the channel object may be gone
    // when the reply arrives.
    const QByteArray reply = co_await future;
    try {
        co_return StandardMethodCodec::decodeResponse(
            std::span(reinterpret_cast<const uint8_t*>(reply.constData()), size_t(reply.size())));
    } catch (const CodecError& error) {
        co_return MethodResponse::error("INVALID_REPLY", std::string(error.what()));
    }
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    if (!handler) {
        // Skipped when this object has no handler installed, so it does not clear one that another
        // channel set under the same name. The messenger drops the raw state pointer before the
        // reset frees it.
        if (handler_) messenger_.setMessageHandler(messenger_.context, name_.c_str(), nullptr, nullptr);
        handler_.reset();
        return;
    }
    handler_ = std::make_shared<HandlerState>(HandlerState{std::move(handler)});
    messenger_.setMessageHandler(messenger_.context, name_.c_str(), &MethodChannel::onMessage, handler_.get());
}

void MethodChannel::onMessage(void* context, const uint8_t* data, size_t size, QuilloraReplyFn reply,
                              void* replyContext) {
    auto* state = static_cast<HandlerState*>(context);
    MethodCall call;
    try {
        call = StandardMethodCodec::decodeMethodCall(std::span(data, data ? size : 0));
    } catch (const CodecError& error) {
        sendReply(reply, replyContext,
                  StandardMethodCodec::encodeErrorEnvelope("INVALID_METHOD_CALL", std::string(error.what()), {}));
        return;
    }
    // The handler is copied so a call under way survives a replaced or removed handler.
    answerCall(std::make_shared<MethodCallHandler>(state->handler), std::move(call), reply, replyContext);
}

}  // namespace quillora
