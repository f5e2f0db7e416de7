#pragma once

// The binary encoding of channel values shared by the application and the runner:
// a type byte, then the value. Sizes use the short/254/255 form of ByteStreamWriter;
// doubles and typed arrays are aligned to their element size from the message start.

#include <cstdint>
#include <span>
#include <vector>

#include "core/platform/codec/byte_stream_reader.h"
#include "core/platform/codec/byte_stream_writer.h"
#include "core/platform/codec/encodable_value.h"

namespace quillora {

class StandardMessageCodec {
public:
    enum Type : uint8_t {
        kNull = 0,
        kTrue = 1,
        kFalse = 2,
        kInt32 = 3,
        kInt64 = 4,
        kLargeInt = 5,
        kFloat64 = 6,
        kString = 7,
        kUint8List = 8,
        kInt32List = 9,
        kInt64List = 10,
        kFloat64List = 11,
        kList = 12,
        kMap = 13,
        kFloat32List = 14,
    };

    // A whole message holding one value.
    static std::vector<uint8_t> encodeMessage(const EncodableValue& value);
    // An empty message decodes to null; bytes left after the value are an error.
    static EncodableValue decodeMessage(std::span<const uint8_t> message);

    // Lists and maps nested more deeply than this are refused as malformed.
    static constexpr int maxNesting = 64;

    static void writeValue(ByteStreamWriter& writer, const EncodableValue& value);
    // Throws CodecError for a malformed value, one nested too deeply included.
    static EncodableValue readValue(ByteStreamReader& reader);

private:
    static EncodableValue readValue(ByteStreamReader& reader, int depth);
};

}  // namespace quillora
