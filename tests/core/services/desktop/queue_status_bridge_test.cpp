// The queue's status stream followed by the desktop layer: a real queue over a database
// file, with a scripted engine, feeding a desktop service over fakes.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/database/app_database.h"
#include "core/services/desktop/queue_status_bridge.h"
#include "core/services/transcription/audio_transcriber.h"
#include "core/services/transcription/fake_transcription_note_store.h"
#include "core/services/transcription/fake_transcription_settings.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/services/transcription/transcription_queue.h"
#include "desktop_test_rig.h"
#include "support/task_waiter.h"
#include "support/queue_drain.h"

namespace quillora::test {
namespace {

// Answers a text per audio path, or fails with the provider's 401 for paths in `failing`.
class ScriptedTranscriber : public AudioTranscriber {
public:
    QSet<QString> failing;
    QCoro::Task<std::optional<TranscriptionResult>> transcribe(QString audioPath, std::optional<QString> language, bool,
                                                               bool) override {
        if (failing.contains(audioPath))
            throw TranscriptionException(QStringLiteral("OpenAI API chyba 401"), {.statusCode = 401});
        co_return TranscriptionResult{QStringLiteral("text of ") + audioPath.section('/', -1), language.value_or(QString()),
                                      1, TranscriptionProvider::openai, false};
    }
};

QString audioOf(const QString& noteId) { return QStringLiteral("/rec/") + noteId + QStringLiteral(".m4a"); }
QString textOf(const QString& noteId) { return QStringLiteral("text of ") + noteId + QStringLiteral(".m4a"); }

class QueueStatusBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.init();
        const QString path = dir.filePath(QStringLiteral("quillora.db"));
        database = std::make_unique<AppDatabase>([path] { return path; });
        queue = std::make_unique<TranscriptionQueue>(TranscriptionQueue::Dependencies{
            database.get(), &settings, [this]() -> AudioTranscriber* { return &transcriber; },
            [this](const QString& text) { queueClipboard << text; }});
        TaskWaiter::wait(queue->init(&notes));
        connection = followQueueStatus(*queue, *rig.service);
    }

    // Runs one job of `noteId` through the queue and lets the desktop's paste delay pass.
    void transcribe(const QString& noteId, TranscriptionQueue::EnqueueOptions options = {}) {
        notes.notes.insert(noteId, {noteId, std::nullopt, std::nullopt});
        // What the desktop reads back once the job completed: the note as the queue wrote it.
        rig.transcripts.insert(noteId, textOf(noteId));
        ASSERT_TRUE(TaskWaiter::wait(queue->enqueue({noteId, audioOf(noteId), 5'000'000}, options)));
        ASSERT_TRUE(waitForQueueDrained(*queue)) << "the queue did not finish";
        rig.timers.advance(DesktopService::pasteDelayMs);
    }

    // A held CapsLock whose stop queues `noteId`, as the start-up's stop callback does.
    void dictate(const QString& noteId) {
        rig.stopQueues = noteId;
        rig.startDictation();
        rig.runner.capsUp();
        ASSERT_TRUE(rig.service->isProcessing());
    }

    TranscriptionQueue::EnqueueOptions dictationOptions() const {
        TranscriptionQueue::EnqueueOptions o;
        o.skipAiProcessing = o.copyToClipboard = o.useRealtimeResult = true;
        return o;
    }

    DesktopRig rig;
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database;
    FakeTranscriptionSettings settings;
    ScriptedTranscriber transcriber;
    FakeTranscriptionNoteStore notes;
    QStringList queueClipboard;
    std::unique_ptr<TranscriptionQueue> queue;
    QMetaObject::Connection connection;
};

TEST_F(QueueStatusBridgeTest, CompletedDictationIsCopiedPastedAndFreesTheHotkey) {
    dictate(QStringLiteral("dictated"));
    EXPECT_EQ(rig.service->trayState(), DesktopState::processing);
    transcribe(QStringLiteral("dictated"), dictationOptions());

    EXPECT_EQ(rig.clipboard, QStringList{textOf(QStringLiteral("dictated"))});
    EXPECT_EQ(rig.runner.count("simulatePaste"), 1);
    EXPECT_FALSE(rig.service->isProcessing());
    EXPECT_EQ(rig.service->trayState(), DesktopState::ready);

    rig.startDictation();
    EXPECT_TRUE(rig.service->isRecording()) << "a hold after the job must record again";
}

