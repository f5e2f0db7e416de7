/*
 * Finds a WAV file's "fmt " chunk through the chunk walk and decodes the fixed fields in its first
 * 16 bytes.
 */
#include "core/services/audio/wav_format.h"

#include <QFile>
#include <QtEndian>

#include "core/services/audio/wav_chunks.h"

namespace quillora {

std::optional<WavFormat> WavFormat::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto chunks = WavChunks::locate(file);
    if (!chunks || !chunks->fmt || chunks->fmt->size < 16) return std::nullopt;
    if (!file.seek(chunks->fmt->offset)) return std::nullopt;
    // A file cut off inside the chunk gives fewer than 16 bytes here, which parse answers with
    // nothing.
    return parse(file.read(16));
}

std::optional<WavFormat> WavFormat::parse(const QByteArray& fmtBody) {
    if (fmtBody.size() < 16) return std::nullopt;
    const auto* b = reinterpret_cast<const uchar*>(fmtBody.constData());
    WavFormat format;
    // The fields are little-endian; bytes 8 to 13, the byte rate and block alignment, are skipped.
    format.formatTag = qFromLittleEndian<quint16>(b);
    format.channels = qFromLittleEndian<quint16>(b + 2);
    format.sampleRate = qFromLittleEndian<quint32>(b + 4);
    format.bitsPerSample = qFromLittleEndian<quint16>(b + 14);
    return format;
}

}  // namespace quillora
