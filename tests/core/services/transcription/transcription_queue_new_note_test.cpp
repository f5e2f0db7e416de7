/*
 * Tests the call that stores a freshly recorded note together with its transcription job. The
 * helpers build the note's database row and the job options, and NewNoteRun hands both to the
 * queue with a callback that notes how many engine calls had been made when the store was
 * reported. The tests compare that moment with the job row and the note table for an idle queue, a
 * busy one, a stopped one and a database that refuses the job.
 */
#include "core/database/system_project_ids.h"
#include "core/notes/models/voice_note.h"
#include "transcription_queue_rig.h"

#include <QTest>

namespace quillora::test {
namespace {

using S = TranscriptionJobStatus;
using Options = TranscriptionQueue::EnqueueOptions;

// The audio path has to be the one the rig derives from the id, because the fake engine's holds
// and recorded calls go by that path.
NotesCompanion newNoteRow(const QString& id) {
    VoiceNote note;
    note.id = id;
    note.audioPath = TranscriptionQueueRig::audioOf(id);
    note.duration = std::chrono::milliseconds(1500);
    note.createdAt = QDateTime::currentDateTime();
    note.syncStatus = QStringLiteral("local_only");
    note.projectId = SystemProjectIds::scratchpad;
    return note.toDbCompanion();
}

Options dictation() {
    Options options;
    options.language = QStringLiteral("en");
    options.skipAiProcessing = true;
    options.copyToClipboard = true;
    options.useRealtimeResult = true;
    return options;
}

struct NewNoteRun {
    TranscriptionQueueRig& rig;
    int storedCalls = 0;
    // Stays at -1 until the callback runs, which tells "not reported" apart from 0, the count
    // expected when the note is stored before the engine is asked.
    int engineCallsWhenStored = -1;

    bool enqueue(const QString& id) {
        // The callback keeps a pointer to this run, so the run must outlive the enqueue;
        // waitForTask below sees to that by waiting for its end.
        auto stored = [this] {
            ++storedCalls;
            engineCallsWhenStored = int(rig.transcriber.calls.size());
        };
        return waitForTask(rig.queue->enqueueNewNote(newNoteRow(id), rig.note(id), dictation(), stored));
    }
    // Reads the real database, not the fake note store that rig.note fills, so a hit proves that
    // the row itself was written.
    std::optional<Note> storedNote(const QString& id) { return waitForTask(rig.database.getNoteById(id)); }
};

TEST(TranscriptionQueueNewNote, TheNoteAndItsJobAreStoredBeforeTheEngineStarts) {
    TranscriptionQueueRig rig;
    rig.init();
    // Held before the enqueue, so that the job cannot finish and its row can be read while still
    // in work.
    rig.transcriber.held.insert(rig.audioOf("dictated"));
    NewNoteRun run{rig};
    ASSERT_TRUE(run.enqueue("dictated"));

    EXPECT_EQ(run.storedCalls, 1);
    EXPECT_EQ(run.engineCallsWhenStored, 0) << "the upload began before the note was stored";
    ASSERT_TRUE(run.storedNote("dictated"));
    EXPECT_EQ(run.storedNote("dictated")->projectId, SystemProjectIds::scratchpad);
    // The job the idle queue runs next went in marked as in work.
    ASSERT_TRUE(rig.row("dictated"));
    EXPECT_EQ(rig.row("dictated")->status, "processing");
    EXPECT_TRUE(rig.row("dictated")->skipAiProcessing);
    EXPECT_TRUE(rig.row("dictated")->forceCopyToClipboard);

    rig.transcriber.release();
    rig.waitDrained();
    EXPECT_EQ(rig.statusesOf("dictated"), (QList<S>{S::queued, S::processing, S::transcribed, S::completed}));
    EXPECT_EQ(rig.row("dictated")->status, "completed");
    EXPECT_EQ(rig.transcriber.calls, QStringList{rig.audioOf("dictated")});
    EXPECT_EQ(rig.clipboard, QStringList{QStringLiteral("text of dictated.m4a")});
}

TEST(TranscriptionQueueNewNote, ANewNoteBehindARunningJobWaitsAsQueued) {
    TranscriptionQueueRig rig;
    rig.init();
    // Keeps the queue busy, so the second note's job goes in as queued and not as processing, the
    // state a job gets on an idle queue.
    rig.transcriber.held.insert(rig.audioOf("first"));
    ASSERT_TRUE(rig.enqueue("first"));
    NewNoteRun run{rig};
    ASSERT_TRUE(run.enqueue("second"));
    EXPECT_EQ(rig.row("second")->status, "queued");

    rig.transcriber.release();
    rig.waitDrained();
    EXPECT_EQ(rig.row("first")->status, "completed");
    EXPECT_EQ(rig.row("second")->status, "completed");
    EXPECT_EQ(rig.transcriber.calls, (QStringList{rig.audioOf("first"), rig.audioOf("second")}));
}

TEST(TranscriptionQueueNewNote, ARefusedJobStillStoresTheNote) {
    TranscriptionQueueRig rig;
    rig.init();
    // A stopped queue takes no job and answers false, but the recording must not be lost: the
    // callback still runs once and the note is stored.
    waitForTask(rig.queue->stop());
    NewNoteRun run{rig};
    EXPECT_FALSE(run.enqueue("late"));
    EXPECT_EQ(run.storedCalls, 1);
    EXPECT_TRUE(run.storedNote("late"));
    EXPECT_FALSE(rig.row("late"));
    EXPECT_TRUE(rig.transcriber.calls.isEmpty());
}

// One transaction: a note never stands in the store without the job it was recorded for.
TEST(TranscriptionQueueNewNote, AJobThatCannotBeStoredTakesTheNoteWithIt) {
    TranscriptionQueueRig rig;
    rig.init();
    // The trigger refuses just the job insert. The note's own insert would succeed, so finding no
    // note afterwards shows that it was rolled back with the job.
    waitForTask(rig.database.run([](const SqlConnection& db) {
        db.executeScript(QStringLiteral(
            "CREATE TRIGGER refuse_jobs BEFORE INSERT ON transcription_jobs BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    }));
    NewNoteRun run{rig};
    try {
        run.enqueue("lost");
        ADD_FAILURE() << "a failed store was reported as queued";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("database or disk is full"), std::string::npos) << e.what();
    }
    EXPECT_EQ(run.storedCalls, 0);
    EXPECT_FALSE(run.storedNote("lost"));
    EXPECT_TRUE(rig.transcriber.calls.isEmpty());
    EXPECT_FALSE(rig.queue->isNoteInQueue("lost"));
    // Gives the event loop time to deliver a late status before the list is checked for being
    // empty.
    QTest::qWait(100);
    EXPECT_TRUE(rig.events.isEmpty());
}

}  // namespace
}  // namespace quillora::test
