#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillora {

// Reads the little-endian fields that ByteStreamWriter writes. Every read checks the
// remaining length and throws CodecError instead of reading past the end.
class ByteStreamReader {
public:
    explicit ByteStreamReader(std::span<const uint8_t> data) : data_(data) {}

    uint8_t readByte();
    // A view of the next `size` bytes, valid as long as the underlying buffer.
    std::span<const uint8_t> readBytes(size_t size);
    uint16_t readUint16();
    uint32_t readUint32();
    int32_t readInt32();
    int64_t readInt64();
    float readFloat32();
    double readFloat64();
    void readAlignment(size_t alignment);
    size_t readSize();

    size_t position() const { return position_; }
    size_t remaining() const { return data_.size() - position_; }
    bool atEnd() const { return position_ == data_.size(); }

private:
    uint64_t readLittleEndian(int byteCount);

    std::span<const uint8_t> data_;
    size_t position_ = 0;
};

}  // namespace quillora
