/*
 * Converts channel values to bytes and back. Encoding visits the variant and appends a type byte
 * followed by the content, calling itself for the elements of lists and maps. Decoding reads the
 * type byte, picks the matching branch and recurses in the same way, carrying a depth that limits
 * nesting. Both directions must agree on the order of type, size, padding and data, so a change to
 * one needs the same change in the other. Malformed input surfaces as CodecError, thrown here or
 * by the reader.
 */
#include "core/platform/codec/standard_message_codec.h"

#include <string>
#include <type_traits>

#include "core/platform/codec/codec_error.h"

namespace quillora {

namespace {

// Maps an element type to the type byte of its list. The general template has no definition, so a
// list of any other element type fails to compile.
template <typename T>
struct TypedListTraits;
template <>
struct TypedListTraits<int32_t> {
    static constexpr uint8_t type = StandardMessageCodec::kInt32List;
};
template <>
struct TypedListTraits<int64_t> {
    static constexpr uint8_t type = StandardMessageCodec::kInt64List;
};
template <>
struct TypedListTraits<double> {
    static constexpr uint8_t type = StandardMessageCodec::kFloat64List;
};
template <>
struct TypedListTraits<float> {
    static constexpr uint8_t type = StandardMessageCodec::kFloat32List;
};

// The padding comes after the size, since the size takes 1, 3 or 5 bytes and so shifts where the
// elements would start. It is written for an empty list as well, and readTypedList skips it there
// too.
template <typename T>
void writeTypedList(ByteStreamWriter& writer, const std::vector<T>& list) {
    writer.writeByte(TypedListTraits<T>::type);
    writer.writeSize(list.size());
    writer.writeAlignment(sizeof(T));
    for (T element : list) {
        if constexpr (std::is_same_v<T, int32_t>) writer.writeInt32(element);
        else if constexpr (std::is_same_v<T, int64_t>) writer.writeInt64(element);
        else if constexpr (std::is_same_v<T, double>) writer.writeFloat64(element);
        else writer.writeFloat32(element);
    }
}

template <typename T>
std::vector<T> readTypedList(ByteStreamReader& reader) {
    // The count must be read before the padding, and the padding skipped before the remaining
    // bytes are compared with the count.
    const size_t count = reader.readSize();
    reader.readAlignment(sizeof(T));
    // Checked before allocating, so a corrupt count cannot ask for gigabytes.
    if (count > reader.remaining() / sizeof(T)) throw CodecError("Message corrupted: list longer than the data");
    std::vector<T> list;
    list.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<T, int32_t>) list.push_back(reader.readInt32());
        else if constexpr (std::is_same_v<T, int64_t>) list.push_back(reader.readInt64());
        else if constexpr (std::is_same_v<T, double>) list.push_back(reader.readFloat64());
        else list.push_back(reader.readFloat32());
    }
    return list;
}

// Every element takes at least one byte, so a count beyond the remaining bytes is corrupt.
size_t readElementCount(ByteStreamReader& reader, size_t bytesPerElement) {
    const size_t count = reader.readSize();
    // Dividing the remaining bytes avoids the overflow that multiplying a huge count could cause.
    // With 10 bytes left and 2 per element, a count of 5 passes and 6 is refused.
    if (count > reader.remaining() / bytesPerElement) throw CodecError("Message corrupted: count larger than the data");
    return count;
}

// Each level of a list or map is one level of recursion here and in the value's
// destructor: a message nested deeper than any channel sends is refused before it can
// exhaust the stack.
void checkNesting(int depth) {
    // The outermost container has depth 0, so 64 containers inside each other are accepted and the
    // 65th is refused.
    if (depth >= StandardMessageCodec::maxNesting) throw CodecError("Message corrupted: nested too deeply");
}

}  // namespace

std::vector<uint8_t> StandardMessageCodec::encodeMessage(const EncodableValue& value) {
    std::vector<uint8_t> buffer;
    ByteStreamWriter writer(buffer);
    writeValue(writer, value);
    return buffer;
}

EncodableValue StandardMessageCodec::decodeMessage(std::span<const uint8_t> message) {
    // Without this check the reader would throw on the missing type byte.
    if (message.empty()) return EncodableValue();
    ByteStreamReader reader(message);
    EncodableValue value = readValue(reader);
    if (!reader.atEnd()) throw CodecError("Message corrupted: bytes left after the value");
    return value;
}

