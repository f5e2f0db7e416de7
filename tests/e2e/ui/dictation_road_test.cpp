// One dictation from the key to the pasted text, with the real program on the X server:
// CapsLock held through xdotool while a virtual microphone speaks, the recording
// transcribed by a loopback server that answers as the OpenAI engine does, the text
// pasted with Ctrl+V into a small focused window of this process.
#include <QClipboard>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/audio_fixtures.h"
#include "support/dictation/dictation_road.h"

namespace quillora::test {
namespace {

constexpr int kHoldMs = 1500;

class DictationRoadTest : public ::testing::Test {
protected:
    void startRoad(DictationRoad::Options options = {}) {
        road = std::make_unique<DictationRoad>(std::move(options));
        if (const auto why = road->unavailable()) GTEST_SKIP() << "the dictation road cannot run here: " << why->toStdString();
        QString why;
        ASSERT_TRUE(road->start(&why)) << why.toStdString();
    }
    void TearDown() override {
        if (road) road->keyboard().setCapsLock(false);
    }

    // CapsLock held for `holdMs` while the microphone speaks.
    void hold(int holdMs = kHoldMs) {
        DictationRoad::capsLockDown();
        QTest::qWait(holdMs);
        DictationRoad::capsLockUp();
    }

    QList<Note> scratchpadNotes() {
        QList<Note> out;
        for (const Note& n : road->notes())
            if (n.projectId == DictationRoad::scratchpadProjectId) out << n;
        return out;
    }

    std::unique_ptr<DictationRoad> road;
    QTemporaryDir scratch;
};

class HeldCapsLock : public DictationRoadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldCapsLock, DictatesOneNoteAndPastesItsTranscriptIntoTheFocusedWindow) {
    startRoad();
    if (IsSkipped() || HasFatalFailure()) return;
    const bool capsLockBefore = GetParam();
    road->keyboard().setCapsLock(capsLockBefore);
    ASSERT_EQ(road->keyboard().capsLocked(), capsLockBefore);

    hold();
    ASSERT_TRUE(road->waitForPaste()) << "nothing was pasted; the program said:\n" << road->app().output().toStdString();
    QTest::qWait(300);  // anything that would follow the paste

    const QString transcript = road->options().transcript;
    EXPECT_EQ(road->target().text(), transcript);
    EXPECT_EQ(road->target().pasteKeystrokes(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), transcript);
    EXPECT_EQ(road->keyboard().capsLocked(), capsLockBefore) << "CapsLock must end as it was before the press";

    const QList<Note> notes = road->notes();
    ASSERT_EQ(notes.size(), 1);
    const Note& note = notes.first();
    EXPECT_EQ(note.projectId, DictationRoad::scratchpadProjectId);
    EXPECT_TRUE(note.isTranscribed);
    EXPECT_EQ(note.transcriptRaw, transcript);
    ASSERT_TRUE(note.audioPath);
    EXPECT_TRUE(QFileInfo(*note.audioPath).fileName().startsWith(QStringLiteral("quillora_")));

    const QList<TranscriptionJob> jobs = road->jobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().noteId, note.id);
    EXPECT_EQ(jobs.first().status, QStringLiteral("completed"));
    EXPECT_TRUE(jobs.first().forceCopyToClipboard);
    EXPECT_TRUE(jobs.first().skipAiProcessing);

    // The engine got the recording itself: the file of the note, whole.
    ASSERT_EQ(road->engine().requests().size(), 1);
    const auto file = road->engine().lastForm().part("file");
    ASSERT_TRUE(file);
    EXPECT_EQ(QString::fromUtf8(file->fileName.value_or(QByteArray())), QFileInfo(*note.audioPath).fileName());
    QFile recording(*note.audioPath);
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    EXPECT_EQ(file->body, recording.readAll());

    // The recording runs from the end of the 500 ms hold time to the release: about a
    // second of speech. A recorder that starts late keeps a fraction of it; a loaded
    // machine may take a few hundred ms more to start the recording.
    double peak = 0;
    const double seconds = AudioFixtures::decodedSeconds(*note.audioPath, scratch.path(), &peak);
    const double expected = (kHoldMs - 500) / 1000.0;
    EXPECT_GT(seconds, expected * 0.5) << "decoded " << seconds << " s of a " << expected << " s dictation";
    EXPECT_LT(seconds, expected * 1.5) << "decoded " << seconds << " s of a " << expected << " s dictation";
    EXPECT_GT(peak, 0.1) << "the speech is in the recording";
}

