#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillora {

// Appends little-endian fields to a byte buffer. Alignment is counted from the start of
// the buffer, which is the start of the whole message.
class ByteStreamWriter {
public:
    explicit ByteStreamWriter(std::vector<uint8_t>& buffer) : buffer_(buffer) {}

    void writeByte(uint8_t value) { buffer_.push_back(value); }
    void writeBytes(const void* data, size_t size);
    void writeUint16(uint16_t value);
    void writeUint32(uint32_t value);
    void writeInt32(int32_t value);
    void writeInt64(int64_t value);
    void writeFloat32(float value);
    void writeFloat64(double value);
    // Pads with zero bytes until the buffer's size is a multiple of `alignment`.
    void writeAlignment(size_t alignment);
    // Element counts and byte lengths: one byte below 254, 254 and 16 bits up to 65535,
    // else 255 and 32 bits.
    void writeSize(size_t size);

private:
    void writeLittleEndian(uint64_t value, int byteCount);

    std::vector<uint8_t>& buffer_;
};

}  // namespace quillora
