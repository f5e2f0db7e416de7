// The player on Qt Multimedia, playing a short WAV made here into a private PulseAudio
// server's null sink.
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/audio/audio_player_service.h"
#include "core/services/audio/player_notifier.h"
#include "support/audio_fixtures.h"
#include "support/private_speaker.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

using std::chrono::milliseconds;

// Length of the test tone; the reported duration must be within 100 ms of it.
constexpr int kSeconds = 2;
// An upper bound only: a wait ends as soon as its condition holds.
constexpr int kWaitMs = 15000;


class AudioPlayerPlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PrivateSpeaker::start(); }
    static void TearDownTestSuite() { PrivateSpeaker::stop(); }
    // A skip returns before the service and notifier exist. GoogleTest then leaves out the test
    // body, so nothing touches the null pointers.
    void SetUp() override {
        if (const auto reason = PrivateSpeaker::skipReason()) GTEST_SKIP() << *reason;
        if (QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "no audio output device: nothing can play";
        wav = dir.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(AudioFixtures::tone(wav, kSeconds));
        service = std::make_unique<AudioPlayerService>();
        notifier = std::make_unique<PlayerNotifier>(*service);
    }
    // Reads the notifier afresh on each call. It hands out a reference, so a test that wants to
    // compare with an earlier moment must copy the value.
    const PlayerState& state() const { return notifier->state(); }
    // Runs the event loop while it waits, which is what lets the player's queued reports arrive.
    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitMs); }

    QTemporaryDir dir;
    QString wav;
    std::unique_ptr<AudioPlayerService> service;
    // Declared after the service it refers to, so it is destroyed first.
    std::unique_ptr<PlayerNotifier> notifier;
};

TEST_F(AudioPlayerPlaybackTest, PlaysPausesSeeksAndEnds) {
    // The task may finish before the media's length is known, so the duration is waited for
    // separately. A preload must not start playback.
    TaskWaiter::wait(notifier->preloadForNote("n1", wav));
    ASSERT_TRUE(waitFor([&] { return state().duration.count() > 0; })) << "the duration arrives after a preload";
    EXPECT_NEAR(double(state().duration.count()), kSeconds * 1000.0, 100.0);
    EXPECT_FALSE(state().isPlaying);
    EXPECT_FALSE(state().lastError.has_value()) << state().lastError->toStdString();

    TaskWaiter::wait(notifier->togglePlayback("n1", wav));
    ASSERT_TRUE(state().isPlaying);
    ASSERT_TRUE(waitFor([&] { return state().position >= milliseconds(200); })) << "the position moves while it plays";

    // The same call with the same note now pauses, because the note is already playing.
    TaskWaiter::wait(notifier->togglePlayback("n1", wav));
    EXPECT_FALSE(state().isPlaying);
    QTest::qWait(300);  // let late position reports arrive
    const milliseconds paused = state().position;
    QTest::qWait(500);
    // Allows one small late step of 50 ms; a player that went on would have moved about 500 ms.
    EXPECT_LE((state().position - paused).count(), 50) << "a paused player stands still";

    // Seeks while paused, with 100 ms of slack for a position that lands slightly early.
    TaskWaiter::wait(notifier->seek(milliseconds(1500)));
    ASSERT_TRUE(waitFor([&] { return state().position >= milliseconds(1400); })) << "the seek moves the position";

    // The spy is attached before playback resumes: only about half a second of the tone is left,
    // and a signal sent before the spy exists would be lost.
    QSignalSpy completed(service.get(), &AudioPlayerService::onPlayerComplete);
    TaskWaiter::wait(notifier->togglePlayback("n1", wav));
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; })) << "playback reaches the end";
    EXPECT_FALSE(state().isPlaying);
    // The end rewinds to zero but keeps the note as the current one, so its progress reads 0 and
    // not 1.
    EXPECT_EQ(state().position, milliseconds(0));
    EXPECT_EQ(state().currentlyPlayingId, QString("n1"));
    EXPECT_DOUBLE_EQ(notifier->getProgressForNote("n1"), 0.0);
    // Gives a repeated completion signal time to show up before the count is checked.
    QTest::qWait(300);
    EXPECT_EQ(completed.count(), 1) << "the end is reported once";
}

TEST_F(AudioPlayerPlaybackTest, ToggleOfAnotherNoteLoadsItsFile) {
    const QString shortWav = dir.filePath(QStringLiteral("short.wav"));
    ASSERT_TRUE(AudioFixtures::tone(shortWav, 1));
    TaskWaiter::wait(notifier->togglePlayback("long", wav));
    // 1500 ms lies between the two tones, so a longer duration can only belong to the 2 s file and
    // a shorter one to the 1 s file.
    ASSERT_TRUE(waitFor([&] { return state().duration.count() > 1500; }));

    TaskWaiter::wait(notifier->togglePlayback("short", shortWav));

    EXPECT_EQ(state().currentlyPlayingId, QString("short"));
    EXPECT_TRUE(state().isPlaying);
    // The old duration may still stand when the toggle returns. The lower bound rules out a zero
    // reported while the new file loads.
    ASSERT_TRUE(waitFor([&] { return state().duration.count() > 0 && state().duration.count() < 1500; }))
        << "the duration is the new file's";
    EXPECT_NEAR(double(state().duration.count()), 1000.0, 100.0);
}

TEST_F(AudioPlayerPlaybackTest, AFileThatIsNoAudioBecomesLastError) {
    const QString junk = dir.filePath(QStringLiteral("junk.m4a"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();

    // The failure must not escape as an exception. The error is read straight after the task with
    // no further wait, so it has to be set by the time the toggle finishes.
    TaskWaiter::wait(notifier->togglePlayback("n1", junk));

    ASSERT_TRUE(state().lastError.has_value());
    EXPECT_TRUE(state().lastError->startsWith(QStringLiteral("Failed to set audio file: ")))
        << state().lastError->toStdString();
    EXPECT_FALSE(state().isPlaying);
}

}  // namespace
}  // namespace quillora::test
