// The home page's own recording and its reactions to the transcription queue, over the
// real home controller, store and queue with a scripted microphone: where a new note
// goes and what the page says, the test that a file holds audio, the marks and messages
// of queued, finished and failed jobs, and a recording left running when the page closes.
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "core/services/transcription/elevenlabs_realtime_state.h"
#include "core/utils/logger.h"
#include "l10n/l10n_delegate.h"
#include "support/home_test_rig.h"

namespace quillora::test {
namespace {

// Each test gets a rig of its own, so notes, settings and messages start afresh. SetUp calls
// rig.home() before the test body, and the page itself comes from rig.screen(). Most tests drive a
// recording through the rig and then compare three places: the page's state, the list of the home
// controller and the store.
class HomeScreenControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        rig.home();
    }
    // The printer is set by a static call and not on the rig, so without this reset the silent one
    // would stay for whatever test runs next.
    void TearDown() override { Logger::resetPrinter(); }

    // Waits until the notes of the new filter are there; a test that read the list straight after
    // setting the filter could still see the previous one. No filter at all is std::nullopt.
    void show(std::optional<QString> projectId) {
        rig.home().setProjectFilter(projectId, std::nullopt, std::nullopt);
        rig.waitForNotes();
    }
    // The notes of the store, newest first, whatever list they are in.
    QList<VoiceNote> stored() { return TaskWaiter::wait(rig.notes.getAllNotesGlobal()); }

    HomeTestRig rig;
};

TEST_F(HomeScreenControllerTest, ARecordingBecomesANoteAtTheTopAndIsQueued) {
    // An older note, five minutes back, gives "at the top" a meaning: the new recording has to
    // come before it.
    rig.addNote("old", 5);
    show(std::nullopt);
    rig.startRecording();
    ASSERT_TRUE(rig.screen().isLocalRecording());
    EXPECT_TRUE(rig.screen().isRecording());
    EXPECT_EQ(rig.screen().recordingTimeText(), "0:00");
    // The clock ticks by a timer; on a loaded machine a tick comes late, so the test waits
    // for the first one instead of a fixed time.
    QSignalSpy ticked(&rig.screen(), &HomeScreenController::recordingChanged);
    // Ten seconds bound the loop, so a clock that never ticks fails the check below instead of
    // hanging the run.
    const QDeadlineTimer deadline(10000);
    while (rig.screen().recordingTimeText() == "0:00" && !deadline.hasExpired()) ticked.wait(50);
    ASSERT_EQ(rig.screen().recordingTimeText(), "0:01");

    // A spy records only what is emitted after it was made, so it has to exist before the
    // recording stops.
    QSignalSpy scrolled(&rig.screen(), &HomeScreenController::scrollToTopRequested);
    rig.stopRecording();
    EXPECT_FALSE(rig.screen().isRecording());
    EXPECT_EQ(rig.screen().recordingTimeText(), "0:00");
    ASSERT_EQ(rig.listedIds().size(), 2);
    // A copy, so that the checks below keep the note as it was even when the queue changes the
    // list.
    const VoiceNote note = rig.home().state().notes.first();
    EXPECT_NE(note.id, "old");
    EXPECT_EQ(note.audioPath, rig.microphone->path);
    // A second tick may still come while the microphone stops; the note keeps what was counted.
    EXPECT_GE(note.duration, std::chrono::seconds(1));
    // The seconds stay at one or two, and the message built below relies on that: it puts a single
    // digit after "0:0", so one second reads "Saved! (0:01)".
    EXPECT_LE(note.duration, std::chrono::seconds(2));
    EXPECT_FALSE(note.projectId);
    EXPECT_EQ(scrolled.size(), 1);
    const QString saved = QStringLiteral("info: Saved! (0:0%1)")
                              .arg(std::chrono::duration_cast<std::chrono::seconds>(note.duration).count());
    // The whole list is compared, so the order counts: the saving is told first and the
    // transcription second, with nothing else between.
    EXPECT_EQ(rig.messages(), (QStringList{saved, "info: Recorded! Transcription in progress..."}));
    EXPECT_TRUE(rig.home().state().transcribingNoteIds.contains(note.id));
    // The queue may already have taken the job up by now, so waiting and being processed are both
    // right.
    EXPECT_TRUE(rig.queue.isNoteInQueue(note.id) || rig.queue.isNoteProcessing(note.id));
}

