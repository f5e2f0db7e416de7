#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstdlib>

namespace quillora {

// Levels of 16-bit little-endian PCM.
class PcmLevel {
public:
    // The largest absolute sample (0..32768); an odd last byte is ignored.
    static int peak(const char* data, qsizetype size) {
        const auto* bytes = reinterpret_cast<const uchar*>(data);
        int peak = 0;
        for (qsizetype i = 0; i + 1 < size; i += 2) {
            const int sample = std::abs(int(qFromLittleEndian<qint16>(bytes + i)));
            if (sample > peak) peak = sample;
        }
        return peak;
    }
    static int peak(const QByteArray& chunk) { return peak(chunk.constData(), chunk.size()); }
};

}  // namespace quillora
