/*
 * Walks a position forward over a borrowed span of bytes. All reads end up in readBytes, which
 * holds the single bounds check and is the only place that moves the position, so a read that
 * fails leaves the position before the missing bytes.
 */
#include "core/platform/codec/byte_stream_reader.h"

#include <cstring>

#include "core/platform/codec/codec_error.h"

namespace quillora {

std::span<const uint8_t> ByteStreamReader::readBytes(size_t size) {
    // Compared with what remains, because adding a huge size to the position could wrap around and
    // pass.
    if (size > remaining()) throw CodecError("Message corrupted: unexpected end of data");
    auto view = data_.subspan(position_, size);
    position_ += size;
    return view;
}

uint8_t ByteStreamReader::readByte() { return readBytes(1)[0]; }

uint64_t ByteStreamReader::readLittleEndian(int byteCount) {
    const auto bytes = readBytes(static_cast<size_t>(byteCount));
    uint64_t value = 0;
    // The bytes 0x34 0x12 give 0x1234 whatever the host's byte order.
    for (int i = 0; i < byteCount; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return value;
}

uint16_t ByteStreamReader::readUint16() { return static_cast<uint16_t>(readLittleEndian(2)); }
uint32_t ByteStreamReader::readUint32() { return static_cast<uint32_t>(readLittleEndian(4)); }
int32_t ByteStreamReader::readInt32() { return static_cast<int32_t>(readLittleEndian(4)); }
int64_t ByteStreamReader::readInt64() { return static_cast<int64_t>(readLittleEndian(8)); }

float ByteStreamReader::readFloat32() {
    const uint32_t bits = readUint32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ByteStreamReader::readFloat64() {
    const uint64_t bits = readLittleEndian(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void ByteStreamReader::readAlignment(size_t alignment) {
    const size_t mod = position_ % alignment;
    // At position 5 with alignment 8 this skips 3 bytes; their content is not checked.
    if (mod != 0) readBytes(alignment - mod);
}

size_t ByteStreamReader::readSize() {
    const uint8_t first = readByte();
    // A first byte below 254 is the size itself; 254 announces 16 bits and 255 announces 32.
    if (first < 254) return first;
    if (first == 254) return readUint16();
    return readUint32();
}

}  // namespace quillora