TEST_F(HomeScreenControllerTest, ARecordingThatCannotBeTranscribedIsToldWithTheWayToTheSettings) {
    struct Case {
        const char* name;
        TranscriptionProvider engine;
        QString language;
        QString told;
    };
    // No engine is a warning and a missing key an error. The German row shows that the text
    // follows the language set for the case.
    const QList<Case> cases = {
        {"no engine chosen", TranscriptionProvider::none, "en",
         "warning: " + lookupL10n("en").savedWithoutTranscription()},
        {"no engine chosen, in German", TranscriptionProvider::none, "de",
         "warning: " + lookupL10n("de").savedWithoutTranscription()},
        {"a cloud engine without its key", TranscriptionProvider::openai, "en",
         "error: " + lookupL10n("en").autoTranscribeMissingKey()},
    };
    show(std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.l10n.setLocale(c.language);
        // One rig serves all the cases, so what an earlier one showed or opened is cleared; the
        // exact counts below depend on it.
        rig.shown.clear();
        rig.settingsOpened.clear();
        // The engine has to be stored before the recording stops, because the choice between
        // queueing and warning is made from it.
        TaskWaiter::wait(rig.settings.setTranscriptionProvider(c.engine));
        rig.startRecording();
        rig.stopRecording();
        const VoiceNote note = rig.home().state().notes.first();
        // Exactly two messages: that the recording was saved, then why it will not be transcribed.
        ASSERT_EQ(rig.messages().size(), 2) << rig.messages().join("\n").toStdString();
        EXPECT_TRUE(rig.messages().first().startsWith("info: ")) << "the recording is saved";
        EXPECT_EQ(rig.messages().last(), c.told);
        EXPECT_EQ(rig.snackbars.actionText(), lookupL10n(c.language).openSettings());
        // Stands for a tap on the message's button; the rig notes which settings section it asked
        // for.
        rig.snackbars.triggerAction();
        EXPECT_EQ(rig.settingsOpened, QStringList{"transcription"});
        EXPECT_FALSE(rig.queue.isNoteInQueue(note.id) || rig.queue.isNoteProcessing(note.id))
            << "nothing is queued that would only come back empty or failed";
    }
}

