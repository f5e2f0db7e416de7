#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

class QIODevice;

namespace quillora {

// Where the "fmt " and "data" chunks of a RIFF/WAVE stream lie. The chunks ahead of the
// "data" chunk are walked by their headers alone (odd sizes padded by a byte), so a long
// recording is not read to find them; a "fmt " chunk after the data is not looked for.
struct WavChunks {
    struct Chunk {
        qint64 offset = 0;  // of the chunk's body, from the start of the stream
        quint32 size = 0;   // as the chunk header declares it
    };
    std::optional<Chunk> fmt;
    std::optional<Chunk> data;

    // The chunks of `device` from its start; none when it does not open with RIFF....WAVE.
    static std::optional<WavChunks> locate(QIODevice& device);
    static std::optional<WavChunks> locate(const QByteArray& bytes);
};

}  // namespace quillora
