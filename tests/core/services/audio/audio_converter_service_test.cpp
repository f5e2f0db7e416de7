// The converter service over the real messenger: first against a scripted runner handler,
// then against the runner's own converter channel in the same process.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "audio_converter_channel.h"
#include "core/platform/method_channel.h"
#include "core/services/audio/audio_converter_exception.h"
#include "core/services/audio/audio_converter_service.h"
#include "core/storage/platform_directories.h"
#include "host_messenger.h"
#include "native_method_channel.h"
#include "support/audio_fixtures.h"
#include "support/await_task.h"

namespace quillora::test {
namespace {

// Lets a test put a Qt path into expected arguments and replies, which hold std::string values.
EncodableValue str(const QString& s) { return EncodableValue(s.toStdString()); }

// The service keeps its channel in static state, so each test installs its own here and takes it
// away again. Without the reset, the next test would start with a pointer into a destroyed
// fixture.
class ConverterChannelFixture : public ::testing::Test {
protected:
    ConverterChannelFixture() { AudioConverterService::setChannel(&channel); }
    // This body runs before the members are destroyed, so the service lets go of the channel while
    // it still exists.
    ~ConverterChannelFixture() override { AudioConverterService::setChannel(nullptr); }

    // Declared before the channel, whose initializer calls appMessenger() on it; members are
    // destroyed in reverse order, so it also outlives the channel.
    HostMessenger messenger;
    MethodChannel channel{messenger.appMessenger(), AudioConverterService::channelName};
};

class AudioConverterServiceTest : public ConverterChannelFixture {
protected:
    // The handler notes the call first, then answers with whatever reply holds at that moment. A
    // test can therefore change reply between two conversions and does not have to install a new
    // handler.
    AudioConverterServiceTest() {
        runner.setMethodCallHandler([this](const MethodCall& call, NativeMethodChannel::ResponseHandler respond) {
            calls.push_back(call);
            respond(reply);
        });
    }

    NativeMethodChannel runner{messenger, AudioConverterService::channelName};
    std::vector<MethodCall> calls;
    // The default suits tests that look only at the request; a test that checks the outcome sets
    // its own.
    MethodResponse reply = MethodResponse::success(EncodableValue("/out.wav"));
};

TEST_F(AudioConverterServiceTest, ConvertAsksFor16kMonoInTheTemporaryFolderByDefault) {
    // Only the last suffix is cut: quillora_1.2.m4a becomes quillora_1.2 and then
    // quillora_1.2_whisper.wav. A cut at the first dot would give quillora_1_whisper.wav.
    const QString expected = QDir(PlatformDirectories::temporary()).filePath(QStringLiteral("quillora_1.2_whisper.wav"));
    reply = MethodResponse::success(str(expected));

    const auto result = awaitTask(AudioConverterService::convertToWav(QStringLiteral("/rec/quillora_1.2.m4a")));

    EXPECT_EQ(result, expected);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "convertToWav");
    // The runner answers with the very path that is expected, so it is this argument map that pins
    // the default output folder, rate and channel count. The whole map is compared, so an extra
    // argument fails too.
    const EncodableMap arguments{{EncodableValue("inputPath"), EncodableValue("/rec/quillora_1.2.m4a")},
                                 {EncodableValue("outputPath"), str(expected)},
                                 {EncodableValue("sampleRate"), EncodableValue(int32_t{16000})},
                                 {EncodableValue("channels"), EncodableValue(int32_t{1})}};
    EXPECT_EQ(calls[0].arguments, EncodableValue(arguments));
}

TEST_F(AudioConverterServiceTest, ConvertPassesTheCallersOutputPath) {
    awaitTask(AudioConverterService::convertToWav(QStringLiteral("/rec/a.m4a"), QStringLiteral("/work/a.wav")));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(*calls[0].arguments.find("outputPath"), EncodableValue("/work/a.wav"));
}

// Two outcomes are kept apart: an error reply from the runner gives an empty optional, while a
// missing method, a reply of the wrong type or no channel at all throws AudioConverterException.
TEST_F(AudioConverterServiceTest, ErrorRepliesGiveNothingOtherFailuresThrow) {
    reply = MethodResponse::error("CONVERSION_FAILED", std::string("Failed to convert audio file"));
    EXPECT_FALSE(awaitTask(AudioConverterService::convertToWav(QStringLiteral("/a.m4a"))).has_value());
    EXPECT_FALSE(awaitTask(AudioConverterService::mergeAudioFiles({"/a.m4a", "/b.m4a"}, "/m.m4a")).has_value());

    reply = MethodResponse::notImplemented();
    EXPECT_THROW(awaitTask(AudioConverterService::convertToWav(QStringLiteral("/a.m4a"))), AudioConverterException);
    EXPECT_THROW(awaitTask(AudioConverterService::mergeAudioFiles({"/a.m4a", "/b.m4a"}, "/m.m4a")),
                 AudioConverterException);

    // A successful reply that carries a bool and no path counts as a failure of the call, not as
    // an empty result.
    reply = MethodResponse::success(EncodableValue(true));
    EXPECT_THROW(awaitTask(AudioConverterService::convertToWav(QStringLiteral("/a.m4a"))), AudioConverterException);

    AudioConverterService::setChannel(nullptr);
    EXPECT_THROW(awaitTask(AudioConverterService::convertToWav(QStringLiteral("/a.m4a"))), AudioConverterException);
}

TEST_F(AudioConverterServiceTest, MergeCallsTheRunnerOnlyForTwoOrMoreInputs) {
    // No input gives nothing, and one input gives that input's own path, not the requested /m.m4a.
    // The empty call list then shows that neither reached the runner.
    EXPECT_FALSE(awaitTask(AudioConverterService::mergeAudioFiles({}, "/m.m4a")).has_value());
    EXPECT_EQ(awaitTask(AudioConverterService::mergeAudioFiles({"/only.m4a"}, "/m.m4a")), QString("/only.m4a"));
    EXPECT_TRUE(calls.empty());

    reply = MethodResponse::success(EncodableValue("/m.m4a"));
    EXPECT_EQ(awaitTask(AudioConverterService::mergeAudioFiles({"/a.m4a", "/b.m4a"}, "/m.m4a")), QString("/m.m4a"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "mergeAudioFiles");
    // The input list is compared in order, since the order decides which recording comes first in
    // the merged file.
    const EncodableMap arguments{
        {EncodableValue("inputPaths"), EncodableValue(EncodableList{EncodableValue("/a.m4a"), EncodableValue("/b.m4a")})},
        {EncodableValue("outputPath"), EncodableValue("/m.m4a")}};
    EXPECT_EQ(calls[0].arguments, EncodableValue(arguments));
}

TEST(AudioConverterTempFileTest, CleanupDeletesOnlyTheServicesOwnTemporaryFiles) {
    QTemporaryDir dir;
    // The QFile is local to the lambda, so its destructor closes it and the bytes are on disk
    // before the cleanup looks at the path.
    auto make = [&](const QString& name) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("RIFF");
        return file.fileName();
    };
    const QString ours = make(QStringLiteral("note_whisper.wav"));
    // Same folder and same extension as the first file, but no _whisper ending: the name alone
    // must save it from deletion.
    const QString callers = make(QStringLiteral("parakeet_input.wav"));

    AudioConverterService::cleanupTempFile(ours);
    AudioConverterService::cleanupTempFile(callers);
    // A file that is already gone must be accepted quietly; an exception here would fail the test.
    AudioConverterService::cleanupTempFile(dir.filePath(QStringLiteral("gone_whisper.wav")));

    EXPECT_FALSE(QFileInfo::exists(ours));
    EXPECT_TRUE(QFileInfo::exists(callers));
}

// The runner's own channel answers the service in-process.
class AudioConverterServiceRunnerTest : public ConverterChannelFixture {
protected:
    // Made once for the suite, because speech synthesis and encoding run external tools. An empty
    // recording_ afterwards means that there is nothing to test with, and SetUp then skips.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        if (!AudioFixtures::toolsAvailable()) return;
        const QString speech = dir_->filePath(QStringLiteral("speech.wav"));
        recording_ = dir_->filePath(QStringLiteral("quillora_note.m4a"));
        // 44.1 kHz stereo AAC differs from the target in codec, rate and channel count, so the
        // conversion has to decode, resample and mix down. The path was set before the file was
        // made, hence the clear on failure.
        if (!AudioFixtures::speech(speech, QStringLiteral("A short note for the local engine.")) ||
            !AudioFixtures::encode(speech, recording_, {"-ar", "44100", "-ac", "2", "-c:a", "aac"}))
            recording_.clear();
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (recording_.isEmpty()) GTEST_SKIP() << "espeak-ng, sox or ffmpeg is not installed";
        AudioConverterChannel::initialize(messenger);
    }
    // GoogleTest calls this even when SetUp skipped, so shutdown also runs without a preceding
    // initialize. It runs before the fixture's destructor, while the messenger is still alive.
    void TearDown() override { AudioConverterChannel::shutdown(); }

