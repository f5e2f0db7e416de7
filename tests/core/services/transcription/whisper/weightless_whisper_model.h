#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>

namespace quillora::test {

// A ggml Whisper model file with the tiny multilingual model's header, mel filters and a
// vocabulary but no tensors. whisper.cpp loads it as an empty model and runs its whole
// API over it (detection and decoding included), answering no text; no file with real
// weights is reachable where the tests run.
class WeightlessWhisperModel {
public:
    // `minimumBytes` pads the vocabulary until the file is at least that long, for code
    // that judges a model file by its size.
    static QByteArray bytes(qint64 minimumBytes = 0) {
        QByteArray out;
        put(out, 0x67676d6c);  // "ggml"
        // n_vocab (multilingual), audio ctx/state/head/layer, text ctx/state/head/layer, mels, ftype (f16)
        for (qint32 v : {51865, 1500, 384, 6, 4, 448, 384, 6, 4, 80, 1}) put(out, v);
        constexpr qint32 kMels = 80;
        constexpr qint32 kFft = 201;
        put(out, kMels);
        put(out, kFft);
        out.append(QByteArray(kMels * kFft * 4, '\0'));

        // whisper_full looks these three up by text; the rest only fills the file. The ids
        // stay below the special tokens, which whisper.cpp adds itself.
        QList<QByteArray> vocabulary{" ", " -", " '"};
        constexpr int kMaxTokens = 50256;
        const qint64 fixed = out.size() + 4 + 3 * 4 + 1 + 2 + 2;
        const qint64 perToken = minimumBytes > fixed ? (minimumBytes - fixed) / (kMaxTokens - 3) + 1 : 0;
        for (int i = 3; perToken > 0 && i < kMaxTokens; ++i) {
            QByteArray token = "tok" + QByteArray::number(i);
            token = token.leftJustified(std::max<qint64>(token.size(), perToken - 4), '_');
            vocabulary.append(token);
        }
        put(out, static_cast<qint32>(vocabulary.size()));
        for (const QByteArray& token : vocabulary) {
            put(out, static_cast<qint32>(token.size()));
            out.append(token);
        }
        return out;
    }

    static void write(const QString& path, qint64 minimumBytes = 0) {
        const QByteArray model = bytes(minimumBytes);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(model), model.size());
    }

private:
    static void put(QByteArray& out, qint32 value) {
        char le[4];
        qToLittleEndian(value, le);
        out.append(le, 4);
    }
};

}  // namespace quillora::test
