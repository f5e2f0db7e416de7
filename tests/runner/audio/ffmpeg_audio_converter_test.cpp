// The Linux audio converter against real files made by espeak-ng, sox and ffmpeg.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "audio_converter.h"
#include "support/audio_fixtures.h"

namespace quillora::test {
namespace {

// The source recording and its folder are made once for the suite, and each test gets a new
// converter, so no converter state passes between tests. The files do stay until the suite ends,
// which is why the output names differ from test to test.
class FfmpegAudioConverterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        if (!AudioFixtures::toolsAvailable()) return;
        speech_ = dir_->filePath(QStringLiteral("speech.wav"));
        const bool ok = AudioFixtures::speech(
            speech_, QStringLiteral("This recording is a test of the converter. It has two sentences."));
        // A half-made recording must not be used: clearing the path makes SetUp skip each test
        // instead of letting it fail on bad input.
        if (!ok) speech_.clear();
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (speech_.isEmpty()) GTEST_SKIP() << "espeak-ng, sox or ffmpeg is not installed";
        converter_ = AudioConverter::create();
    }

    QString path(const QString& name) const { return dir_->filePath(name); }
    static std::string utf8(const QString& s) { return s.toStdString(); }

    static QTemporaryDir* dir_;
    static QString speech_;
    std::unique_ptr<AudioConverter> converter_;
};

QTemporaryDir* FfmpegAudioConverterTest::dir_ = nullptr;
QString FfmpegAudioConverterTest::speech_;

// One way to derive a source file from the speech recording. The tool decides where args go:
// encode takes them as a list, while for sox they are placed between the input and output names.
struct SourceCase {
    const char* name;
    const char* tool;  // "ffmpeg" or "sox"
    QStringList args;  // encoder arguments (ffmpeg) or output options (sox)
};

TEST_F(FfmpegAudioConverterTest, DecodesEachSourceFormatTo16kMonoWavOfTheSameLength) {
    const double sourceSeconds = AudioFixtures::probeSeconds(speech_);
    // The source must be long enough for the length check to mean something: against 2 seconds,
    // the tolerance of 0.08 is at most 4 percent.
    ASSERT_GT(sourceSeconds, 2.0);
    const std::vector<SourceCase> cases = {
        {"speech.m4a", "ffmpeg", {"-ar", "44100", "-ac", "2", "-c:a", "aac", "-b:a", "128k"}},
        {"speech.mp3", "ffmpeg", {"-ar", "44100", "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k"}},
        {"speech_44k_stereo.wav", "sox", {"-r", "44100", "-c", "2", "-b", "16"}},
        {"speech.ogg", "ffmpeg", {"-c:a", "libvorbis"}},
        {"speech.flac", "ffmpeg", {"-ar", "48000", "-c:a", "flac"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = path(QString::fromLatin1(c.name));
        if (QString::fromLatin1(c.tool) == QLatin1String("sox"))
            ASSERT_TRUE(AudioFixtures::run(QStringLiteral("sox"), QStringList{speech_} << c.args << source));
        else
            ASSERT_TRUE(AudioFixtures::encode(speech_, source, c.args));
        // The full source name stays in the output name, so speech.m4a and speech.mp3 give
        // different files and none of them overwrites speech.wav.
        const QString out = path(QString::fromLatin1(c.name) + QStringLiteral(".converted.wav"));

        ASSERT_TRUE(converter_->convertToWav(utf8(source), utf8(out), 16000, 1));

        const WavInfo wav = AudioFixtures::readWav(out);
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.fmt, "fmt ");
        EXPECT_EQ(wav.data, "data");
        // Format tag 1 in a WAV header is plain integer PCM.
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.sampleRate, 16000u);
        EXPECT_EQ(wav.bitsPerSample, 16);
        EXPECT_EQ(wav.byteRate, 32000u);
        EXPECT_EQ(wav.blockAlign, 2);
        EXPECT_EQ(wav.riffSize, wav.dataSize + 36);
        // The whole header is 44 bytes, so the file must end exactly where the sample data does.
        // The cast to qint64 keeps the sum from wrapping in 32 bits.
        EXPECT_EQ(wav.fileSize, qint64(wav.dataSize) + 44);
        // Codec priming and padding may add or take a few tens of milliseconds.
        EXPECT_NEAR(wav.seconds(), sourceSeconds, 0.08);
        // Header and length would also be right for a silent file, so the loudest sample is
        // checked as well.
        EXPECT_GT(wav.peak, 0.1) << "speech must survive the conversion";
        // The output must stand under its final name alone, with no working file left beside it.
        EXPECT_FALSE(QFile::exists(out + QStringLiteral(".partial")));
    }
}

