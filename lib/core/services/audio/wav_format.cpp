#include "core/services/audio/wav_format.h"

#include <QFile>
#include <QtEndian>

namespace quillora {

std::optional<WavFormat> WavFormat::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") return std::nullopt;

    // Chunks are walked by seeking, so a long recording is not read to find its header.
    qint64 offset = 12;
    const qint64 length = file.size();
    while (offset + 8 <= length) {
        if (!file.seek(offset)) return std::nullopt;
        const QByteArray header = file.read(8);
        if (header.size() < 8) return std::nullopt;
        const quint32 size = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(header.constData() + 4));
        if (header.startsWith("data")) return std::nullopt;
        if (header.startsWith("fmt ")) {
            if (size < 16) return std::nullopt;
            const QByteArray body = file.read(16);
            if (body.size() < 16) return std::nullopt;
            const auto* b = reinterpret_cast<const uchar*>(body.constData());
            WavFormat format;
            format.formatTag = qFromLittleEndian<quint16>(b);
            format.channels = qFromLittleEndian<quint16>(b + 2);
            format.sampleRate = qFromLittleEndian<quint32>(b + 4);
            format.bitsPerSample = qFromLittleEndian<quint16>(b + 14);
            return format;
        }
        offset += 8 + qint64(size) + (size % 2);
    }
    return std::nullopt;
}

}  // namespace quillora
