/*
 * Translates between method calls and the messenger's raw bytes, in both directions under one
 * channel name. Incoming bytes are decoded and handed to the installed handler, whose response is
 * encoded into the messenger's reply; outgoing calls are encoded, and their reply is decoded for
 * the caller. Bytes that cannot be decoded become an error response on either path instead of a
 * CodecError thrown into the messenger.
 */
#include "native_method_channel.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "core/platform/codec/codec_error.h"
#include "core/platform/codec/standard_method_codec.h"

namespace quillora {

NativeMethodChannel::NativeMethodChannel(NativeMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

// The messenger is held by reference and used here, so it must outlive the channel.
NativeMethodChannel::~NativeMethodChannel() { messenger_.setMessageHandler(name_, {}); }

void NativeMethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    if (!handler) {
        messenger_.setMessageHandler(name_, {});
        return;
    }
    // The lambda keeps its own copy of the name and no `this`, so running it does not touch the
    // channel object.
    messenger_.setMessageHandler(name_, [handler = std::move(handler), name = name_](
                                            std::vector<uint8_t> message, NativeMessenger::ReplyHandler reply) {
        MethodCall call;
        try {
            call = StandardMethodCodec::decodeMethodCall(message);
        } catch (const CodecError& error) {
            std::fprintf(stderr, "[%s] Unable to decode a method call: %s\n", name.c_str(), error.what());
            // Answered here because the messenger expects one reply per message, and the handler
            // never sees this call.
            reply(StandardMethodCodec::encodeErrorEnvelope("INVALID_METHOD_CALL", std::string(error.what()), {}));
            return;
        }
        handler(call, [reply = std::move(reply)](const MethodResponse& response) {
            reply(StandardMethodCodec::encodeResponse(response));
        });
    });
}

void NativeMethodChannel::invokeMethod(const std::string& method, EncodableValue arguments,
                                       ResponseHandler onResponse) {
    auto message = StandardMethodCodec::encodeMethodCall(MethodCall{method, std::move(arguments)});
    if (!onResponse) {
        messenger_.send(name_, std::move(message));
        return;
    }
    messenger_.send(name_, std::move(message), [onResponse = std::move(onResponse)](std::vector<uint8_t> reply) {
        try {
            onResponse(StandardMethodCodec::decodeResponse(reply));
        } catch (const CodecError& error) {
            onResponse(MethodResponse::error("INVALID_REPLY", std::string(error.what())));
        }
    });
}

}  // namespace quillora