INSTANTIATE_TEST_SUITE_P(FromBothCapsLockStates, HeldCapsLock, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CapsLockOn" : "CapsLockOff"; });

TEST_F(DictationRoadTest, ShortPressOnlyTogglesCapsLock) {
    startRoad();
    if (IsSkipped() || HasFatalFailure()) return;
    road->keyboard().setCapsLock(false);
    XKeyboard::xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    QTest::qWait(2000);  // past the hold time and the early-silence check
    EXPECT_TRUE(road->keyboard().capsLocked());
    EXPECT_TRUE(road->notes().isEmpty());
    EXPECT_TRUE(road->jobs().isEmpty());
    EXPECT_TRUE(road->engine().requests().isEmpty());
    EXPECT_TRUE(road->target().text().isEmpty());
    EXPECT_EQ(road->app().countLines(QStringLiteral("[HOTKEY] Simulating")), 0);
}

// A stop that queues nothing must not leave the hotkey waiting for a job that never comes.
TEST_F(DictationRoadTest, WithoutAutomaticTranscriptionEachDictationIsANoteAndTheHotkeyStaysReady) {
    DictationRoad::Options options;
    options.autoTranscribe = false;
    startRoad(options);
    if (IsSkipped() || HasFatalFailure()) return;
    road->keyboard().setCapsLock(false);

    hold();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scratchpadNotes().size() == 1; }, 10000)) << road->app().output().toStdString();
    hold();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scratchpadNotes().size() == 2; }, 10000))
        << "the second dictation was not recorded; the program said:\n" << road->app().output().toStdString();

    for (const Note& note : scratchpadNotes()) EXPECT_FALSE(note.isTranscribed);
    EXPECT_TRUE(road->jobs().isEmpty());
    EXPECT_TRUE(road->engine().requests().isEmpty());
    EXPECT_TRUE(road->target().text().isEmpty());
    // The lock is put back over the channel while the note is saved: either may end first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !road->keyboard().capsLocked(); }, 2000)) << "CapsLock stays on";
}

// The program killed with SIGKILL at a moment after the key's release, named by the line it
// has just printed; at the next start the recording is a note with its job, and transcribed.
// The program kills itself the moment the line is out: a kill from here would land only
// once this process has read the line, by when a fast program has long uploaded.
class KilledAfterRelease : public DictationRoadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KilledAfterRelease, TheRecordingBecomesANoteWithItsJobAtTheNextStart) {
    const QString killLine = QString::fromLatin1(GetParam());
    DictationRoad::Options options;
    options.environment.insert(DictationRoad::killAfterLineVariable, killLine);
    startRoad(options);
    if (IsSkipped() || HasFatalFailure()) return;
    road->keyboard().setCapsLock(false);
    hold();
    ASSERT_TRUE(road->app().waitForLine(killLine, 10000)) << road->app().output().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !road->app().isRunning(); }, 5000))
        << "the program lived on after the line; it said:\n" << road->app().output().toStdString();
    road->app().kill();
    // Anything the program sent before it died has arrived by now.
    QTest::qWait(300);
    const QString before = road->app().output();
    ASSERT_TRUE(road->engine().requests().isEmpty()) << "the upload had begun before the kill; the program said:\n"
                                                     << before.toStdString();

    QString why;
    road->removeFromEnvironment(DictationRoad::killAfterLineVariable);
    ASSERT_TRUE(road->restart(&why)) << why.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scratchpadNotes().size() == 1 && scratchpadNotes()[0].isTranscribed; }, 20000))
        << "before the kill:\n" << before.toStdString() << "\nafter the restart:\n" << road->app().output().toStdString();
    const Note note = scratchpadNotes()[0];
    ASSERT_TRUE(note.audioPath.has_value());
    EXPECT_TRUE(QFileInfo(*note.audioPath).size() > 0);
    EXPECT_GT(AudioFixtures::probeSeconds(*note.audioPath), 0.5) << "the recording does not play";
    EXPECT_EQ(note.transcriptRaw, road->options().transcript);
    QStringList jobNotes;
    for (const TranscriptionJob& job : road->jobs()) jobNotes << job.noteId;
    EXPECT_EQ(jobNotes, QStringList{note.id});
    EXPECT_FALSE(QFile::exists(QFileInfo(*note.audioPath).dir().filePath(QStringLiteral(".dictation_in_progress.json"))));
}

INSTANTIATE_TEST_SUITE_P(AtEachStepOfTheStop, KilledAfterRelease,
                         ::testing::Values("[DESKTOP] Stopping recording from hotkey", "[DESKTOP] Note saved"),
                         [](const auto& info) { return info.index == 0 ? std::string("WhileStopping") : std::string("OnceSaved"); });

}  // namespace
}  // namespace quillora::test
