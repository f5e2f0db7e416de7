// The encoder behind file recordings, read back by ffmpeg's own tools.
#include "core/media/ffmpeg_aac_encoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "support/audio_fixtures.h"

using quillora::FfmpegAacEncoder;
using quillora::test::AudioFixtures;

namespace {

constexpr int kRate = 16000;

// `seconds` of a 440 Hz tone, mono float samples.
std::vector<float> tone(double seconds) {
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(2 * M_PI * 440 * double(i) / kRate);
    return samples;
}

TEST(FfmpegAacEncoder, AFileCutOffBeforeItsEndStillPlaysUpToItsLastFragment) {
    if (!AudioFixtures::toolsAvailable()) GTEST_SKIP() << "ffmpeg tools are not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quillora_rec.m4a"));
    FfmpegAacEncoder encoder(kRate, 1, 64000);
    ASSERT_TRUE(encoder.open(path.toStdString())) << encoder.error();
    const std::vector<float> samples = tone(3.0);
    // Fed as a recorder feeds it, in 20 ms pieces.
    for (size_t at = 0; at < samples.size(); at += kRate / 50) {
        const size_t count = std::min<size_t>(kRate / 50, samples.size() - at);
        ASSERT_TRUE(encoder.write(reinterpret_cast<const uint8_t*>(samples.data() + at), count * sizeof(float)));
    }
    // What a process killed at this moment leaves on the disk.
    const QString cut = dir.filePath(QStringLiteral("cut.m4a"));
    ASSERT_TRUE(QFile::copy(path, cut));
    ASSERT_TRUE(encoder.finish()) << encoder.error();

    const double whole = AudioFixtures::decodedSeconds(path, dir.path());
    const double left = AudioFixtures::decodedSeconds(cut, dir.path());
    EXPECT_NEAR(whole, 3.0, 0.1);
    EXPECT_GE(left, 2.7) << "at most the last quarter-second fragment may be missing";
    EXPECT_LE(left, whole);
    EXPECT_NEAR(AudioFixtures::probeSeconds(path), 3.0, 0.1);
}

}  // namespace
