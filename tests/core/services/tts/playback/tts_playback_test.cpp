// Speech output for real: synthesised MP3 played by Qt Multimedia into a private
// PulseAudio server's null sink.
#include <QDir>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/tts/fake_tts_settings.h"
#include "core/services/tts/tts_service.h"
#include "servers/loopback_http_server.h"
#include "support/audio_fixtures.h"
#include "support/private_speaker.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// Upper limit in milliseconds for each wait; a wait ends as soon as its condition holds.
constexpr int kWaitMs = 20000;

class TtsPlaybackTest : public ::testing::Test {
protected:
    // One sound server serves the whole suite and is started before the first `SetUp`, which then
    // asks whether it can be used.
    static void SetUpTestSuite() { PrivateSpeaker::start(); }
    static void TearDownTestSuite() { PrivateSpeaker::stop(); }
    void SetUp() override {
        // A skip in `SetUp` also keeps the test body from running, so machines without sound
        // report a skip and not a failure.
        if (const auto reason = PrivateSpeaker::skipReason()) GTEST_SKIP() << *reason;
        if (QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "no audio output device: nothing can play";
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(audioDir.isValid() && speechDir.isValid());
    }

    // A short spoken MP3, as a cloud voice would send it.
    QByteArray spokenMp3(const QString& words) {
        // The file names are fixed, so a second call overwrites the first recording; the returned
        // bytes are independent of it.
        const QString wav = audioDir.filePath(QStringLiteral("speech.wav"));
        const QString mp3 = audioDir.filePath(QStringLiteral("speech.mp3"));
        // Failing tools give an empty array, and the calling test decides what that means.
        if (!AudioFixtures::speech(wav, words)) return {};
        if (!AudioFixtures::encode(wav, mp3, {QStringLiteral("-codec:a"), QStringLiteral("libmp3lame")})) return {};
        QFile file(mp3);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Only the OpenAI endpoint is redirected to the loopback server, so tests must choose that
    // voice by setting its key. Synthesised files go to `speechDir`, apart from the fixture's own
    // recordings in `audioDir`, so `speechFiles` counts nothing but the service's files.
    std::unique_ptr<TtsService> makeService() {
        TtsServiceOptions options;
        options.endpoints.openai = server.baseUrl();
        options.temporaryDirectory = speechDir.path();
        return std::make_unique<TtsService>(settings, std::move(options));
    }

    QStringList speechFiles() const { return QDir(speechDir.path()).entryList(QDir::Files); }

    LoopbackHttpServer server;
    QTemporaryDir audioDir, speechDir;
    std::shared_ptr<FakeTtsSettings> settings = std::make_shared<FakeTtsSettings>();
};

TEST_F(TtsPlaybackTest, ACloudUtteranceIsPlayedToItsEndAndItsFileDeleted) {
    const QByteArray mp3 = spokenMp3(QStringLiteral("Hello from the speaker"));
    ASSERT_FALSE(mp3.isEmpty()) << "espeak-ng and ffmpeg with libmp3lame make the fixture";
    server.respondAlways({200, mp3, {{"Content-Type", "audio/mpeg"}}});
    settings->openaiKey = QStringLiteral("sk-playback-test-key");
    auto tts = makeService();
    // Attached before `speak`, so that the first published value is caught as well.
    QSignalSpy speaking(tts.get(), &TtsService::speakingStream);

    ASSERT_TRUE(TaskWaiter::wait(tts->speak(QStringLiteral("Hello from the speaker"))));
    // `speak` completes while its file is still needed for playback, so exactly one file must
    // exist now.
    EXPECT_EQ(speechFiles().size(), 1);
    // The start has to be seen first. Waiting straight for "not speaking" could succeed before
    // playback had begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tts->isSpeaking(); }, kWaitMs)) << "the player reports playing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tts->isSpeaking(); }, kWaitMs)) << "playback reaches its end";
    EXPECT_TRUE(QTest::qWaitFor([&] { return speechFiles().isEmpty(); }, kWaitMs)) << "the file goes after playback";
    QList<bool> published;
    for (const auto& args : speaking) published << args.first().toBool();
    // A false is published before the true of playback, so the full sequence has three values and
    // not two.
    EXPECT_EQ(published, (QList<bool>{false, true, false}));
}

TEST_F(TtsPlaybackTest, ALongTextIsReadChunkAfterChunk) {
    const QByteArray mp3 = spokenMp3(QStringLiteral("One chunk"));
    ASSERT_FALSE(mp3.isEmpty());
    server.respondAlways({200, mp3, {{"Content-Type", "audio/mpeg"}}});
    settings->openaiKey = QStringLiteral("sk-playback-test-key");
    auto tts = makeService();
    // Three paragraphs of 300, 250 and 300 characters, separated by blank lines, are expected to
    // go out as three requests.
    const QString text = QString(300, 'a') + "\n\n" + QString(250, 'b') + "\n\n" + QString(300, 'c');

    int overlapping = 0;
    // With `tts` as the context object the connection ends when the service is destroyed, so the
    // lambda cannot run with a dangling reference to it.
    QObject::connect(&server, &LoopbackHttpServer::requestReceived, tts.get(), [&] {
        // The next chunk is asked for only once the one before has played.
        if (tts->isSpeaking()) ++overlapping;
    });
    ASSERT_TRUE(TaskWaiter::wait(tts->speakLong(text)));
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(overlapping, 0);
    // The last file may outlive the `speakLong` task for a moment, hence a wait and not a direct
    // check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return speechFiles().isEmpty(); }, kWaitMs));
}

}  // namespace
}  // namespace quillora::test
