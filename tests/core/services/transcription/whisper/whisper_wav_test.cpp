/*
 * Tests the two steps that bring a WAV file to samples: `Whisper::cvt2PCM` copies the data chunk's
 * bytes to a PCM file, and `Whisper::pcm2List` reads such a file as floats. Each test builds its
 * input byte by byte in a temporary folder of its own, so malformed headers can be made exactly.
 * Refused files are told apart by the message of the `WhisperException` they raise.
 */
#include "core/services/transcription/whisper/whisper.h"
#include "core/services/transcription/whisper/whisper_exception.h"
#include "wav_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillora::test {
namespace {

class WhisperWav : public ::testing::Test {
protected:
    QString wav(const QByteArray& bytes, const QString& name = QStringLiteral("in.wav")) {
        const QString path = dir.filePath(name);
        WavFixture::write(path, bytes);
        return path;
    }
    // Returns a marker text when the conversion succeeds, so an unexpected success shows up as a
    // message mismatch. An exception of another type is not caught and fails the test by itself.
    QString failure(const QString& wavPath) {
        try {
            Whisper::cvt2PCM(wavPath, pcm());
        } catch (const WhisperException& e) {
            return e.message();
        }
        return QStringLiteral("<no failure>");
    }
    QString pcm() const { return dir.filePath(QStringLiteral("out.pcm")); }

    QTemporaryDir dir;
};

// "abc" is three bytes long, so RIFF puts one pad byte after it. A reader that advanced by the
// declared 3 would look for the "data" header one byte too early.
TEST_F(WhisperWav, DataChunkAfterAnOddSizedChunkIsReadPastThePadByte) {
    const QByteArray samples = WavFixture::samples({1, -2, 300});
    const QString path = wav(WavFixture::riff(WavFixture::fmtChunk() + WavFixture::chunk("LIST", "abc") +
                                              WavFixture::chunk("data", samples)));
    Whisper::cvt2PCM(path, pcm());
    EXPECT_EQ(WavFixture::read(pcm()), samples);
}

TEST_F(WhisperWav, HeaderFormatIsNotExamined) {
    // A header that claims stereo 8-bit still yields its data bytes: the decoder wrote them.
    QByteArray fmt = WavFixture::chunk("fmt ", QByteArray::fromHex("0300020044AC0000") + QByteArray(8, '\x01'));
    const QString path = wav(WavFixture::riff(fmt + WavFixture::chunk("data", "wxyz")));
    Whisper::cvt2PCM(path, pcm());
    EXPECT_EQ(WavFixture::read(pcm()), "wxyz");
}

TEST_F(WhisperWav, BrokenFilesFailWithTheirReason) {
    // A valid header with no samples is the base for most cases. A data chunk of length zero is
    // reported just like a missing one.
    const QByteArray emptyData = WavFixture::mono16k({});
    // The cuts below rely on this size: 44 bytes pass the size check, and `left(43)` falls one
    // byte short of it.
    ASSERT_EQ(emptyData.size(), 44);
    // Each case breaks one thing. "RIFX" replaces the first four bytes while the file stays longer
    // than 44, so the header check fails and not the size check. In "past.wav" the data chunk
    // declares 1000 bytes but only two follow.
    const struct {
        QByteArray bytes;
        const char* name;
        const char* message;
    } cases[] = {
        {emptyData, "empty.wav", "Invalid WAV file: no data chunk found"},
        {emptyData.left(43), "short.wav", "Invalid WAV file: too small"},
        {QByteArray(), "zero.wav", "Invalid WAV file: too small"},
        {"RIFX" + emptyData.mid(4) + "pad", "rifx.wav", "Invalid WAV file: missing RIFF/WAVE header"},
        {emptyData.left(8) + "AVI " + emptyData.mid(12), "avi.wav", "Invalid WAV file: missing RIFF/WAVE header"},
        {WavFixture::riff(WavFixture::fmtChunk() + WavFixture::chunk("junk", QByteArray(20, 'j'))), "nodata.wav",
         "Invalid WAV file: no data chunk found"},
        {WavFixture::riff(WavFixture::fmtChunk() + "data" + WavFixture::le32(1000) + "ab"), "past.wav",
         "Invalid WAV file: the data chunk runs past the end of the file"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(wav(c.bytes, c.name)), c.message) << c.name;
}

TEST_F(WhisperWav, OnlyExistingWavPathsAreAccepted) {
    const QString m4a = dir.filePath("speech.m4a");
    // The content is a valid WAV, so it is the file's extension alone that gets it refused.
    WavFixture::write(m4a, WavFixture::mono16k(WavFixture::samples({1})));
    EXPECT_TRUE(failure(m4a).contains("16 kHz mono 16-bit PCM WAV")) << failure(m4a).toStdString();
    EXPECT_EQ(failure(dir.filePath("gone.wav")), "Input file not found: " + dir.filePath("gone.wav"));
    // Capitals in the extension are still a WAV file.
    const QString upper = wav(WavFixture::mono16k(WavFixture::samples({7})), "SPEECH.WAV");
    Whisper::cvt2PCM(upper, pcm());
    EXPECT_EQ(WavFixture::read(pcm()), WavFixture::samples({7}));
}

// Each 16-bit value is divided by 32768, so 16384 becomes 0.5 and -32768 becomes exactly -1, while
// 32767 stays just below 1. Five samples take 10 bytes; the eleventh is half a sample and is left
// out.
TEST_F(WhisperWav, SamplesAreScaledSigned16BitAndAnOddByteIsDropped) {
    QByteArray bytes = WavFixture::samples({0, 16384, -32768, 32767, -1});
    bytes += '\x7f';
    WavFixture::write(pcm(), bytes);
    const std::vector<float> samples = Whisper::pcm2List(pcm());
    // Stops the test here on a wrong count, since the lines below index up to 4.
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_FLOAT_EQ(samples[0], 0.0f);
    EXPECT_FLOAT_EQ(samples[1], 0.5f);
    EXPECT_FLOAT_EQ(samples[2], -1.0f);
    EXPECT_FLOAT_EQ(samples[3], 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(samples[4], -1.0f / 32768.0f);
}

}  // namespace
}  // namespace quillora::test
