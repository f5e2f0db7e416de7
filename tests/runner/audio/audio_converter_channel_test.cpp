// The "com.quillora/audio_converter" channel end to end: codec-encoded calls from the
// application's C side of the messenger, answered by the runner's converter.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "audio_converter_channel.h"
#include "core/platform/codec/standard_method_codec.h"
#include "host_messenger.h"
#include "support/audio_fixtures.h"

namespace quillora::test {
namespace {

// Collects what the C reply callback delivers, with the struct itself as the callback's context. A
// reply with null data sets called and leaves bytes empty, so an empty answer can be told apart
// from one that has not come yet.
struct RawReply {
    bool called = false;
    std::vector<uint8_t> bytes;
    static void receive(void* context, const uint8_t* data, size_t size) {
        auto* self = static_cast<RawReply*>(context);
        self->called = true;
        if (data) self->bytes.assign(data, data + size);
    }
};

EncodableValue str(const QString& s) { return EncodableValue(s.toStdString()); }

// One speech recording serves the whole suite, because making it runs outside tools, while each
// test gets its own messenger with the converter channel registered on it. The tests share one
// folder, so each gives its outputs names that no other test uses.
class AudioConverterChannelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        // Leaving here keeps speech_ empty, which SetUp takes as the sign to skip. A failed
        // synthesis below ends in the same state.
        if (!AudioFixtures::toolsAvailable()) return;
        speech_ = dir_->filePath(QStringLiteral("speech.wav"));
        if (!AudioFixtures::speech(speech_, QStringLiteral("Convert this dictation for the local engine, please.")))
            speech_.clear();
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes the folder and the recordings the tests left in
        // it.
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so the channel is not registered for a skipped test.
        if (speech_.isEmpty()) GTEST_SKIP() << "espeak-ng, sox or ffmpeg is not installed";
        AudioConverterChannel::initialize(messenger);
    }
    // GoogleTest calls TearDown after a skipped SetUp too, so shutdown can run with no initialize
    // before it in the same test.
    void TearDown() override { AudioConverterChannel::shutdown(); }

    // Sends one raw message and waits for its reply bytes.
    std::vector<uint8_t> sendRaw(std::vector<uint8_t> bytes) {
        RawReply reply;
        app.send(app.context, AudioConverterChannel::channelName, bytes.data(), bytes.size(), &RawReply::receive,
                 &reply);
        // The wait keeps this thread's event loop turning, which delivery of the call and its
        // reply depends on. The limit is 60 seconds because one call may decode or merge whole
        // recordings.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply.called; }, 60000));
        return reply.bytes;
    }
    // Adds the codec on both sides of sendRaw, so a test sees only what survives encoding to bytes
    // and back.
    MethodResponse call(const std::string& method, EncodableValue arguments) {
        return StandardMethodCodec::decodeResponse(
            sendRaw(StandardMethodCodec::encodeMethodCall({method, std::move(arguments)})));
    }
    QString path(const QString& name) const { return dir_->filePath(name); }

    static QTemporaryDir* dir_;
    static QString speech_;
    HostMessenger messenger;
    // Built from messenger, so it must stay declared after it: members are initialized in
    // declaration order.
    QuilloraMessenger app = messenger.appMessenger();
};

QTemporaryDir* AudioConverterChannelTest::dir_ = nullptr;
QString AudioConverterChannelTest::speech_;

// A failed ASSERT_TRUE leaves only this helper, and the calling test goes on to its next check.
// The message is compared as an optional, so an error without a message does not pass for one with
// an empty text.
void expectError(const MethodResponse& response, const char* code, const char* message) {
    ASSERT_TRUE(response.isError());
    EXPECT_EQ(response.errorCode(), code);
    EXPECT_EQ(response.errorMessage(), std::optional<std::string>(message));
    EXPECT_TRUE(response.errorDetails().isNull()) << "no error carries details";
}