TEST_F(HomeScreenControllerTest, WhereANewRecordingGoesByTheListShown) {
    const ProjectModel garden = rig.addProject("Garden");
    struct Case {
        std::optional<QString> source;
        std::optional<QString> project;
        bool listed;
        QString message;
    };
    // Each row gives the filter shown, the project the note must carry, whether the note appears
    // in the list shown, and the message. No project means the inbox. The recordings stop at once,
    // so their time is still 0:00.
    const Case cases[] = {
        {garden.id, garden.id, true, "info: Saved! (0:00)"},
        {QString("system-scratchpad-project"), QString("system-scratchpad-project"), true, "info: Saved! (0:00)"},
        // A recording in the Trash goes to the inbox, never into the Trash.
        {QString("__trash__"), std::nullopt, false, "info: Saved to Inbox"},
        {QString("__archive__"), std::nullopt, false, "info: Saved to Inbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source->toStdString());
        show(c.source);
        rig.shown.clear();
        // Notes pile up in the store from case to case, so each case is measured against its own
        // start: the first goes from 0 to 1, the second from 1 to 2.
        const int before = static_cast<int>(stored().size());
        rig.startRecording();
        rig.stopRecording();
        const QList<VoiceNote> all = stored();
        ASSERT_EQ(all.size(), before + 1);
        // The store's list is newest first, so the first note is the one just recorded.
        const VoiceNote& note = all.first();
        EXPECT_EQ(note.projectId, c.project);
        EXPECT_FALSE(note.trashedAt);
        EXPECT_EQ(rig.listedIds().contains(note.id), c.listed);
        // The queue may finish an earlier case's note meanwhile and say so too.
        EXPECT_TRUE(rig.messages().contains(c.message)) << rig.messages().join(" | ").toStdString();
    }
}

TEST_F(HomeScreenControllerTest, AFileOfAHeaderOrLessHoldsNoAudioAndIsRemoved) {
    // The limit lies at 44 bytes: 0 and 44 are refused, and 45 is the smallest file that is kept.
    for (const int bytes : {0, 44, 45}) {
        SCOPED_TRACE(bytes);
        rig.shown.clear();
        const int before = static_cast<int>(stored().size());
        rig.startRecording();
        rig.stopRecording(bytes);
        const bool kept = bytes > 44;
        EXPECT_EQ(static_cast<int>(stored().size()), before + (kept ? 1 : 0));
        // A recording the page said was empty leaves no file behind for anything to find.
        EXPECT_EQ(QFileInfo::exists(rig.microphone->path), kept);
        if (!kept) {
            // The complete list again, so a refused file may not also be reported as saved.
            EXPECT_EQ(rig.messages(), QStringList{"error: Audio recording is empty or incomplete. Please record it again."});
        }
        EXPECT_FALSE(rig.screen().isRecording());
    }
}

TEST_F(HomeScreenControllerTest, ARefusedStartSaysWhyAndStaysIdle) {
    rig.microphone->permission = false;
    rig.screen().toggleRecording();
    // Nothing signals that a recording did not start, so the test gives the refusal a fixed time
    // to arrive.
    QTest::qWait(100);
    EXPECT_FALSE(rig.screen().isRecording());
    ASSERT_EQ(rig.messages().size(), 1);
    EXPECT_TRUE(rig.messages().first().startsWith("error: ")) << rig.messages().first().toStdString();
    rig.microphone->permission = true;
    // The same page must record once permission is given; a refusal may leave nothing behind that
    // blocks the next start.
    rig.startRecording();
    EXPECT_TRUE(rig.screen().isLocalRecording());
    rig.stopRecording();
}

// The recorder's failures are told in the interface's language by their cause, never in
// the recorder's English words, which go to the log.
TEST_F(HomeScreenControllerTest, ARecorderFailureIsToldInTheInterfaceLanguageByItsCause) {
    // In German the expected texts cannot be mistaken for the recorder's own English words.
    rig.l10n.setLocale(QStringLiteral("de"));
    FakeAudioRecorderPlatform& mic = *rig.microphone;
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* shown;
    } cases[] = {
        {"permission refused",
         [&] {
             mic.permission = false;
             rig.screen().toggleRecording();
         },
         "error: Mikrofon nicht erlaubt"},
        {"no audio captured",
         [&] {
             rig.startRecording();
             rig.stopRecording(0);
         },
         "error: Die Audioaufnahme ist leer oder unvollständig. Bitte nimm sie erneut auf."},
        {"file not finished",
         [&] {
             rig.startRecording();
             // Set only after the start, so that the start succeeds and the stop alone fails. The
             // file is empty as in the case before, yet the storage message is expected: a failed
             // stop is told ahead of an empty file.
             mic.failStop = true;
             rig.stopRecording(0);
         },
         "error: Eine Datei im Speicher der App konnte nicht gelesen oder geschrieben werden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.shown.clear();
        // Every case starts from a working, idle microphone, because the one before leaves its
        // switch thrown.
        mic.permission = true;
        mic.failStop = false;
        mic.recording = false;
        c.fail();
        // The failure may be told only after the event loop has run, so the test waits for the
        // first message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.messages().isEmpty(); }, 10000)) << "nothing was said";
        EXPECT_EQ(rig.messages(), QStringList{QString::fromUtf8(c.shown)});
        EXPECT_FALSE(rig.screen().isRecording());
    }
    mic.failStop = false;
    mic.permission = true;
}

TEST_F(HomeScreenControllerTest, ARecordingLeftRunningIsSavedWhenThePageCloses) {
    rig.startRecording();
    // The page is closed without rig.stopRecording, so the test fills the file itself; 2000 bytes
    // are well over the 44 that count as empty.
    QFile file(rig.microphone->path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2000, '\3'));
    file.close();
    rig.closeScreen();
    // Saving may go on after the page has gone, so the store is polled, 50 times 20 ms or about a
    // second at most.
    for (int i = 0; i < 50 && stored().isEmpty(); ++i) QTest::qWait(20);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().audioPath, rig.microphone->path);
    EXPECT_FALSE(rig.microphone->recording);
    // The next page can record again.
    rig.startRecording();
    EXPECT_TRUE(rig.screen().isLocalRecording());
    rig.stopRecording();
}

