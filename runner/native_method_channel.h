#pragma once

#include <functional>
#include <string>

#include "core/platform/codec/method_call.h"
#include "core/platform/codec/method_response.h"
#include "native_messenger.h"

namespace quillora {

// A method channel for the runner's native handlers: decodes calls from the application,
// encodes the handler's answer, and sends calls to the application.
class NativeMethodChannel {
public:
    using ResponseHandler = std::function<void(const MethodResponse& response)>;
    // Must call `respond` exactly once, now or later on the UI thread.
    using MethodCallHandler = std::function<void(const MethodCall& call, ResponseHandler respond)>;

    NativeMethodChannel(NativeMessenger& messenger, std::string name);
    ~NativeMethodChannel();
    NativeMethodChannel(const NativeMethodChannel&) = delete;
    NativeMethodChannel& operator=(const NativeMethodChannel&) = delete;

    const std::string& name() const { return name_; }

    // An empty handler removes it; calls then get the empty "not implemented" reply.
    void setMethodCallHandler(MethodCallHandler handler);

    // `onResponse` (optional) receives the decoded answer; a reply that cannot be
    // decoded arrives as an error with the code "INVALID_REPLY".
    void invokeMethod(const std::string& method, EncodableValue arguments = {}, ResponseHandler onResponse = {});

private:
    NativeMessenger& messenger_;
    std::string name_;
};

}  // namespace quillora
