#pragma once

// Plain C++ on purpose: the runner's Windows side, which has no Qt, writes the same header.
#include <array>
#include <cstdint>

namespace quillora {

// The 44-byte RIFF/WAVE header in front of 16-bit little-endian PCM.
class WavHeader {
public:
    static constexpr uint32_t size = 44;
    // The largest PCM payload the 32-bit RIFF size field (payload + 36) can describe.
    static constexpr uint64_t maxDataSize = 0xFFFFFFFFull - 36;

    static bool fits(uint64_t dataSize) { return dataSize <= maxDataSize; }

    // Callers check `fits` first; a larger size would wrap the size fields.
    static std::array<uint8_t, size> build(uint32_t dataSize, uint32_t sampleRate, uint16_t channels) {
        std::array<uint8_t, size> h{};
        auto put = [&h](int at, const char* tag) {
            for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(tag[i]);
        };
        auto put32 = [&h](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        auto put16 = [&h](int at, uint16_t v) {
            h[at] = static_cast<uint8_t>(v);
            h[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        const uint16_t blockAlign = static_cast<uint16_t>(channels * 2);
        put(0, "RIFF");
        put32(4, dataSize + 36);
        put(8, "WAVE");
        put(12, "fmt ");
        put32(16, 16);
        put16(20, 1);
        put16(22, channels);
        put32(24, sampleRate);
        put32(28, sampleRate * blockAlign);
        put16(32, blockAlign);
        put16(34, 16);
        put(36, "data");
        put32(40, dataSize);
        return h;
    }
};

}  // namespace quillora
