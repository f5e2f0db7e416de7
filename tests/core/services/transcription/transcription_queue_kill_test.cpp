#include "queue_child_process.h"
#include "transcription_queue_rig.h"

#include "core/database/sql_connection.h"
#include "core/database/sql_value.h"

#include <QRandomGenerator>
#include <QTest>
#include <cstdio>

namespace quillora::test {
namespace {

constexpr char kChildDatabase[] = "QUILLORA_QUEUE_KILL_DATABASE";

// The child half of the kill test below: enqueues notes without end while the worker
// transcribes them at once, so commits of both kinds are in flight when the kill comes.
// Every job whose enqueue has answered is announced on standard output.
TEST(TranscriptionQueueKillChild, DISABLED_EnqueuesUntilKilled) {
    const QString database = qEnvironmentVariable(kChildDatabase);
    if (database.isEmpty()) GTEST_SKIP() << "runs only as the child of the kill test";
    TranscriptionQueueRig rig(database);
    rig.init();
    for (int i = 0; i < 1'000'000; ++i) {
        const QString id = QStringLiteral("job-%1").arg(i);
        ASSERT_TRUE(rig.enqueue(id));
        std::printf("ACK %s\n", qPrintable(id));
        std::fflush(stdout);
    }
}

QStringList acknowledged(const QByteArray& output) {
    QStringList ids;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("ACK ")) ids.append(QString::fromLatin1(line.mid(4)).trimmed());
    return ids;
}

// The queue answers an enqueue only once the job is committed; a kill at any later moment,
// mid-commit of other jobs included, must not take an answered job back.
TEST(TranscriptionQueue, EveryAcknowledgedJobSurvivesAKillAtARandomPoint) {
    for (int round = 0; round < 4; ++round) {
        QTemporaryDir dir;
        const QString database = dir.filePath("quillora.db");
        QueueChildProcess child(kChildDatabase, database, "TranscriptionQueueKillChild.DISABLED_EnqueuesUntilKilled");
        ASSERT_TRUE(child.waitFor("ACK ")) << child.output.toStdString();
        const int delayMs = int(QRandomGenerator::global()->bounded(20, 600));
        QTest::qWait(delayMs);
        ASSERT_TRUE(child.kill()) << child.output.toStdString();

        const QStringList ids = acknowledged(child.output);
        ASSERT_FALSE(ids.isEmpty());
        {
            SqlConnection check = SqlConnection::open(database);
            EXPECT_EQ(fromSql<QString>(check.scalar(QStringLiteral("PRAGMA integrity_check")).value_or(SqlValue{})), "ok")
                << "round " << round << ", killed after " << delayMs << " ms";
        }
        TranscriptionQueueRig rig(database);
        QStringList lost;
        for (const QString& id : ids)
            if (!rig.row(id)) lost.append(id);
        EXPECT_TRUE(lost.isEmpty()) << "round " << round << ", killed after " << delayMs << " ms: " << lost.size()
                                    << " of " << ids.size() << " acknowledged jobs lost, first "
                                    << lost.value(0).toStdString();
    }
}

}  // namespace
}  // namespace quillora::test
