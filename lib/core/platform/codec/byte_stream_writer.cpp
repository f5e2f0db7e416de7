/*
 * Appends to a vector owned by the caller, so bytes already in it count towards alignment.
 * Multi-byte numbers go through writeLittleEndian, floating-point ones after their bits are copied
 * into an integer of the same width.
 */
#include "core/platform/codec/byte_stream_writer.h"

#include <cstring>
#include <limits>

#include "core/platform/codec/codec_error.h"

namespace quillora {

void ByteStreamWriter::writeBytes(const void* data, size_t size) {
    // An empty container may hand over a null pointer, which must not reach the insert.
    if (size == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void ByteStreamWriter::writeLittleEndian(uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) buffer_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void ByteStreamWriter::writeUint16(uint16_t value) { writeLittleEndian(value, 2); }
void ByteStreamWriter::writeUint32(uint32_t value) { writeLittleEndian(value, 4); }
// Going through uint32_t keeps the bit pattern: -1 is written as four 0xff bytes.
void ByteStreamWriter::writeInt32(int32_t value) { writeLittleEndian(static_cast<uint32_t>(value), 4); }
void ByteStreamWriter::writeInt64(int64_t value) { writeLittleEndian(static_cast<uint64_t>(value), 8); }

void ByteStreamWriter::writeFloat32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeUint32(bits);
}

void ByteStreamWriter::writeFloat64(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeLittleEndian(bits, 8);
}

void ByteStreamWriter::writeAlignment(size_t alignment) {
    // A buffer of 13 bytes with alignment 8 has a remainder of 5 and gets 3 zero bytes.
    const size_t mod = buffer_.size() % alignment;
    if (mod == 0) return;
    buffer_.insert(buffer_.end(), alignment - mod, 0);
}

void ByteStreamWriter::writeSize(size_t size) {
    // 253 fits in one byte, while 300 (0x012c) becomes 254, 0x2c, 0x01.
    if (size < 254) {
        writeByte(static_cast<uint8_t>(size));
    } else if (size <= 0xffff) {
        writeByte(254);
        writeUint16(static_cast<uint16_t>(size));
    } else if (size <= std::numeric_limits<uint32_t>::max()) {
        writeByte(255);
        writeUint32(static_cast<uint32_t>(size));
    } else {
        throw CodecError("Value too large for a channel message");
    }
}

}  // namespace quillora