void StandardMessageCodec::writeValue(ByteStreamWriter& writer, const EncodableValue& value) {
    std::visit(
        [&writer](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                writer.writeByte(kNull);
            } else if constexpr (std::is_same_v<T, bool>) {
                writer.writeByte(v ? kTrue : kFalse);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                writer.writeByte(kInt32);
                writer.writeInt32(v);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                writer.writeByte(kInt64);
                writer.writeInt64(v);
            } else if constexpr (std::is_same_v<T, double>) {
                writer.writeByte(kFloat64);
                // In a message holding just a double, the type byte sits at offset 0, 7 padding
                // bytes follow and the value starts at offset 8, 16 bytes in all.
                writer.writeAlignment(8);
                writer.writeFloat64(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                writer.writeByte(kString);
                // The size counts bytes, not characters, so text outside ASCII has a larger size
                // than its character count.
                writer.writeSize(v.size());
                writer.writeBytes(v.data(), v.size());
            } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
                writer.writeByte(kUint8List);
                writer.writeSize(v.size());
                writer.writeBytes(v.data(), v.size());
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                writer.writeByte(kList);
                writer.writeSize(v.size());
                for (const auto& element : v) writeValue(writer, element);
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                writer.writeByte(kMap);
                writer.writeSize(v.size());
                // Entries are written in stored order, each key directly before its element.
                for (const auto& [key, element] : v) {
                    writeValue(writer, key);
                    writeValue(writer, element);
                }
            } else {
                // What remains are the int32, int64, double and float vectors. A new variant type
                // that is not a vector needs its own branch above, or this call will not compile.
                writeTypedList(writer, v);
            }
        },
        value.variant());
}

// Starts a value at depth 0; the overload below raises the depth by one for each container it
// enters.
EncodableValue StandardMessageCodec::readValue(ByteStreamReader& reader) { return readValue(reader, 0); }

EncodableValue StandardMessageCodec::readValue(ByteStreamReader& reader, int depth) {
    const uint8_t type = reader.readByte();
    switch (type) {
    case kNull:
        return EncodableValue();
    case kTrue:
        return EncodableValue(true);
    case kFalse:
        return EncodableValue(false);
    case kInt32:
        return EncodableValue(reader.readInt32());
    case kInt64:
        return EncodableValue(reader.readInt64());
    case kFloat64:
        reader.readAlignment(8);
        return EncodableValue(reader.readFloat64());
    case kString: {
        // The inner readSize runs first and moves past the size, then readBytes checks the length
        // before anything is copied. The view is copied into the string, so the result does not
        // depend on the message buffer.
        const auto bytes = reader.readBytes(reader.readSize());
        return EncodableValue(std::string(bytes.begin(), bytes.end()));
    }
    case kUint8List: {
        const auto bytes = reader.readBytes(reader.readSize());
        return EncodableValue(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    case kInt32List:
        return EncodableValue(readTypedList<int32_t>(reader));
    case kInt64List:
        return EncodableValue(readTypedList<int64_t>(reader));
    case kFloat64List:
        return EncodableValue(readTypedList<double>(reader));
    case kFloat32List:
        return EncodableValue(readTypedList<float>(reader));
    case kList: {
        // Only containers are checked, so a plain value inside the deepest permitted list still
        // decodes.
        checkNesting(depth);
        const size_t count = readElementCount(reader, 1);
        EncodableList list;
        list.reserve(count);
        for (size_t i = 0; i < count; ++i) list.push_back(readValue(reader, depth + 1));
        return EncodableValue(std::move(list));
    }
    case kMap: {
        checkNesting(depth);
        // An entry takes at least two bytes, one type byte for the key and one for the element.
        const size_t count = readElementCount(reader, 2);
        EncodableMap map;
        map.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            // Key and element are read in separate statements because the order in which function
            // arguments are evaluated is not fixed, and swapped reads would swap the pair.
            EncodableValue key = readValue(reader, depth + 1);
            EncodableValue element = readValue(reader, depth + 1);
            map.emplace_back(std::move(key), std::move(element));
        }
        return EncodableValue(std::move(map));
    }
    // This type byte is known but has no matching variant type, so it gets its own message instead
    // of the one for unknown types.
    case kLargeInt:
        throw CodecError("Message corrupted: large integers are not supported");
    default:
        throw CodecError("Message corrupted: unknown type byte " + std::to_string(type));
    }
}

}  // namespace quillora
