// The recorder's file writer on its own thread, read back by ffmpeg's own tools.
#include "core/services/audio/aac_file_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

#include "support/audio_fixtures.h"
#include "support/file_size_limit.h"

namespace quillora::test {
namespace {

// A file recording's format.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = kRate / 50;  // 20 ms, as the microphone hands it on

// Interleaved 16-bit stereo: `seconds` of a 440 Hz tone, or of silence.
QByteArray pcm(double seconds, bool tone) {
    const int frames = static_cast<int>(seconds * kRate);
    QByteArray bytes(frames * kChannels * 2, '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    for (int i = 0; tone && i < frames; ++i) {
        const auto sample = static_cast<qint16>(12000 * std::sin(2 * M_PI * 440 * i / kRate));
        for (int c = 0; c < kChannels; ++c) qToLittleEndian(sample, out + 4 * i + 2 * c);
    }
    return bytes;
}

void writeInChunks(AacFileWriter& writer, const QByteArray& bytes) {
    const qsizetype chunk = kChunkFrames * kChannels * 2;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) writer.write(bytes.mid(at, chunk));
}

// The file decoded to 16 kHz mono 16-bit samples.
QByteArray decoded(const QString& path, const QTemporaryDir& dir) {
    const QString raw = dir.filePath(QStringLiteral("decoded.raw"));
    if (!AudioFixtures::encode(path, raw, {"-ar", "16000", "-ac", "1", "-f", "s16le"})) return {};
    QFile file(raw);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The loudest sample (0..1) of the decoded audio between two moments.
double peakBetween(const QByteArray& samples, double from, double to) {
    const auto* p = reinterpret_cast<const uchar*>(samples.constData());
    const qsizetype count = samples.size() / 2;
    int peak = 0;
    for (qsizetype i = qsizetype(from * 16000); i < std::min(count, qsizetype(to * 16000)); ++i)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(p + 2 * i))));
    return peak / 32768.0;
}

class AacFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AudioFixtures::toolsAvailable()) GTEST_SKIP() << "ffmpeg tools are not installed";
    }
    QTemporaryDir dir;
    QThreadPool thread;
    const QString path = dir.filePath(QStringLiteral("quillora_rec.m4a"));
    AacFileWriterTest() { thread.setMaxThreadCount(1); }
};

// The chunks are handed on while the file is still being created, as the microphone's are:
// every one of them reaches the file, none twice, in the order written.
TEST_F(AacFileWriterTest, EveryChunkReachesTheFileInTheOrderItWasWritten) {
    AacFileWriter writer(thread, kRate, kChannels, 128000);
    const QFuture<QString> opened = writer.open(path);
    for (bool tone : {false, true, false, true}) writeInChunks(writer, pcm(0.5, tone));
    const QString finished = writer.finish().result();
    EXPECT_EQ(opened.result(), QString());
    ASSERT_EQ(finished, QString());

    const QByteArray samples = decoded(path, dir);
    ASSERT_FALSE(samples.isEmpty());
    EXPECT_NEAR(samples.size() / 32000.0, 2.0, 0.06);
    EXPECT_LT(peakBetween(samples, 0.05, 0.45), 0.01) << "silence first";
    EXPECT_GT(peakBetween(samples, 0.55, 0.95), 0.2) << "then the tone";
    EXPECT_LT(peakBetween(samples, 1.05, 1.45), 0.01) << "silence again";
    EXPECT_GT(peakBetween(samples, 1.55, 1.95), 0.2) << "and the tone to the very end";
    EXPECT_EQ(writer.finish().result(), QString()) << "asked again, the same outcome";
}

TEST_F(AacFileWriterTest, AFileThatCannotBeCreatedFailsItsOpenAndItsFinish) {
    AacFileWriter writer(thread, kRate, kChannels, 128000);
    const QString opened = writer.open(dir.filePath(QStringLiteral("no-such-folder/rec.m4a"))).result();
    EXPECT_FALSE(opened.isEmpty());
    writeInChunks(writer, pcm(0.2, true));
    EXPECT_EQ(writer.finish().result(), opened);
}

// A full disk, made by a file-size limit on this process: the writes fail on the writer's
// thread, and the finish says so rather than answering a file cut short.
TEST_F(AacFileWriterTest, AWriteThatFailsIsReportedByTheFinish) {
    QString opened, finished;
    {
        const FileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.active());
        AacFileWriter writer(thread, kRate, kChannels, 128000);
        opened = writer.open(path).result();
        writeInChunks(writer, pcm(2.0, true));
        finished = writer.finish().result();
    }
    EXPECT_EQ(opened, QString());
    EXPECT_FALSE(finished.isEmpty()) << "a file cut short at 4 KB was answered as written";
}

// The application ends during a recording: what was handed on is still encoded, and the
// file plays to its end.
TEST_F(AacFileWriterTest, AWriterDroppedUnfinishedLeavesAFileThatPlays) {
    {
        AacFileWriter writer(thread, kRate, kChannels, 128000);
        writer.open(path);
        writeInChunks(writer, pcm(1.0, true));
    }
    EXPECT_NEAR(AudioFixtures::decodedSeconds(path, dir.path()), 1.0, 0.06);
    EXPECT_NEAR(AudioFixtures::probeSeconds(path), 1.0, 0.06);
}

}  // namespace
}  // namespace quillora::test