TEST_F(FfmpegAudioConverterTest, HonoursAnotherRateAndChannelCount) {
    const QString out = path(QStringLiteral("speech_8k_stereo.wav"));
    ASSERT_TRUE(converter_->convertToWav(utf8(speech_), utf8(out), 8000, 2));
    const WavInfo wav = AudioFixtures::readWav(out);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, 8000u);
    // 8000 samples on two channels at 2 bytes each make 32000, the same as 16 kHz mono, so this
    // value alone cannot show that the request was honoured. The 4-byte frame below can.
    EXPECT_EQ(wav.byteRate, 32000u);
    EXPECT_EQ(wav.blockAlign, 4);
    // The source is a WAV file, so no lossy codec adds padding and the tolerance is tighter than
    // for the encoded formats.
    EXPECT_NEAR(wav.seconds(), AudioFixtures::probeSeconds(speech_), 0.05);
}

TEST_F(FfmpegAudioConverterTest, ReplacesAnExistingOutput) {
    const QString out = path(QStringLiteral("replaced.wav"));
    {
        // The block closes the file, so its bytes are on disk before the converter replaces it.
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 500000 bytes equal about 15.6 seconds of 16 kHz mono audio. If a shorter result were
        // written over them without truncation, the leftover tail would make fileSize exceed
        // dataSize plus 44.
        old.write(QByteArray(500000, 'x'));
    }
    ASSERT_TRUE(converter_->convertToWav(utf8(speech_), utf8(out), 16000, 1));
    const WavInfo wav = AudioFixtures::readWav(out);
    EXPECT_TRUE(wav.valid);
    EXPECT_EQ(wav.fileSize, qint64(wav.dataSize) + 44);
}

