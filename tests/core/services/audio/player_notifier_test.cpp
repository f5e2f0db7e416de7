// The player's state over a scripted platform player: which note is loaded, what plays,
// position and duration, and the error texts the screens show.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fakes/fake_audio_player_platform.h"
#include "core/services/audio/audio_player_service.h"
#include "core/services/audio/player_notifier.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

using std::chrono::milliseconds;

// The notifier holds a reference to the service and is declared after it, so it is destroyed
// first. The service owns the fake platform, and the raw pointer is kept to script it and to read
// the calls it received.
class PlayerNotifierTest : public ::testing::Test {
protected:
    PlayerNotifierTest() {
        auto platform = std::make_unique<FakeAudioPlayerPlatform>();
        player = platform.get();
        service = std::make_unique<AudioPlayerService>(std::move(platform));
        notifier = std::make_unique<PlayerNotifier>(*service);
        a = file("a.m4a");
        b = file("b.m4a");
    }
    // Creates a real file, since a missing one is reported as an error before playback. The QFile
    // closes when it leaves scope, and the full path is returned.
    QString file(const QString& name) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("audio");
        return f.fileName();
    }
    void toggle(const QString& id, const QString& path) { TaskWaiter::wait(notifier->togglePlayback(id, path)); }
    const PlayerState& state() const { return notifier->state(); }

    QTemporaryDir dir;
    QString a, b;
    FakeAudioPlayerPlatform* player = nullptr;
    std::unique_ptr<AudioPlayerService> service;
    std::unique_ptr<PlayerNotifier> notifier;
};

TEST(PlayerStateTest, CopyWithKeepsUnsetFieldsAndTheSwitchesWin) {
    const PlayerState base{QString("n1"), true, milliseconds(500), milliseconds(2000), QString("boom")};
    EXPECT_EQ(base.copyWith({}), base);
    PlayerStateChanges move;
    move.position = milliseconds(1500);
    const PlayerState moved = base.copyWith(move);
    EXPECT_EQ(moved.position, milliseconds(1500));
    EXPECT_EQ(moved.currentlyPlayingId, QString("n1"));
    EXPECT_EQ(moved.lastError, QString("boom"));
    PlayerStateChanges clear;
    clear.currentlyPlayingId = QString("n2");
    clear.lastError = QString("x");
    // The same change also sets both fields. The clear switches must win, so the result holds
    // neither "n2" nor "x".
    clear.clearCurrentlyPlaying = true;
    clear.clearError = true;
    const PlayerState cleared = base.copyWith(clear);
    EXPECT_FALSE(cleared.currentlyPlayingId.has_value());
    EXPECT_FALSE(cleared.lastError.has_value());
    // 1500 ms of 2000 ms. The duration was not part of the change and comes from the base state.
    EXPECT_DOUBLE_EQ(moved.progress(), 0.75);
    EXPECT_DOUBLE_EQ(PlayerState{}.progress(), 0.0);
}

TEST_F(PlayerNotifierTest, ToggleLoadsPlaysPausesAndResumesWithoutSeeking) {
    QSignalSpy changes(notifier.get(), &PlayerNotifier::stateChanged);
    toggle("n1", a);
    // The old source is stopped before the new file loads, and the seek to zero comes before play,
    // so a note starts from its beginning.
    EXPECT_EQ(player->calls, (QStringList{"stop", "load " + a, "seek 0", "play"}));
    EXPECT_EQ(state().currentlyPlayingId, QString("n1"));
    EXPECT_TRUE(state().isPlaying);
    EXPECT_GT(changes.count(), 0);

    // Emptying the log makes each step show just the commands of its own tap.
    player->calls.clear();
    toggle("n1", a);
    EXPECT_EQ(player->calls, QStringList{"pause"});
    EXPECT_FALSE(state().isPlaying);

    player->calls.clear();
    toggle("n1", a);
    EXPECT_EQ(player->calls, QStringList{"play"}) << "resumes where the player stands";
    EXPECT_TRUE(state().isPlaying);
}

TEST_F(PlayerNotifierTest, ToggleOfAnotherNoteStopsTheCurrentOneAndStartsFromZero) {
    toggle("n1", a);
    // The duration has to come first: until it is known, positions are held at zero and the 4000
    // below would not be seen.
    player->sendDuration(10000);
    player->sendPosition(4000);
    ASSERT_EQ(state().position, milliseconds(4000));

    player->calls.clear();
    toggle("n2", b);
    EXPECT_EQ(player->calls, (QStringList{"stop", "load " + b, "seek 0", "play"}));
    EXPECT_EQ(state().currentlyPlayingId, QString("n2"));
    // The 4000 ms reached in the first note must not carry over to the second.
    EXPECT_EQ(state().position, milliseconds(0));
    EXPECT_TRUE(state().isPlaying);
    EXPECT_DOUBLE_EQ(notifier->getProgressForNote("n1"), 0.0);
}

TEST_F(PlayerNotifierTest, MissingOrUnplayableFilesBecomeLastErrorAndNothingPlays) {
    struct Case {
        const char* name;
        bool missing;
        // An empty value lets that step succeed; a text makes the fake fail with it, and it ends
        // up after the error's fixed prefix.
        std::optional<QString> failLoad, failPlay;
        QString error;
    };
    const QString gone = dir.filePath(QStringLiteral("gone.m4a"));
    const Case cases[] = {
        {"missing file", true, {}, {}, "Audio file not found: " + gone},
        {"load fails", false, QString("bad header"), {}, "Failed to set audio file: bad header"},
        {"play fails", false, {}, QString("no output"), "Failed to play: no output"},
    };
    int note = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are assigned in every round, so a failure scripted for one case does not
        // leak into the next.
        player->failLoad = c.failLoad;
        player->failPlay = c.failPlay;
        // A new id for each case makes the toggle load the file. A repeated id could count as the
        // loaded note and resume without loading.
        toggle(QString::number(++note), c.missing ? gone : a);
        EXPECT_EQ(state().lastError, c.error);
        EXPECT_FALSE(state().isPlaying);
        notifier->clearError();
        EXPECT_FALSE(state().lastError.has_value());
    }
}

