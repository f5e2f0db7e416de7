/*
 * Follows transcription jobs through their life: creation, status changes, the requeueing of stuck
 * jobs, the cleanup of old ones and the two lookups that pick jobs by age. The rows are built by
 * job, stored through createTranscriptionJob and read back through byId, which goes past the query
 * layer with its own SELECT. Expected times are offsets from the clock of the TestDatabase, so a
 * test moves that clock with advance between two updates to tell their stamps apart.
 */
#include <gtest/gtest.h>

#include "support/test_database.h"

namespace quillora::test {
namespace {

// Leaves createdAt out of the companion unless one is given, and derives the recording path from
// the note id, so note n1 gets /rec/n1.m4a.
TranscriptionJobsCompanion job(const QString& id, const QString& noteId, std::optional<QDateTime> createdAt = {},
                               const QString& status = "queued") {
    TranscriptionJobsCompanion j = TranscriptionJobsCompanion::insert(id, noteId, "/rec/" + noteId + ".m4a");
    j.language = QString("");
    j.status = status;
    if (createdAt) j.createdAt = *createdAt;
    return j;
}

// Answers nullopt when no row has the id, which the cleanup test uses to see whether a job is
// gone.
std::optional<TranscriptionJob> byId(TestDatabase& t, const QString& id) {
    return t.sync([id](const SqlConnection& c) {
        return c.selectOne(AppDatabase::transcriptionJobs(), "SELECT * FROM transcription_jobs WHERE id = ?", {id});
    });
}

TEST(TranscriptionJobQueries, QueuedJobKeepsTheGivenFieldsAndDefaults) {
    TestDatabase t;
    auto j = job("j1", "n1");
    j.skipAiProcessing = true;
    j.forceCopyToClipboard = true;
    awaitTask(t.db().createTranscriptionJob(j));
    const auto stored = byId(t, "j1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->language, "");
    EXPECT_EQ(stored->status, "queued");
    EXPECT_TRUE(stored->skipAiProcessing);
    EXPECT_TRUE(stored->forceCopyToClipboard);
    EXPECT_FALSE(stored->forceDiarize);
    EXPECT_EQ(stored->retryCount, 0);
    EXPECT_FALSE(stored->startedAt || stored->completedAt || stored->errorMessage);
    // The same companion carries the same id j1, so storing it twice must throw.
    EXPECT_THROW(awaitTask(t.db().createTranscriptionJob(j)), DatabaseException);
}

TEST(TranscriptionJobQueries, StatusUpdatesStampTheirTimesAndKeepEarlierErrors) {
    TestDatabase t;
    awaitTask(t.db().createTranscriptionJob(job("j", "n")));
    // Taken before the first update; the later stamps are expected at 30 and 60 seconds from here.
    const QDateTime start = t.now();

    awaitTask(t.db().updateTranscriptionJobStatus("j", "processing"));
    EXPECT_EQ(byId(t, "j")->startedAt, start);
    EXPECT_FALSE(byId(t, "j")->completedAt);

    t.advance(30);
    awaitTask(t.db().updateTranscriptionJobStatus("j", "failed", QString("Network down")));
    auto failed = byId(t, "j");
    EXPECT_EQ(failed->status, "failed");
    EXPECT_EQ(failed->errorMessage, "Network down");
    EXPECT_EQ(failed->completedAt, start.addSecs(30));
    EXPECT_EQ(failed->startedAt, start);

    t.advance(30);
    // No message is passed this time. The earlier one stays, while completedAt moves on from 30 to
    // 60 seconds after the start.
    awaitTask(t.db().updateTranscriptionJobStatus("j", "failed"));
    EXPECT_EQ(byId(t, "j")->errorMessage, "Network down");
    EXPECT_EQ(byId(t, "j")->completedAt, start.addSecs(60));

    // Any other status is written alone.
    t.advance(30);
    awaitTask(t.db().updateTranscriptionJobStatus("j", "queued"));
    auto queued = byId(t, "j");
    EXPECT_EQ(queued->status, "queued");
    // The clock now stands at 90 seconds, yet completedAt still reads 60: going back to queued
    // neither stamps nor clears the times.
    EXPECT_EQ(queued->completedAt, start.addSecs(60));
    EXPECT_EQ(queued->startedAt, start);

    // Updating an unknown id neither throws nor inserts a row, so the count stays at 1.
    awaitTask(t.db().updateTranscriptionJobStatus("missing", "completed"));
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM transcription_jobs")), 1);
}

TEST(TranscriptionJobQueries, StuckJobsAreQueuedAgainKeepingTheirStartTime) {
    TestDatabase t;
    EXPECT_EQ(awaitTask(t.db().resetStuckTranscriptionJobs()), 0);
    awaitTask(t.db().createTranscriptionJob(job("a", "n1")));
    awaitTask(t.db().createTranscriptionJob(job("b", "n2")));
    awaitTask(t.db().updateTranscriptionJobStatus("a", "processing"));
    const auto startedAt = byId(t, "a")->startedAt;
    // The result is the number of jobs put back: a was processing and counts, b was already queued
    // and does not.
    EXPECT_EQ(awaitTask(t.db().resetStuckTranscriptionJobs()), 1);
    EXPECT_EQ(byId(t, "a")->status, "queued");
    EXPECT_EQ(byId(t, "a")->startedAt, startedAt);
    t.advance(100);
    awaitTask(t.db().updateTranscriptionJobStatus("a", "processing"));
    // The requeued job kept its old start time, but a new run overwrites it, here with a value 100
    // seconds later.
    EXPECT_EQ(byId(t, "a")->startedAt, startedAt->addSecs(100));
}

TEST(TranscriptionJobQueries, CleanupRemovesOnlyOldFinishedJobs) {
    TestDatabase t;
    const QDateTime now = t.now();
    struct Case {
        const char* id;
        qint64 ageHours;
        const char* status;
        bool kept;
    };
    // The rows at 23 and 25 hours enclose the age limit from both sides. Status matters as well as
    // age: the queued and processing jobs are a week old and stay, so just the failed, completed
    // and cancelled rows of 25 hours go, which makes 3.
    const QList<Case> cases{
        {"failed-23h", 23, "failed", true},       {"failed-25h", 25, "failed", false},
        {"completed-25h", 25, "completed", false}, {"cancelled-25h", 25, "cancelled", false},
        {"queued-week", 24 * 7, "queued", true},  {"processing-week", 24 * 7, "processing", true},
        {"completed-1h", 1, "completed", true},
    };
    // The age is given through createdAt alone, since job sets no completedAt. The case id doubles
    // as the note id, so no two jobs share a note.
    for (const auto& c : cases)
        awaitTask(t.db().createTranscriptionJob(job(c.id, c.id, now.addSecs(-c.ageHours * 3600), c.status)));
    EXPECT_EQ(awaitTask(t.db().cleanupOldTranscriptionJobs()), 3);
    for (const auto& c : cases) EXPECT_EQ(byId(t, c.id).has_value(), c.kept) << c.id;
}

TEST(TranscriptionJobQueries, PendingJobsOldestFirstAndNewestJobPerNote) {
    TestDatabase t;
    const QDateTime now = t.now();
    // The newer pending job is stored first, so a list in order of insertion would fail the check
    // below. Processing counts as pending; completed and failed do not.
    awaitTask(t.db().createTranscriptionJob(job("late", "n1", now.addSecs(-10))));
    awaitTask(t.db().createTranscriptionJob(job("early", "n2", now.addSecs(-100), "processing")));
    awaitTask(t.db().createTranscriptionJob(job("done", "n1", now.addSecs(-200), "completed")));
    awaitTask(t.db().createTranscriptionJob(job("fail", "n3", now.addSecs(-300), "failed")));

    QStringList pending;
    for (const auto& j : awaitTask(t.db().getPendingTranscriptionJobs())) pending << j.id;
    EXPECT_EQ(pending, (QStringList{"early", "late"}));

    // Note n1 has two jobs, 10 and 200 seconds old; the younger one is answered.
    EXPECT_EQ(awaitTask(t.db().getTranscriptionJobByNoteId("n1"))->id, "late");
    EXPECT_EQ(awaitTask(t.db().getTranscriptionJobByNoteId("none")), std::nullopt);
}

}  // namespace
}  // namespace quillora::test
