// A hotkey dictation the program throws away stays thrown away: the key machine over the
// real callbacks, recorder (on a scripted microphone), store and queue, the queue
// transcribing through a loopback speech-to-text server; then the program starts again
// (twice) on the folder and store it left. Only a recording the end of the process cut
// short is finished then, and only once.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "app/dictation/dictation_callbacks.h"
#include "app/dictation/dictation_journal.h"
#include "app/dictation/quick_note_saver.h"
#include "core/services/desktop/audio_recorder_dictation_recorder.h"
#include "core/services/desktop/hold_to_talk_machine.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/logger.h"
#include "fakes/fake_timer_scheduler.h"
#include "l10n/l10n.h"
#include "support/dictation/dictation_store.h"
#include "support/loopback_speech_to_text.h"
#include "support/queue_drain.h"
#include "support/task_waiter.h"

using namespace quillora;
using namespace quillora::test;

namespace {

constexpr int waitMs = 10000;
const QString spoken = QStringLiteral("call the plumber");

class DiscardedDictationTest;

struct Dictation {
    const char* name;
    std::function<void(DiscardedDictationTest&)> dictate;
    QString toldTitle;  // none: nothing is told
    bool finishedLater;
};

void PrintTo(const Dictation& dictation, std::ostream* out) { *out << dictation.name; }

class DiscardedDictationTest : public ::testing::TestWithParam<Dictation>, public DictationStore {
public:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        ASSERT_TRUE(stt.listening());
        TaskWaiter::wait(database.db().initSystemProjects());
        TaskWaiter::wait(settings.initWithDatabase(database.db()));
        TaskWaiter::wait(settings.setOpenAIApiKey(LoopbackSpeechToText::apiKey));
        TaskWaiter::wait(queue->init(&noteStore));
        HoldToTalkMachine::Reactions reactions;
        reactions.recordingChanged = [this](bool recording) { recordingStates.push_back(recording); };
        reactions.reportError = [this](const QString& title, const QString&) { told << title; };
        reactions.showMicrophoneError = [this](QString title, QString) -> QCoro::Task<void> {
            told << title;
            co_return;
        };
        machine = std::make_unique<HoldToTalkMachine>(nullptr, &dictationRecorder, &timers, reactions);
        machine->setCallbacks([this] { return callbacks.start(); }, [this] { return callbacks.stop(); },
                              [this] { return callbacks.discard(); });
    }
    void TearDown() override { Logger::resetPrinter(); }

    std::unique_ptr<TranscriptionQueue> makeQueue() {
        return std::make_unique<TranscriptionQueue>(TranscriptionQueue::Dependencies{
            &database.db(), &transcriptionSettings, [this] { return stt.service.get(); },
            [this](const QString& text) { clipboard << text; }});
    }

    // Pause down; the machine has started the recording, or given up on it.
    void pressPause() {
        machine->handleKeyEvent("onPauseDown");
        ASSERT_TRUE(QTest::qWaitFor([this] { return !recordingStates.empty(); }, waitMs));
        // What the encoder wrote while the user held the key, to a file the recorder began.
        if (QFileInfo::exists(microphone->path)) {
            QFile file(microphone->path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, '\3'));
        }
    }
    void releasePause() {
        machine->handleKeyEvent("onPauseUp");
        QTest::qWait(0);
    }
    // The level the recorder reads from the microphone: 0..1 on the service's scale.
    void microphoneLevel(double level) { microphone->amplitudeDb = level * 160 - 160; }

    // The program started again on what this one left, as start-up runs the recovery.
    void restart() {
        std::unique_ptr<TranscriptionQueue> next = makeQueue();
        TaskWaiter::wait(next->init(&noteStore));
        QuickNoteSaver recovery{notes, *next, settings, [this] { return database.now(); }};
        TaskWaiter::wait(recovery.recoverInterrupted(recordings.path()));
        ASSERT_TRUE(waitForQueueDrained(*next, waitMs));
        restarted.push_back(std::move(next));
    }
    QStringList audioFiles() const { return QDir(recordings.path()).entryList({QStringLiteral("quillora_*")}, QDir::Files); }

    LoopbackSpeechToText stt{spoken};
    QStringList clipboard;
    std::unique_ptr<TranscriptionQueue> queue = makeQueue();
    QuickNoteSaver saver{notes, *queue, settings, [this] { return database.now(); }};
    DictationCallbacks callbacks{recorder, settings, saver,
                                 [this](QString title, QString) -> QCoro::Task<void> {
                                     told << title;
                                     co_return;
                                 },
                                 {}, [this] { return database.now(); },
                                 [this] {
                                     if (preparingFails) throw std::runtime_error("no connection to the engine");
                                 }};
    bool preparingFails = false;  // what the start readies after the recorder runs fails
    FakeTimerScheduler timers;
    AudioRecorderDictationRecorder dictationRecorder{recorder};
    std::unique_ptr<HoldToTalkMachine> machine;
    std::vector<std::unique_ptr<TranscriptionQueue>> restarted;
    std::vector<bool> recordingStates;
    QStringList told;  // titles of what the user was shown
};

