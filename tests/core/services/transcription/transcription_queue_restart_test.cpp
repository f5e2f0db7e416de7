/*
 * Checks that queued jobs outlive the death of their process, using a real child process on the
 * same database file. The child queues three notes, hangs in the first transcription and prints a
 * marker. The parent waits for that marker, kills the child, inspects the rows left behind and
 * then runs a queue of its own over the file.
 */
#include "queue_child_process.h"
#include "transcription_queue_rig.h"

#include <QTest>
#include <cstdio>

namespace quillora::test {
namespace {

using S = TranscriptionJobStatus;

constexpr char kChildDatabase[] = "QUILLORA_QUEUE_CHILD_DATABASE";

// The child half of the restart test below: queues three notes and hangs inside the first
// transcription until the parent kills the process. Disabled, so only the child runs it.
TEST(TranscriptionQueueChild, DISABLED_WorksUntilKilled) {
    const QString database = qEnvironmentVariable(kChildDatabase);
    if (database.isEmpty()) GTEST_SKIP() << "runs only as the child of the restart test";
    TranscriptionQueueRig rig(database);
    rig.transcriber.held.insert(rig.audioOf("a"));
    // A release here would mean that the job was no longer cut off in the middle of its work.
    QObject::connect(&rig.transcriber, &FakeAudioTranscriber::released, [] { ADD_FAILURE() << "released"; });
    rig.init();
    ASSERT_TRUE(rig.enqueue("a"));
    ASSERT_TRUE(rig.enqueue("b"));
    ASSERT_TRUE(rig.enqueue("c"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.transcriber.running == 1; }, 10000));
    // The parent waits for this text; without the flush it could stay in the buffer of a piped
    // stdout.
    std::puts("IN-WORK a");
    std::fflush(stdout);
    QTest::qWait(60000);  // killed long before this
}

TEST(TranscriptionQueue, AJobCutOffByAKilledProcessRunsAgainAtTheNextStart) {
    QTemporaryDir dir;
    const QString database = dir.filePath("quillora.db");
    QueueChildProcess child(kChildDatabase, database, "TranscriptionQueueChild.DISABLED_WorksUntilKilled");
    ASSERT_TRUE(child.waitFor("IN-WORK a")) << child.output.toStdString();
    EXPECT_TRUE(child.kill());

    TranscriptionQueueRig rig(database);
    // The rows are read before init, which takes up the leftover jobs and changes their status.
    EXPECT_EQ(rig.row("a")->status, "processing");
    EXPECT_TRUE(rig.row("a")->startedAt.has_value());
    EXPECT_EQ(rig.row("b")->status, "queued");
    EXPECT_EQ(rig.row("c")->status, "queued");

    // The fake note store lives in memory, so the child's notes are not in this one and have to be
    // entered again.
    for (const QString id : {"a", "b", "c"}) rig.note(id);
    rig.init();
    rig.waitDrained();
    EXPECT_EQ(rig.transcriber.calls, (QStringList{rig.audioOf("a"), rig.audioOf("b"), rig.audioOf("c")}));
    EXPECT_EQ(rig.statusesOf("a"), (QList<S>{S::queued, S::processing, S::transcribed, S::completed}));
    for (const QString id : {"a", "b", "c"}) {
        EXPECT_EQ(rig.row(id)->status, "completed");
        EXPECT_EQ(rig.notes.notes.value(id).transcript, "text of " + id + ".m4a");
    }
}

}  // namespace
}  // namespace quillora::test
