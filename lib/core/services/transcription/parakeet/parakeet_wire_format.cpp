/*
 * Translates between recordings and the server's messages. On the way out a WAV file is read
 * whole, its header is checked and its samples become floats, which buildWsMessage() puts behind
 * an eight-byte header. On the way back parseServerResponse() reduces a reply of several possible
 * shapes to plain text. Audio that fails a check ends in an exception with one shared cause, while
 * a reply of unexpected shape is passed on as text.
 */
#include "core/services/transcription/parakeet/parakeet_wire_format.h"

#include <QFile>
#include <QStringList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QtEndian>
#include <cstring>

#include "core/services/audio/wav_chunks.h"
#include "core/services/audio/wav_format.h"
#include "core/services/transcription/parakeet_exception.h"

namespace quillora {
namespace {

// Every way a recording's WAV file fails to be read means the same to the user.
ParakeetException unreadable(const QString& message) {
    return ParakeetException(ParakeetException::Cause::recordingUnreadable, message);
}

QString tagAt(const QByteArray& bytes, qint64 offset) { return QString::fromLatin1(bytes.mid(offset, 4)); }

void appendInt32(QByteArray& out, qint32 value) {
    uchar le[4];
    qToLittleEndian<qint32>(value, le);
    out.append(reinterpret_cast<const char*>(le), 4);
}

// The member names of a valid JSON object in the order the text gives them (QJsonObject
// keeps its keys sorted).
QStringList topLevelKeys(const QByteArray& json) {
    // Only strings at depth 1 that follow the opening brace or a comma are names:
    // {"a":{"b":1},"c":"x"} gives a and c. The scan checks nothing itself, so the text must
    // already have parsed as an object.
    QStringList keys;
    int depth = 0;
    bool expectKey = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '"') {
            // In the search for the closing quote a backslash skips the character after it too, so
            // an escaped quote does not end the string.
            qsizetype end = i + 1;
            while (end < json.size() && json.at(end) != '"') end += json.at(end) == '\\' ? 2 : 1;
            if (depth == 1 && expectKey) {
                // Parsing the quoted name as a one-item list decodes its escapes, so that it
                // matches the key in the QJsonObject.
                const QJsonDocument key = QJsonDocument::fromJson('[' + json.mid(i, end - i + 1) + ']');
                keys.append(key.array().at(0).toString());
                expectKey = false;
            }
            // Resuming after the closing quote keeps braces and commas inside strings from being
            // counted.
            i = end;
        } else if (c == '{' || c == '[') {
            ++depth;
            if (depth == 1) expectKey = true;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    return keys;
}

}  // namespace

QByteArray ParakeetWireFormat::wavToFloat32BytesFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(QStringLiteral("Cannot read WAV file ") + path + QStringLiteral(": ") + file.errorString());
    return wavToFloat32Bytes(file.readAll());
}

QByteArray ParakeetWireFormat::wavToFloat32Bytes(const QByteArray& wav) {
    const qint64 length = wav.size();
    // 44 bytes make up the plain PCM header: 12 for RIFF and WAVE, 24 for the fmt chunk and 8 for
    // the head of the data chunk.
    if (length < 44) throw unreadable(QStringLiteral("WAV file too small (%1 bytes)").arg(length));
    if (wav.left(4) != "RIFF")
        throw unreadable(QStringLiteral("Not a RIFF file (got \"") + tagAt(wav, 0) + QStringLiteral("\")"));
    if (wav.mid(8, 4) != "WAVE")
        throw unreadable(QStringLiteral("Not a WAVE file (got \"") + tagAt(wav, 8) + QStringLiteral("\")"));

    const auto chunks = WavChunks::locate(wav);
    if (!chunks || !chunks->fmt) throw unreadable(QStringLiteral("WAV file missing fmt chunk"));
    if (!chunks->data) throw unreadable(QStringLiteral("WAV file missing data chunk"));
    // A truncated fmt chunk would otherwise be read past the end of the file.
    const auto fmt = WavFormat::parse(wav.mid(chunks->fmt->offset, 16));
    if (!fmt) throw unreadable(QStringLiteral("WAV fmt chunk extends beyond file end"));
    const qint64 dataStart = chunks->data->offset;
    const qint64 dataSize = chunks->data->size;

    const quint16 format = fmt->formatTag;
    if (format != 1)
        throw unreadable(QStringLiteral("Only PCM WAV (format=1) is supported, got format=%1").arg(format));
    const quint16 bitsPerSample = fmt->bitsPerSample;
    if (bitsPerSample != 16)
        throw unreadable(QStringLiteral("Only 16-bit WAV is supported, got bitsPerSample=%1").arg(bitsPerSample));
    // The loop below reads through a raw pointer, so the bounds must hold first: data at 44 with
    // size 60 in a 100-byte file gives 104 and is refused.
    if (dataStart + dataSize > length)
        throw unreadable(
            QStringLiteral("data chunk extends beyond file end (%1 > %2)").arg(dataStart + dataSize).arg(length));

    // An odd last byte is dropped: 5 data bytes give 2 samples and 8 bytes of output.
    const qint64 count = dataSize / 2;
    QByteArray out(count * 4, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const uchar*>(wav.constData() + dataStart);
    auto* dst = reinterpret_cast<uchar*>(out.data());
    for (qint64 i = 0; i < count; ++i) {
        // Dividing by 32768 keeps samples from -1.0 to just below 1.0: -32768 becomes -1.0 and
        // 16384 becomes 0.5.
        const float sample = float(qFromLittleEndian<qint16>(in + 2 * i) / 32768.0);
        quint32 bits;
        std::memcpy(&bits, &sample, 4);
        qToLittleEndian<quint32>(bits, dst + 4 * i);
    }
    return out;
}

QByteArray ParakeetWireFormat::buildWsMessage(const QByteArray& sampleBytes) {
    QByteArray frame;
    frame.reserve(8 + sampleBytes.size());
    appendInt32(frame, sampleRate);
    // The length counts bytes, not samples: two samples are announced as 8.
    appendInt32(frame, qint32(sampleBytes.size()));
    frame.append(sampleBytes);
    return frame;
}

QString ParakeetWireFormat::parseServerResponse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    const QByteArray utf8 = trimmed.toUtf8();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject object = document.object();
        const QJsonValue member = object.value(QStringLiteral("text"));
        // A "text" string is final even when empty, so {"text":""} is an empty transcript and no
        // other member is tried.
        if (member.isString()) return member.toString().trimmed();
        for (const QString& key : topLevelKeys(utf8)) {
            // toString() gives an empty string for numbers, lists and objects, so those members
            // are passed over.
            const QString value = object.value(key).toString().trimmed();
            if (!value.isEmpty()) return value;
        }
        return trimmed;
    }
    // A document holds no bare value, so a JSON string is read as the one item of a list.
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + utf8 + ']', &error);
    // Two values such as "a","b" also parse inside the brackets; the size check leaves them to be
    // returned as they came.
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1 && wrapped.array().at(0).isString())
        return wrapped.array().at(0).toString().trimmed();
    return trimmed;
}

}  // namespace quillora