TEST_P(DiscardedDictationTest, OnlyARecordingCutShortByTheEndOfTheProcessIsFinishedAndOnlyOnce) {
    const Dictation& c = GetParam();
    c.dictate(*this);
    ASSERT_FALSE(recordingStates.empty());
    if (c.toldTitle.isEmpty()) EXPECT_TRUE(told.isEmpty()) << told.join(", ").toStdString();
    else EXPECT_TRUE(told.contains(c.toldTitle)) << told.join(", ").toStdString();
    EXPECT_EQ(recordingStates.back(), c.finishedLater);
    // Only the recording the process will not live through still runs.
    EXPECT_EQ(microphone->recording, c.finishedLater);
    // Nothing is made of it while this process lives.
    EXPECT_TRUE(TaskWaiter::wait(notes.getEveryNote()).isEmpty());

    restart();
    restart();
    const QList<VoiceNote> made = TaskWaiter::wait(notes.getEveryNote());
    ASSERT_EQ(made.size(), c.finishedLater ? 1 : 0);
    EXPECT_EQ(stt.server.requests().size(), c.finishedLater ? 1 : 0);
    EXPECT_EQ(clipboard, c.finishedLater ? QStringList{spoken} : QStringList{});
    EXPECT_FALSE(DictationJournal::read(recordings.path()));
    EXPECT_EQ(audioFiles().size(), c.finishedLater ? 1 : 0) << audioFiles().join(", ").toStdString();
    if (c.finishedLater) {
        EXPECT_EQ(made[0].transcript, std::optional<QString>(spoken));
        EXPECT_EQ(made[0].audioPath, std::optional<QString>(microphone->path));
    }
}

const QString muted = QStringLiteral("Microphone Muted?");

INSTANTIATE_TEST_SUITE_P(
    Dictations, DiscardedDictationTest,
    ::testing::Values(
        Dictation{"SilentHold",
                  [](DiscardedDictationTest& t) {
                      t.pressPause();
                      // A level reading during the hold, below the silence threshold.
                      t.microphoneLevel(0.003);
                      TaskWaiter::wait(t.recorder.getAmplitude());
                      t.releasePause();
                  },
                  muted, false},
        Dictation{"MutedMicrophone",
                  [](DiscardedDictationTest& t) {
                      t.pressPause();
                      t.microphoneLevel(0);
                      // The early check ends the recording; the key is released afterwards.
                      for (int step = 0; step < 20 && t.recordingStates.back(); ++step)
                          t.timers.advance(step == 0 ? HoldToTalkMachine::earlySilenceDelayMs
                                                     : HoldToTalkMachine::levelReadingGapMs);
                      t.releasePause();
                  },
                  muted, false},
        Dictation{"FailedStart",
                  [](DiscardedDictationTest& t) {
                      t.microphone->devices.clear();
                      t.microphone->startErrorCode = QStringLiteral("Record");
                      t.pressPause();
                      t.releasePause();
                  },
                  QStringLiteral("Quillora recording failed"), false},
        Dictation{"StartFailedAfterTheRecorderRan",
                  [](DiscardedDictationTest& t) {
                      t.preparingFails = true;
                      t.pressPause();
                      t.releasePause();
                  },
                  QStringLiteral("Quillora recording failed"), false},
        Dictation{"ProcessEndedWhileRecording", [](DiscardedDictationTest& t) { t.pressPause(); }, QString(), true}),
    [](const ::testing::TestParamInfo<Dictation>& info) { return std::string(info.param.name); });

}  // namespace