    static QTemporaryDir* dir_;
    static QString recording_;
};

QTemporaryDir* AudioConverterServiceRunnerTest::dir_ = nullptr;
QString AudioConverterServiceRunnerTest::recording_;

TEST_F(AudioConverterServiceRunnerTest, ConvertsARecordingTo16kMonoWavAndCleansItUp) {
    const auto wav = awaitTask(AudioConverterService::convertToWav(recording_));

    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(*wav, AudioConverterService::defaultOutputPath(recording_));
    const WavInfo info = AudioFixtures::readWav(*wav);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.sampleRate, 16000u);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.bitsPerSample, 16);
    // The length is measured against the source recording, so a conversion that loses more than
    // 0.1 s fails even if its header is right.
    EXPECT_NEAR(info.seconds(), AudioFixtures::probeSeconds(recording_), 0.1);

    AudioConverterService::cleanupTempFile(*wav);
    EXPECT_FALSE(QFileInfo::exists(*wav));
}

TEST_F(AudioConverterServiceRunnerTest, UndecodableInputGivesNothing) {
    const QString junk = dir_->filePath(QStringLiteral("junk.m4a"));
    QFile file(junk);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(4096, 'x'));
    // Closed before the conversion, so that the converter reads all 4096 bytes and not a buffer
    // still held here.
    file.close();
    const QString out = dir_->filePath(QStringLiteral("junk.wav"));

    EXPECT_FALSE(awaitTask(AudioConverterService::convertToWav(junk, out)).has_value());
    // A failed conversion must not leave a partial file at the caller's path either.
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(AudioConverterServiceRunnerTest, MergesTwoRecordingsIntoOneFile) {
    const QString merged = dir_->filePath(QStringLiteral("merged_1.m4a"));
    const auto result = awaitTask(AudioConverterService::mergeAudioFiles({recording_, recording_}, merged));
    ASSERT_EQ(result, merged);
    // The result must be strictly longer than both inputs together: for a 3 s recording it has to
    // exceed 6 s, so a merge that drops or shortens one of them fails.
    EXPECT_GT(AudioFixtures::probeSeconds(merged), 2 * AudioFixtures::probeSeconds(recording_));
}

}  // namespace
}  // namespace quillora::test