// The paste of a dictation does not wait for a read of its transcript after the job ends:
// the read starts as the transcript is stored. Other jobs read theirs once they end.
TEST_F(QueueStatusBridgeTest, ADictationsTranscriptIsReadAsItIsStoredAndOnlyOnce) {
    dictate(QStringLiteral("dictated"));
    transcribe(QStringLiteral("dictated"), dictationOptions());
    using Read = QPair<QString, bool>;
    EXPECT_EQ(rig.transcriptReads, (QList<Read>{{QStringLiteral("dictated"), true}}));
    EXPECT_EQ(rig.clipboard, QStringList{textOf(QStringLiteral("dictated"))});
    EXPECT_EQ(rig.runner.count("simulatePaste"), 1);

    rig.transcriptReads.clear();
    transcribe(QStringLiteral("imported"));
    EXPECT_EQ(rig.transcriptReads, (QList<Read>{{QStringLiteral("imported"), false}}));
    EXPECT_EQ(rig.clipboard.last(), textOf(QStringLiteral("imported")));
}

TEST_F(QueueStatusBridgeTest, FailedDictationEndsProcessingWithoutCopyOrPaste) {
    transcriber.failing.insert(audioOf(QStringLiteral("dictated")));
    dictate(QStringLiteral("dictated"));
    transcribe(QStringLiteral("dictated"), dictationOptions());

    EXPECT_TRUE(rig.clipboard.isEmpty());
    EXPECT_EQ(rig.runner.count("simulatePaste"), 0);
    EXPECT_FALSE(rig.service->isProcessing());
    EXPECT_EQ(rig.service->trayState(), DesktopState::ready);
    rig.startDictation();
    EXPECT_TRUE(rig.service->isRecording());
}

// A job the window or an import queued ends while a dictation waits: it is copied but
// never pasted, and the dictation's own job is still pasted when it completes.
TEST_F(QueueStatusBridgeTest, OtherJobsAreCopiedButOnlyTheDictationIsPasted) {
    dictate(QStringLiteral("dictated"));
    transcribe(QStringLiteral("imported"));
    EXPECT_EQ(rig.clipboard, QStringList{textOf(QStringLiteral("imported"))});
    EXPECT_EQ(rig.runner.count("simulatePaste"), 0);

    transcribe(QStringLiteral("dictated"), dictationOptions());
    EXPECT_EQ(rig.clipboard.size(), 2);
    EXPECT_EQ(rig.clipboard.last(), textOf(QStringLiteral("dictated")));
    EXPECT_EQ(rig.runner.count("simulatePaste"), 1);
}

// Only the end states of a job release the dictation; every other event of the stream
// leaves it processing.
TEST_F(QueueStatusBridgeTest, OnlyEndStatesEndTheProcessingState) {
    using S = TranscriptionJobStatus;
    const struct {
        S status;
        bool ends;
    } cases[] = {{S::queued, false},    {S::processing, false}, {S::transcribed, false}, {S::summarizing, false},
                 {S::summarized, false}, {S::tagging, false},   {S::assigning, false},   {S::completed, true},
                 {S::failed, true},      {S::cancelled, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(transcriptionJobStatusName(c.status).toStdString());
        DesktopRig fresh;
        fresh.init();
        const auto link = followQueueStatus(*queue, *fresh.service);
        fresh.stopQueues = QStringLiteral("dictated");
        fresh.startDictation();
        fresh.runner.capsUp();
        ASSERT_TRUE(fresh.service->isProcessing());
        emit queue->statusStream(TranscriptionStatus{QStringLiteral("dictated"), c.status, std::nullopt, std::nullopt});
        EXPECT_EQ(fresh.service->isProcessing(), !c.ends);
        QObject::disconnect(link);
    }
}

TEST_F(QueueStatusBridgeTest, NothingReachesTheDesktopAfterDisconnecting) {
    dictate(QStringLiteral("dictated"));
    ASSERT_TRUE(QObject::disconnect(connection));
    transcribe(QStringLiteral("dictated"), dictationOptions());
    EXPECT_EQ(queueClipboard, QStringList{textOf(QStringLiteral("dictated"))}) << "the queue itself copied";
    EXPECT_TRUE(rig.clipboard.isEmpty());
    EXPECT_TRUE(rig.service->isProcessing());
}

}  // namespace
}  // namespace quillora::test