TEST_F(AudioConverterChannelTest, ConvertsM4aMp3AndCdQualityWavTo16kMono) {
    // The length of the untouched source is the yardstick for each converted file.
    const double seconds = AudioFixtures::probeSeconds(speech_);
    const struct {
        const char* name;
        bool sox;
        QStringList args;
    } cases[] = {
        {"in.m4a", false, {"-ar", "44100", "-ac", "2", "-c:a", "aac"}},
        {"in.mp3", false, {"-ar", "44100", "-ac", "2", "-c:a", "libmp3lame"}},
        {"in_44k_stereo.wav", true, {"-r", "44100", "-c", "2", "-b", "16"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = path(QString::fromLatin1(c.name));
        // For sox the options must stand between the two file names, since it applies format
        // options to the file that follows them.
        ASSERT_TRUE(c.sox ? AudioFixtures::run(QStringLiteral("sox"), QStringList{speech_} << c.args << input)
                          : AudioFixtures::encode(speech_, input, c.args));
        const QString output = path(QString::fromLatin1(c.name) + QStringLiteral("_whisper.wav"));

        const MethodResponse response = call("convertToWav", EncodableMap{{"inputPath", str(input)},
                                                                          {"outputPath", str(output)},
                                                                          {"sampleRate", 16000},
                                                                          {"channels", 1}});

        ASSERT_TRUE(response.isSuccess()) << response.errorCode();
        EXPECT_EQ(response.value(), str(output)) << "the reply is the output path as sent";
        const WavInfo wav = AudioFixtures::readWav(output);
        EXPECT_EQ(wav.sampleRate, 16000u);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.bitsPerSample, 16);
        // 16000 samples a second on one channel at 2 bytes each make 32000 bytes a second, and one
        // frame takes 2 bytes.
        EXPECT_EQ(wav.byteRate, 32000u);
        EXPECT_EQ(wav.blockAlign, 2);
        // The RIFF size does not count its own 8-byte chunk head: a 44-byte header less 8 leaves
        // 36, plus the samples.
        EXPECT_EQ(wav.riffSize, wav.dataSize + 36);
        EXPECT_NEAR(wav.seconds(), seconds, 0.08);
    }
}

TEST_F(AudioConverterChannelTest, RateAndChannelsDefaultTo16kMono) {
    const QString output = path(QStringLiteral("defaults.wav"));
    // Neither sampleRate nor channels is sent, so the 16000 and 1 checked below can only come from
    // the runner's side.
    const auto response =
        call("convertToWav", EncodableMap{{"inputPath", str(speech_)}, {"outputPath", str(output)}});
    ASSERT_TRUE(response.isSuccess());
    const WavInfo wav = AudioFixtures::readWav(output);
    EXPECT_EQ(wav.sampleRate, 16000u);
    EXPECT_EQ(wav.channels, 1);
}

TEST_F(AudioConverterChannelTest, BadArgumentsAreRefusedAndTouchNothing) {
    const QString output = path(QStringLiteral("never.wav"));
    // Each case breaks one rule and names the exact text it must get. An empty path counts as a
    // missing one, while a path of the wrong type has its own message. Numbers are not coerced:
    // the text "16000" and the double 1.0 are refused although their values would fit. The last
    // rate, 1 shifted left by 40, is 1099511627776, which does not fit in 32 bits and must not be
    // cut down to a usable number.
    const struct {
        const char* name;
        EncodableValue arguments;
        const char* message;
    } cases[] = {
        {"a list", EncodableList{str(speech_), str(output)}, "Expected map arguments"},
        {"no arguments", EncodableValue(), "Expected map arguments"},
        {"empty output", EncodableMap{{"inputPath", str(speech_)}, {"outputPath", ""}},
         "inputPath and outputPath are required"},
        {"missing input", EncodableMap{{"outputPath", str(output)}}, "inputPath and outputPath are required"},
        {"path not a string", EncodableMap{{"inputPath", 42}, {"outputPath", str(output)}},
         "inputPath and outputPath must be strings"},
        {"rate as text",
         EncodableMap{{"inputPath", str(speech_)}, {"outputPath", str(output)}, {"sampleRate", "16000"}},
         "sampleRate and channels must be positive integers"},
        {"channels as double",
         EncodableMap{{"inputPath", str(speech_)}, {"outputPath", str(output)}, {"channels", 1.0}},
         "sampleRate and channels must be positive integers"},
        {"negative rate", EncodableMap{{"inputPath", str(speech_)}, {"outputPath", str(output)}, {"sampleRate", -1}},
         "sampleRate and channels must be positive integers"},
        {"huge rate",
         EncodableMap{{"inputPath", str(speech_)}, {"outputPath", str(output)}, {"sampleRate", int64_t(1) << 40}},
         "sampleRate and channels must be positive integers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectError(call("convertToWav", c.arguments), "INVALID_ARGUMENTS", c.message);
        // The cases share this output name, so a file written by one of them would also fail those
        // after it.
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(AudioConverterChannelTest, UndecodableInputIsAConversionFailure) {
    const QString output = path(QStringLiteral("from_missing.wav"));
    // Both paths are well-formed strings, so the call gets past the argument checks and fails in
    // the converter, which has a different error code.
    expectError(call("convertToWav", EncodableMap{{"inputPath", str(path(QStringLiteral("nope.m4a")))},
                                                  {"outputPath", str(output)}}),
                "CONVERSION_FAILED", "Failed to convert audio file");
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(AudioConverterChannelTest, MergeJoinsTheRecordingsIntoOneM4a) {
    const QString second = path(QStringLiteral("second.wav"));
    ASSERT_TRUE(AudioFixtures::speech(second, QStringLiteral("The second note.")));
    const QString output = path(QStringLiteral("merged_1700000000000.m4a"));
    const auto response = call("mergeAudioFiles", EncodableMap{{"inputPaths", EncodableList{str(speech_), str(second)}},
                                                               {"outputPath", str(output)}});
    ASSERT_TRUE(response.isSuccess()) << response.errorCode();
    EXPECT_EQ(response.value(), str(output));
    // The merge puts one second of silence between the recordings: inputs of 3.0 and 1.5 seconds
    // should give 5.5. The tolerance of 0.1 covers AAC padding.
    EXPECT_NEAR(AudioFixtures::decodedSeconds(output, dir_->path()),
                AudioFixtures::probeSeconds(speech_) + 1.0 + AudioFixtures::probeSeconds(second), 0.1);

    expectError(call("mergeAudioFiles", EncodableList{}), "INVALID_ARGUMENTS", "Expected map arguments");
    // One element that is not a string spoils the whole list, and the answer is the "required"
    // message instead of one about types.
    expectError(call("mergeAudioFiles", EncodableMap{{"inputPaths", EncodableList{str(speech_), 7}},
                                                     {"outputPath", str(output)}}),
                "INVALID_ARGUMENTS", "inputPaths and outputPath are required");
    // A fresh name is needed here, because the merge above already created output and its
    // existence would prove nothing.
    const QString failed = path(QStringLiteral("merged_failed.m4a"));
    expectError(call("mergeAudioFiles",
                     EncodableMap{{"inputPaths", EncodableList{str(speech_), str(path(QStringLiteral("gone.m4a")))}},
                                  {"outputPath", str(failed)}}),
                "MERGE_FAILED", "Failed to merge audio files");
    EXPECT_FALSE(QFile::exists(failed));
}

TEST_F(AudioConverterChannelTest, AvailabilityUnknownMethodsAndGarbage) {
    const auto available = call("isAvailable", {});
    ASSERT_TRUE(available.isSuccess());
    EXPECT_EQ(available.value(), EncodableValue(true));

    // An unknown method has a response kind of its own, so the application can tell it from a call
    // that ran and failed.
    EXPECT_TRUE(call("convertToMp3", EncodableMap{}).isNotImplemented());

    // These bytes are not an encoded method call. The reply must still be a readable error
    // envelope, so it is checked for content before it is decoded.
    const auto reply = sendRaw({0xff, 0x00, 0x13});
    ASSERT_FALSE(reply.empty());
    EXPECT_TRUE(StandardMethodCodec::decodeResponse(reply).isError());
    // The channel still answers after the garbage.
    EXPECT_TRUE(call("isAvailable", {}).isSuccess());
}

}  // namespace
}  // namespace quillora::test
