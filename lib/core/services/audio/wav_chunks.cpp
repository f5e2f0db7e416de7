/*
 * Walks a RIFF/WAVE stream from chunk header to chunk header; bytes in memory are wrapped in a
 * buffer and take the same path.
 */
#include "core/services/audio/wav_chunks.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

namespace quillora {

std::optional<WavChunks> WavChunks::locate(QIODevice& device) {
    if (!device.seek(0)) return std::nullopt;
    const QByteArray riff = device.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") return std::nullopt;

    WavChunks chunks;
    const qint64 length = device.size();
    qint64 offset = 12;
    while (offset + 8 <= length) {
        if (!device.seek(offset)) break;
        const QByteArray header = device.read(8);
        if (header.size() < 8) break;
        const quint32 size = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(header.constData() + 4));
        const Chunk chunk{offset + 8, size};
        if (header.startsWith("data")) {
            chunks.data = chunk;
            break;
        }
        if (header.startsWith("fmt ") && !chunks.fmt) chunks.fmt = chunk;
        // A body of 5 bytes whose header is at 12 puts the next header at 12 + 8 + 5 + 1 = 26. The
        // 64-bit sum keeps a size near 4 GiB from wrapping.
        offset += 8 + qint64(size) + (size % 2);
    }
    // A stream that ends before its data still gets an answer, with the data left unset.
    return chunks;
}

std::optional<WavChunks> WavChunks::locate(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    return locate(buffer);
}

}  // namespace quillora
