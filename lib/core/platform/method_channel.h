#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <string>

#include "core/platform/codec/method_call.h"
#include "core/platform/codec/method_response.h"
#include "core/platform/quillora_host.h"

namespace quillora {

// The application's end of a named method channel over the runner's messenger.
// Only encoded bytes cross to the runner; use it on the UI thread.
class MethodChannel {
public:
    using MethodCallHandler = std::function<QCoro::Task<MethodResponse>(MethodCall call)>;

    MethodChannel(const QuilloraMessenger& messenger, std::string name);
    // Removes the call handler; replies still pending are dropped safely.
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const std::string& name() const { return name_; }

    // The runner's answer: success, error (its code, message, details) or not implemented
    // (no handler on the runner's side, or the method is unknown there). A reply that cannot
    // be decoded is the error "INVALID_REPLY".
    QCoro::Task<MethodResponse> invokeMethod(std::string method, EncodableValue arguments = {});

    // Handles calls from the runner. A null handler removes it (calls then get the empty
    // "not implemented" reply); a handler that throws answers with the error "HANDLER_FAILED".
    void setMethodCallHandler(MethodCallHandler handler);

private:
    struct HandlerState;

    static void onMessage(void* context, const uint8_t* data, size_t size, QuilloraReplyFn reply,
                          void* replyContext);

    QuilloraMessenger messenger_;
    std::string name_;
    std::shared_ptr<HandlerState> handler_;
};

}  // namespace quillora
