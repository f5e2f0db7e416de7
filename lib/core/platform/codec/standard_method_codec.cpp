/*
 * Turns method calls and their replies into bytes and back, leaving the encoding of single values
 * to StandardMessageCodec. The encoders append to a local buffer through a writer, and the
 * decoders pull values off a reader in the same order, so both sides must change together. A
 * decoder checks types as it reads and rejects leftover bytes, so a message is accepted only as a
 * whole.
 */
#include "core/platform/codec/standard_method_codec.h"

#include "core/platform/codec/codec_error.h"
#include "core/platform/codec/standard_message_codec.h"

namespace quillora {

namespace {
constexpr uint8_t kSuccessEnvelope = 0;
constexpr uint8_t kErrorEnvelope = 1;

// Null becomes nullopt and a string is copied out; a value of another type throws, with `what`
// naming the field in the error text.
std::optional<std::string> optionalString(const EncodableValue& value, const char* what) {
    if (value.isNull()) return std::nullopt;
    if (const auto* text = value.getIf<std::string>()) return *text;
    throw CodecError(std::string("Invalid envelope: ") + what + " is not a string");
}
}  // namespace

std::vector<uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    std::vector<uint8_t> buffer;
    ByteStreamWriter writer(buffer);
    StandardMessageCodec::writeValue(writer, EncodableValue(call.method));
    StandardMessageCodec::writeValue(writer, call.arguments);
    return buffer;
}

MethodCall StandardMethodCodec::decodeMethodCall(std::span<const uint8_t> message) {
    ByteStreamReader reader(message);
    EncodableValue method = StandardMessageCodec::readValue(reader);
    const auto* name = method.getIf<std::string>();
    if (!name) throw CodecError("Invalid method call: the method name is not a string");
    EncodableValue arguments = StandardMessageCodec::readValue(reader);
    if (!reader.atEnd()) throw CodecError("Invalid method call: bytes left after the arguments");
    return MethodCall{*name, std::move(arguments)};
}

std::vector<uint8_t> StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
    std::vector<uint8_t> buffer;
    ByteStreamWriter writer(buffer);
    writer.writeByte(kSuccessEnvelope);
    StandardMessageCodec::writeValue(writer, value);
    return buffer;
}

std::vector<uint8_t> StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                                              const std::optional<std::string>& message,
                                                              const EncodableValue& details) {
    std::vector<uint8_t> buffer;
    ByteStreamWriter writer(buffer);
    writer.writeByte(kErrorEnvelope);
    StandardMessageCodec::writeValue(writer, EncodableValue(code));
    // An absent message is written as a null value, not skipped: the decoder finds fields by
    // position and would otherwise take the details for the message.
    StandardMessageCodec::writeValue(writer, message ? EncodableValue(*message) : EncodableValue());
    StandardMessageCodec::writeValue(writer, details);
    return buffer;
}

std::vector<uint8_t> StandardMethodCodec::encodeResponse(const MethodResponse& response) {
    switch (response.kind()) {
    case MethodResponse::Kind::success:
        return encodeSuccessEnvelope(response.value());
    case MethodResponse::Kind::error:
        return encodeErrorEnvelope(response.errorCode(), response.errorMessage(), response.errorDetails());
    case MethodResponse::Kind::notImplemented:
        // Goes on to the empty vector below. Success and error replies hold at least their kind
        // byte, so neither can be mistaken for it.
        break;
    }
    return {};
}

MethodResponse StandardMethodCodec::decodeResponse(std::span<const uint8_t> reply) {
    if (reply.empty()) return MethodResponse::notImplemented();
    ByteStreamReader reader(reply);
    const uint8_t kind = reader.readByte();
    if (kind == kSuccessEnvelope) {
        EncodableValue value = StandardMessageCodec::readValue(reader);
        if (!reader.atEnd()) throw CodecError("Invalid envelope: bytes left after the value");
        return MethodResponse::success(std::move(value));
    }
    // std::to_string takes the byte as an integer, so a first byte of 7 ends the text with
    // "unknown kind 7".
    if (kind != kErrorEnvelope) throw CodecError("Invalid envelope: unknown kind " + std::to_string(kind));
    const EncodableValue code = StandardMessageCodec::readValue(reader);
    const auto* codeText = code.getIf<std::string>();
    if (!codeText) throw CodecError("Invalid envelope: the error code is not a string");
    auto message = optionalString(StandardMessageCodec::readValue(reader), "the error message");
    EncodableValue details = StandardMessageCodec::readValue(reader);
    // With bytes remaining after the details, one more value is read, checked to be null or a
    // string, and discarded. The next atEnd test then refuses anything after it.
    if (!reader.atEnd()) optionalString(StandardMessageCodec::readValue(reader), "the stack trace");
    if (!reader.atEnd()) throw CodecError("Invalid envelope: bytes left after the error");
    return MethodResponse::error(*codeText, std::move(message), std::move(details));
}

}  // namespace quillora
