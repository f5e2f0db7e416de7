#pragma once

#include <QByteArray>
#include <QString>

namespace quillora {

// The bytes exchanged with the local recognition server: the samples of a 16-bit PCM WAV
// file as little-endian 32-bit floats, the request frame around them, and the reply text.
class ParakeetWireFormat {
public:
    static constexpr qint32 sampleRate = 16000;

    // The samples of the WAV file at `path`. Throws ParakeetException when the file cannot
    // be read or is not a 16-bit PCM WAV file.
    static QByteArray wavToFloat32BytesFromFile(const QString& path);
    // The same for WAV bytes already in memory.
    static QByteArray wavToFloat32Bytes(const QByteArray& wav);
    // The sample rate and the byte length as signed 32-bit little-endian numbers, then the samples.
    static QByteArray buildWsMessage(const QByteArray& sampleBytes);
    // The transcript in the server's reply: a JSON object's "text" (or first non-empty text
    // member), a JSON string, or the trimmed reply itself.
    static QString parseServerResponse(const QString& text);
};

}  // namespace quillora