TEST_F(PlayerNotifierTest, ANoteWhoseFileDidNotLoadIsLoadedAgainOnTheNextTap) {
    const QString gone = dir.filePath(QStringLiteral("gone.m4a"));
    toggle("n", gone);
    ASSERT_TRUE(state().lastError.has_value());
    EXPECT_FALSE(state().currentlyPlayingId.has_value()) << "a note that never loaded counts as loaded";
    notifier->clearError();
    player->calls.clear();
    toggle("n", gone);
    // Since the failed load left no note id behind, the second tap loads again and reports the
    // missing file again.
    EXPECT_EQ(state().lastError, "Audio file not found: " + gone) << "the second tap claimed to resume";
    EXPECT_FALSE(player->calls.contains("play"));

    notifier->clearError();
    player->failLoad = QString("bad header");
    toggle("m", a);
    ASSERT_TRUE(state().lastError.has_value());
    // With the scripted failure gone, the same id and path must go through the whole load
    // sequence, not a bare play.
    player->failLoad.reset();
    player->calls.clear();
    toggle("m", a);
    EXPECT_EQ(player->calls, (QStringList{"stop", "load " + a, "seek 0", "play"}));
    EXPECT_TRUE(state().isPlaying);
}

TEST_F(PlayerNotifierTest, PositionIsHeldWithinTheDuration) {
    toggle("n1", a);
    player->sendPosition(3000);
    EXPECT_EQ(state().position, milliseconds(0)) << "duration still unknown";
    player->sendDuration(10000);
    // Reports can run past the end: 10200 ms is held to the 10000 ms duration, which keeps
    // progress from passing 1.
    player->sendPosition(10200);
    EXPECT_EQ(state().position, milliseconds(10000));
    player->sendPosition(2500);
    EXPECT_DOUBLE_EQ(notifier->getProgressForNote("n1"), 0.25);
    EXPECT_DOUBLE_EQ(notifier->getProgressForNote("other"), 0.0);
}

TEST_F(PlayerNotifierTest, TheEndResetsPositionButKeepsTheNoteLoaded) {
    toggle("n1", a);
    player->sendDuration(2000);
    player->sendPosition(1900);
    QSignalSpy complete(service.get(), &AudioPlayerService::onPlayerComplete);
    // The second flag marks the end of the file. It raises the completion signal and resets the
    // position, which a pause does not.
    player->sendState(false, true);
    EXPECT_EQ(complete.count(), 1);
    EXPECT_FALSE(state().isPlaying);
    EXPECT_EQ(state().position, milliseconds(0));
    EXPECT_EQ(state().currentlyPlayingId, QString("n1"));
    EXPECT_DOUBLE_EQ(notifier->getProgressForNote("n1"), 0.0);
}

TEST_F(PlayerNotifierTest, ThePlayersOwnStateChangesArePublishedOnce) {
    QSignalSpy playing(service.get(), &AudioPlayerService::playingStream);
    player->sendState(true);
    player->sendState(true);
    player->sendState(false);
    // Three reports give two signals, because the repeated true changes nothing.
    ASSERT_EQ(playing.count(), 2);
    EXPECT_TRUE(playing.at(0).at(0).toBool());
    EXPECT_FALSE(playing.at(1).at(0).toBool());
}

TEST_F(PlayerNotifierTest, PreloadOnlyWhileNothingPlays) {
    toggle("n1", a);
    player->calls.clear();
    TaskWaiter::wait(notifier->preloadForNote("n2", b));
    // A preload during playback is dropped without an error, as loading would replace the note
    // being heard.
    EXPECT_TRUE(player->calls.isEmpty());
    EXPECT_EQ(state().currentlyPlayingId, QString("n1"));

    TaskWaiter::wait(notifier->togglePlayback("n1", a));  // pause
    player->calls.clear();
    TaskWaiter::wait(notifier->preloadForNote("n2", b));
    // A preload just loads: no stop, seek or play. The note still becomes the current one.
    EXPECT_EQ(player->calls, QStringList{"load " + b});
    EXPECT_EQ(state().currentlyPlayingId, QString("n2"));
    EXPECT_EQ(state().position, milliseconds(0));

    // A preload serves to learn the duration, so once it is known, a repeat for the same note
    // sends nothing to the player.
    player->sendDuration(5000);
    player->calls.clear();
    TaskWaiter::wait(notifier->preloadForNote("n2", b));
    EXPECT_TRUE(player->calls.isEmpty()) << "loaded with a known duration: nothing to learn";
}

TEST_F(PlayerNotifierTest, StopUnloadsAndSeekGoesToThePlayer) {
    toggle("n1", a);
    TaskWaiter::wait(notifier->seek(milliseconds(1234)));
    EXPECT_EQ(player->calls.last(), "seek 1234");
    TaskWaiter::wait(notifier->stop());
    // Unlike the end of a file, which keeps the note loaded, a stop forgets it.
    EXPECT_FALSE(state().currentlyPlayingId.has_value());
    EXPECT_FALSE(state().isPlaying);
    EXPECT_EQ(state().position, milliseconds(0));
}

}  // namespace
}  // namespace quillora::test