TEST_F(FfmpegAudioConverterTest, FailuresWriteNothingAndKeepAnExistingOutput) {
    const QString m4a = path(QStringLiteral("whole.m4a"));
    // The index in front, so a cut-off file still opens and fails only part-way through.
    ASSERT_TRUE(AudioFixtures::encode(speech_, m4a, {"-c:a", "aac", "-movflags", "+faststart"}));
    QFile whole(m4a);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString truncated = path(QStringLiteral("truncated.m4a"));
    const QString text = path(QStringLiteral("notes.m4a"));
    // The loop below first makes this a zero-byte file, and sox then overwrites it, so the case
    // tests a header without samples and not an empty file.
    const QString empty = path(QStringLiteral("empty.wav"));
    for (const auto& [file, content] : {std::pair{truncated, bytes.left(bytes.size() / 2)},
                                        std::pair{text, QByteArray("just some text, not audio\n")},
                                        std::pair{empty, QByteArray()}}) {
        // Each file is closed at the end of its loop turn, before the converter reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A WAV header with no samples behind it decodes to nothing.
    ASSERT_TRUE(AudioFixtures::run(QStringLiteral("sox"),
                                   {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), empty,
                                    QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("0")}));

    // Each case has its own output, so a file left by one cannot hide or cause a failure in
    // another. The last case is the only one with good input: there the folder of the output is
    // missing.
    const struct {
        const char* name;
        QString input;
        QString output;
    } cases[] = {
        {"missing input", path(QStringLiteral("does_not_exist.m4a")), path(QStringLiteral("out_missing.wav"))},
        {"decode fails part-way", truncated, path(QStringLiteral("out_truncated.wav"))},
        {"not audio", text, path(QStringLiteral("out_text.wav"))},
        {"no samples", empty, path(QStringLiteral("out_empty.wav"))},
        {"unwritable output", speech_, path(QStringLiteral("no/such/folder/out.wav"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(converter_->convertToWav(utf8(c.input), utf8(c.output), 16000, 1));
        EXPECT_FALSE(QFile::exists(c.output));
        // The working file must be gone as well, including after the truncated input, which fails
        // once decoding has begun.
        EXPECT_FALSE(QFile::exists(c.output + QStringLiteral(".partial")));
    }

    // A good result is made first, then a failing conversion is aimed at the same path. The size
    // and a valid header must both survive, so a failure may not truncate or remove what was
    // there.
    const QString kept = path(QStringLiteral("kept.wav"));
    ASSERT_TRUE(converter_->convertToWav(utf8(speech_), utf8(kept), 16000, 1));
    const qint64 keptSize = QFileInfo(kept).size();
    EXPECT_FALSE(converter_->convertToWav(utf8(truncated), utf8(kept), 16000, 1));
    EXPECT_EQ(QFileInfo(kept).size(), keptSize);
    EXPECT_TRUE(AudioFixtures::readWav(kept).valid);
}

TEST_F(FfmpegAudioConverterTest, RefusesImpossibleOutputFormats) {
    // The input is good throughout, so only the format can cause the refusal: zero and negative
    // values, and a channel count of 99 that is positive but far too high.
    for (auto [rate, channels] : {std::pair{0, 1}, std::pair{16000, 0}, std::pair{-5, 1}, std::pair{16000, 99}}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channels");
        const QString out = path(QStringLiteral("bad_format.wav"));
        EXPECT_FALSE(converter_->convertToWav(utf8(speech_), utf8(out), rate, channels));
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(FfmpegAudioConverterTest, MergesRecordingsWithOneSecondOfSilenceBetween) {
    const QString first = path(QStringLiteral("first.m4a"));
    const QString second = path(QStringLiteral("second.wav"));
    ASSERT_TRUE(AudioFixtures::encode(speech_, first, {"-ar", "44100", "-ac", "2", "-c:a", "aac"}));
    ASSERT_TRUE(AudioFixtures::speech(second, QStringLiteral("And a second, shorter dictation.")));
    // The first input is measured after encoding, because AAC padding may have changed its length
    // from that of speech_.
    const double expected = AudioFixtures::probeSeconds(first) + 1.0 + AudioFixtures::probeSeconds(second);
    const QString out = path(QStringLiteral("merged_123.m4a"));

    // The inputs differ in container, rate and channel count, so the merge has to bring them to
    // one format before joining them.
    ASSERT_TRUE(converter_->mergeAudioFiles({utf8(first), utf8(second)}, utf8(out)));

    double peak = 0;
    EXPECT_NEAR(AudioFixtures::decodedSeconds(out, dir_->path(), &peak), expected, 0.1);
    EXPECT_GT(peak, 0.1);
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".partial")));
    // The merged file is an AAC recording like the application's own.
    const QString asWav = path(QStringLiteral("merged_back.wav"));
    // Reading the result back shows that the converter accepts its own merged files as input.
    ASSERT_TRUE(converter_->convertToWav(utf8(out), utf8(asWav), 16000, 1));
    EXPECT_NEAR(AudioFixtures::readWav(asWav).seconds(), expected, 0.1);
}

TEST_F(FfmpegAudioConverterTest, MergeFailsWholeWhenOneInputCannotBeDecoded) {
    const QString out = path(QStringLiteral("merged_bad.m4a"));
    // The readable recording comes first, so a merge that merely skipped the missing one would
    // still write a file and be caught below.
    EXPECT_FALSE(converter_->mergeAudioFiles({utf8(speech_), utf8(path(QStringLiteral("gone.m4a")))}, utf8(out)));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".partial")));
    // An empty list is a failure too, not an empty recording. The check before this has shown that
    // out does not exist yet.
    EXPECT_FALSE(converter_->mergeAudioFiles({}, utf8(out)));
    EXPECT_FALSE(QFile::exists(out));
}

// The fixture skips this test when the tools are missing, so only the positive answer is covered.
TEST_F(FfmpegAudioConverterTest, IsAvailable) { EXPECT_TRUE(converter_->isAvailable()); }

}  // namespace
}  // namespace quillora::test
