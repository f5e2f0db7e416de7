#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillora {

// What the "fmt " chunk of a RIFF/WAVE file says about its samples.
struct WavFormat {
    quint16 formatTag = 0;  // 1 is integer PCM
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 bitsPerSample = 0;

    // 16 kHz mono 16-bit integer PCM: what the local engines take as it is.
    bool isSpeechPcm() const { return formatTag == 1 && channels == 1 && sampleRate == 16000 && bitsPerSample == 16; }

    // The format of the file at `path`; nothing when it is not a readable RIFF/WAVE file
    // with a complete "fmt " chunk ahead of its "data" chunk. Reads only the chunk headers.
    static std::optional<WavFormat> read(const QString& path);
    // The format from the first 16 bytes of a "fmt " chunk's body; nothing when shorter.
    static std::optional<WavFormat> parse(const QByteArray& fmtBody);
};

}  // namespace quillora