TEST_F(HomeScreenControllerTest, QueueEventsMarkPatchAndReport) {
    rig.addNote("n", 1, std::nullopt, std::nullopt, [&](VoiceNote& n) { n.audioPath = rig.recordingFile("n.m4a"); });
    show(std::nullopt);
    // Called for its effect alone: the page has to exist before the first event, since a signal
    // reaches only those connected when it is emitted.
    rig.screen();
    // Emits the queue's own signal without any job behind it, so each status can be tried alone,
    // then runs the event loop for 50 ms to let the page react.
    auto publish = [&](TranscriptionJobStatus status, std::optional<QString> error = std::nullopt) {
        emit rig.queue.statusStream({"n", status, error, std::nullopt});
        QTest::qWait(50);
    };
    publish(TranscriptionJobStatus::queued);
    EXPECT_EQ(rig.home().state().transcribingNoteIds, QStringList{"n"});
    publish(TranscriptionJobStatus::assigning);
    // A second status for the same note must not list it twice.
    EXPECT_EQ(rig.home().state().transcribingNoteIds, QStringList{"n"});

    // The events published here carry no words, so the transcript has to be in the store before
    // "transcribed" tells the page to take it from there.
    TaskWaiter::wait(rig.notes.updateTranscript("n", "water the plants", QString("openai")));
    publish(TranscriptionJobStatus::transcribed);
    EXPECT_EQ(rig.home().state().notes.first().transcript, QString("water the plants"));
    // The words appear without a message; that one comes with "completed".
    EXPECT_TRUE(rig.messages().isEmpty());

    publish(TranscriptionJobStatus::completed);
    EXPECT_TRUE(rig.home().state().transcribingNoteIds.isEmpty());
    // The note was made one minute before the rig's clock. Its title has the hour unpadded and the
    // minutes with two digits, as in "Voice Note 9:05".
    const QTime at = rig.database.now().addSecs(-60).time();
    EXPECT_EQ(rig.messages(), QStringList{QString("info: Transcribed: Voice Note %1:%2")
                                              .arg(at.hour())
                                              .arg(at.minute(), 2, 10, QLatin1Char('0'))});

    rig.shown.clear();
    publish(TranscriptionJobStatus::failed, QString("the engine failed"));
    EXPECT_EQ(rig.messages(), QStringList{"error: Transcription error: the engine failed"});

    // A finished note that is gone makes the list be read again.
    TaskWaiter::wait(rig.notes.permanentlyDelete("n"));
    publish(TranscriptionJobStatus::completed);
    rig.waitForNotes();
    EXPECT_TRUE(rig.listedIds().isEmpty());
}

TEST_F(HomeScreenControllerTest, TheRealQueueCarriesTheTranscriptToTheCard) {
    show(std::nullopt);
    rig.startRecording();
    rig.stopRecording();
    const QString id = rig.home().state().notes.first().id;
    // Nothing is published by hand here. The test polls until the queue's own events take the mark
    // off the note, for about two seconds at most.
    for (int i = 0; i < 100 && rig.home().state().transcribingNoteIds.contains(id); ++i) QTest::qWait(20);
    EXPECT_FALSE(rig.home().state().transcribingNoteIds.contains(id));
    EXPECT_EQ(rig.home().state().notes.first().transcript, QString("buy milk and bread"));
}

TEST_F(HomeScreenControllerTest, TheLiveTranscriptShowsItsLast300Characters) {
    HomeScreenController& screen = rig.screen();
    // One character too many: of the 301 the leading x must go, which leaves the ellipsis and the
    // 300 letters a.
    const QString text = QString("x") + QString(300, QChar('a'));
    emit rig.recorder.realtimeStateChanged({ElevenLabsRealtimeStatus::streaming, text, std::nullopt});
    EXPECT_TRUE(screen.isRealtimeActive());
    EXPECT_EQ(screen.liveTranscript(), QString("…") + QString(300, QChar('a')));
    emit rig.recorder.realtimeStateChanged({ElevenLabsRealtimeStatus::completed, QString("short"), std::nullopt});
    // Completion ends the live state but keeps the text, and a short text gets no ellipsis.
    EXPECT_FALSE(screen.isRealtimeActive());
    EXPECT_EQ(screen.liveTranscript(), "short");
}

TEST(HomeScreenControllerTexts, TimesAndTheLiveTranscriptAsShown) {
    EXPECT_EQ(HomeScreenController::minutesAndSeconds(std::chrono::seconds(7)), "0:07");
    EXPECT_EQ(HomeScreenController::minutesAndSeconds(std::chrono::seconds(65)), "1:05");
    // Minutes run on past the hour here: 3725 seconds are 62 minutes and 5 seconds. The note's own
    // text below splits the same time into 1 hour, 2 minutes and 5 seconds.
    EXPECT_EQ(HomeScreenController::minutesAndSeconds(std::chrono::seconds(3725)), "62:05");
    VoiceNote note;
    note.duration = std::chrono::seconds(3725);
    EXPECT_EQ(note.durationString(), "1:02:05");
}

}  // namespace
}  // namespace quillora::test
