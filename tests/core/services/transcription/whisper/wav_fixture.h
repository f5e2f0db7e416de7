/*
 * Builds small WAV files in memory and moves byte arrays to and from disk for the transcription
 * tests. The builders nest: le32 encodes sizes and rates, chunk frames a payload, riff wraps the
 * finished chunks, and mono16k joins a format and a data chunk into a complete file.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>

namespace quillora::test {

// Little WAV files built chunk by chunk, so a test shows exactly what the reader walks.
class WavFixture {
public:
    static QByteArray le32(quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    }
    static QByteArray chunk(const QByteArray& id, const QByteArray& payload, bool pad = true) {
        QByteArray out = id + le32(static_cast<quint32>(payload.size())) + payload;
        // An odd payload gets a pad byte that the size field leaves out: "abc" is written as size
        // 3 followed by four bytes.
        if (pad && payload.size() % 2) out += '\0';
        return out;
    }
    static QByteArray fmtChunk() {
        QByteArray fmt;
        fmt += QByteArray::fromHex("0100" "0100") + le32(16000) + le32(32000) + QByteArray::fromHex("0200" "1000");
        return chunk("fmt ", fmt);
    }
    // RIFF/WAVE around the chunks, with the RIFF size filled in.
    static QByteArray riff(const QByteArray& chunks) { return "RIFF" + le32(static_cast<quint32>(4 + chunks.size())) + "WAVE" + chunks; }
    static QByteArray samples(std::initializer_list<qint16> values) {
        QByteArray out;
        for (qint16 v : values) {
            char b[2];
            qToLittleEndian(v, b);
            out.append(b, 2);
        }
        return out;
    }
    static QByteArray mono16k(const QByteArray& pcm) { return riff(fmtChunk() + chunk("data", pcm)); }

    // The assertions return from this helper only, so after a failed write the calling test is
    // marked failed but still runs on.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }
};

}  // namespace quillora::test
