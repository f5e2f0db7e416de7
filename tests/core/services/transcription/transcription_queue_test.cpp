/*
 * Runs the queue with fake engine, notes and settings and follows jobs from enqueue to their final
 * status. Most tests hold the engine on one audio path to freeze the queue in a known state, check
 * or change something, then release it and wait until the queue is drained. What happened is read
 * from the announced statuses, the job rows, the engine's calls and the note and clipboard writes.
 * Other tests hold the database worker instead, to look at an enqueue whose row is not yet
 * written. The clipboard rule is also checked on its own as a table.
 */
#include "core/services/transcription/transcription_post_processor.h"
#include "transcription_queue_rig.h"

#include "core/services/transcription/clipboard_copy_rule.h"
#include "support/database_worker_hold.h"

#include <QTest>
#include <QTimer>
#include <QUuid>

namespace quillora::test {
namespace {

using S = TranscriptionJobStatus;
using Options = TranscriptionQueue::EnqueueOptions;

TEST(TranscriptionQueue, JobsRunInQueueOrderOnOneWorker) {
    TranscriptionQueueRig rig;
    rig.init();
    // Holding "a" keeps "b" and "c" waiting, so the queue's answers about a running and a waiting
    // note can be compared.
    rig.transcriber.held.insert(rig.audioOf("a"));
    ASSERT_TRUE(rig.enqueue("a"));
    ASSERT_TRUE(rig.enqueue("b"));
    ASSERT_TRUE(rig.enqueue("c"));
    EXPECT_TRUE(rig.queue->isNoteInQueue("c"));
    EXPECT_EQ(rig.queue->getQueuedNoteIds(), (QSet<QString>{"a", "b", "c"}));
    // An enqueue answers once its job is accepted, which does not mean that the engine is running
    // yet, so the test waits for the call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.transcriber.running == 1; }, 5000));
    EXPECT_TRUE(rig.queue->isNoteProcessing("a"));
    EXPECT_FALSE(rig.queue->isNoteProcessing("b"));
    rig.transcriber.release();
    rig.waitDrained();

    EXPECT_EQ(rig.transcriber.calls, (QStringList{rig.audioOf("a"), rig.audioOf("b"), rig.audioOf("c")}));
    EXPECT_EQ(rig.transcriber.maxRunning, 1);
    // Waiting jobs are announced as queued again each time a job ahead of them ends.
    EXPECT_EQ(rig.statusesOf("a"), (QList<S>{S::queued, S::processing, S::transcribed, S::completed}));
    // One queued from the enqueue and one when "a" ends; "c" gets a third when "b" ends.
    EXPECT_EQ(rig.statusesOf("b"), (QList<S>{S::queued, S::queued, S::processing, S::transcribed, S::completed}));
    EXPECT_EQ(rig.statusesOf("c"), (QList<S>{S::queued, S::queued, S::queued, S::processing, S::transcribed, S::completed}));
    QStringList completions;
    for (const auto& e : rig.events)
        if (e.status == S::completed) completions.append(e.noteId);
    EXPECT_EQ(completions, (QStringList{"a", "b", "c"}));
    for (const QString& id : QStringList{"a", "b", "c"}) {
        EXPECT_EQ(rig.row(id)->status, "completed");
        EXPECT_EQ(rig.notes.notes.value(id).transcript, "text of " + id + ".m4a");
    }
    EXPECT_TRUE(rig.queue->getQueuedNoteIds().isEmpty());
}

TEST(TranscriptionQueue, TheJobIsStoredWithItsOptions) {
    TranscriptionQueueRig rig;
    // The held engine keeps the job unfinished while its row is read.
    rig.transcriber.held.insert(rig.audioOf("n"));
    Options options;
    options.skipAiProcessing = options.copyToClipboard = options.forceDiarize = true;
    ASSERT_TRUE(rig.enqueue("n", options));
    const auto stored = rig.row("n");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->audioPath, rig.audioOf("n"));
    // A job enqueued without a language is stored with an empty one; the settings language is not
    // filled in here.
    EXPECT_EQ(stored->language, "");
    EXPECT_TRUE(stored->skipAiProcessing && stored->forceCopyToClipboard && stored->forceDiarize);
    // fromString gives a null id for text that is no UUID, so this checks the form, and the next
    // line that it is a random one.
    EXPECT_FALSE(QUuid::fromString(stored->id).isNull());
    EXPECT_EQ(QUuid::fromString(stored->id).version(), QUuid::Random);
    rig.transcriber.release();
    rig.waitDrained();
}

TEST(TranscriptionQueue, RefusesNotesWithoutAudioAndNotesAlreadyQueued) {
    TranscriptionQueueRig rig;
    rig.init();
    // A missing path and an empty one are refused alike, before the note is announced; the check
    // at the end of the test looks for such an announcement.
    EXPECT_FALSE(waitForTask(rig.queue->enqueue({"x", std::nullopt, 1})));
    EXPECT_FALSE(waitForTask(rig.queue->enqueue({"x", QString(), 1})));

    rig.transcriber.held.insert(rig.audioOf("n"));
    EXPECT_TRUE(rig.enqueue("n"));
    EXPECT_FALSE(rig.enqueue("n"));
    rig.transcriber.release();
    rig.waitDrained();
    EXPECT_TRUE(rig.enqueue("n"));  // the first job completed
    rig.waitDrained();
    EXPECT_TRUE(rig.events.size() > 0);
    EXPECT_FALSE(rig.events.contains(TranscriptionStatus{"x", S::queued, {}, {}}));
}

// There is no init, so this queue has not taken up the leftover job. The refusal can therefore
// come just from the stored row and not from the queue's own list.
TEST(TranscriptionQueue, AStoredUnfinishedJobBlocksAndAFailedOneDoesNot) {
    TranscriptionQueueRig rig;
    TranscriptionJobsCompanion leftover = TranscriptionJobsCompanion::insert("old", "n", rig.audioOf("n"));
    leftover.language = QString();
    leftover.status = QStringLiteral("processing");
    waitForTask(rig.database.createTranscriptionJob(leftover));
    EXPECT_FALSE(rig.enqueue("n"));

    const QString failed = QStringLiteral("failed");
    // Failed counts as finished: the old row stays, but it no longer stands in the way of a new
    // job for the note.
    waitForTask(rig.database.updateTranscriptionJobStatus("old", failed));
    EXPECT_TRUE(rig.enqueue("n"));
    rig.waitDrained();
}

// An idle queue asks the engine while the first job's row is written; two jobs queued at
// the same moment still reach the engine one after the other, in their order.
TEST(TranscriptionQueue, JobsQueuedTogetherOnAnIdleQueueStillRunOneAtATime) {
    TranscriptionQueueRig rig;
    rig.init();
    Options dictation;
    dictation.language = QStringLiteral("en");
    // Both enqueues are started before either is awaited, so the second comes in while the first
    // is still storing its job.
    auto first = rig.queue->enqueue(rig.note("a"), dictation);
    auto second = rig.queue->enqueue(rig.note("b"), dictation);
    EXPECT_TRUE(waitForTask(std::move(first)));
    EXPECT_TRUE(waitForTask(std::move(second)));
    rig.waitDrained();
    EXPECT_EQ(rig.transcriber.maxRunning, 1);
    EXPECT_EQ(rig.transcriber.calls, (QStringList{rig.audioOf("a"), rig.audioOf("b")}));
    EXPECT_EQ(rig.statusesOf("a"), (QList<S>{S::queued, S::processing, S::transcribed, S::completed}));
    EXPECT_EQ(rig.row("b")->status, "completed");
}

// A refused job whose engine had already been asked leaves no trace of the answer, and
// leaves the idle queue as it found it: the next job's engine starts early again.
TEST(TranscriptionQueue, ARefusedJobOfAnIdleQueueWritesAndAnnouncesNothing) {
    TranscriptionQueueRig rig;
    rig.init();
    // Stored after init, so the queue does not run this job itself and merely meets its row when
    // "n" is enqueued.
    TranscriptionJobsCompanion leftover = TranscriptionJobsCompanion::insert("old", "n", rig.audioOf("n"));
    leftover.status = QStringLiteral("queued");
    waitForTask(rig.database.createTranscriptionJob(leftover));
    Options dictation;
    dictation.language = QStringLiteral("en");
    // The engine answers only once the refusal is in, as a real one would.
    rig.transcriber.held.insert(rig.audioOf("n"));
    EXPECT_FALSE(rig.enqueue("n", dictation));
    ASSERT_EQ(rig.transcriber.calls, QStringList{rig.audioOf("n")}) << "the idle queue did not ask the engine early";
    rig.transcriber.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.transcriber.running == 0; }, 5000));
    QTest::qWait(100);  // time for anything the answer would set off
    EXPECT_TRUE(rig.events.isEmpty());
    EXPECT_TRUE(rig.notes.writes.isEmpty());
    EXPECT_TRUE(rig.clipboard.isEmpty());
    // The row is still the leftover one, so the refused job neither replaced nor changed its id.
    EXPECT_EQ(rig.row("n")->id, "old");
    EXPECT_FALSE(rig.queue->isNoteInQueue("n"));

    // The next job's engine is asked while its row still waits behind the held worker.
    {
        DatabaseWorkerHold hold(rig.database);
        auto enqueuing = rig.queue->enqueue(rig.note("m"), dictation);
        // No turn of the event loop lies between the enqueue and this check, so the engine must
        // have been asked in the part of the enqueue that runs at once, before its first wait.
        EXPECT_EQ(rig.transcriber.calls, (QStringList{rig.audioOf("n"), rig.audioOf("m")}))
            << "the refused job's engine still blocks the next early start";
        hold.release();
        EXPECT_TRUE(waitForTask(std::move(enqueuing)));
    }
    rig.waitDrained();
    // "m" is still listed once: after its row was stored, the early call's answer was used and the
    // engine was not asked again.
    EXPECT_EQ(rig.transcriber.calls, (QStringList{rig.audioOf("n"), rig.audioOf("m")}));
    ASSERT_EQ(rig.notes.writes.size(), 1);
    EXPECT_EQ(rig.notes.writes[0].noteId, "m");
    EXPECT_TRUE(rig.statusesOf("n").isEmpty());
}

TEST(TranscriptionQueue, TwoOverlappingEnqueuesOfOneNoteMakeOneJob) {
    TranscriptionQueueRig rig;
    rig.init();
    rig.transcriber.held.insert(rig.audioOf("n"));
    auto first = rig.queue->enqueue(rig.note("n"));
    auto second = rig.queue->enqueue(rig.note("n"));
    const bool a = waitForTask(std::move(first));
    const bool b = waitForTask(std::move(second));
    // Exactly one of the two must win; which one is left open.
    EXPECT_NE(a, b);
    // Counts the rows of the table itself, because the lookup by note id answers with a single job
    // and would hide a second.
    const int rows = waitForTask(rig.database.run([](const SqlConnection& c) {
        return int(c.select(AppDatabase::transcriptionJobs(), "SELECT * FROM transcription_jobs").size());
    }));
    EXPECT_EQ(rows, 1);
    rig.transcriber.release();
    rig.waitDrained();
}

// The limit is in minutes, the length in microseconds, and a note as long as the limit is already
// too long. With limit 15 the bound is 900,000,000 us: 14 min 59.9 s is 899,900,000 and is queued,
// 15 min is refused. Zero or a negative limit means no limit, so even 600 minutes go through.
TEST(TranscriptionQueue, AutomaticTranscriptionRespectsTheLengthLimit) {
    struct Case {
        int limit;
        qint64 durationMicros;
        bool automatic;
        bool queued;
    } cases[] = {
        {15, 14 * 60'000'000LL + 59'900'000, true, true},
        {15, 15 * 60'000'000LL, true, false},
        {15, 90 * 60'000'000LL, false, true},  // only automatic transcription is limited
        {1, 59'999'999, true, true},
        {1, 60'000'000, true, false},
        {0, 600 * 60'000'000LL, true, true},
        {-5, 600 * 60'000'000LL, true, true},
    };
    TranscriptionQueueRig rig;
    rig.init();
    int n = 0;
    for (const Case& c : cases) {
        // Changed on a running queue, so the limit has to be read anew at each enqueue.
        rig.settings.autoTranscribeMaxMinutes = c.limit;
        Options options;
        options.isAutoTranscribe = c.automatic;
        // A fresh id per case keeps a refusal for a note already queued from being mistaken for
        // one over its length.
        const QString id = QStringLiteral("note%1").arg(++n);
        EXPECT_EQ(waitForTask(rig.queue->enqueue(rig.note(id, c.durationMicros), options)), c.queued)
            << c.limit << " min, " << c.durationMicros << " us";
        EXPECT_EQ(rig.row(id).has_value(), c.queued);
    }
    rig.waitDrained();
}

TEST(TranscriptionQueue, NoEngineCompletesWithoutTouchingTheNote) {
    TranscriptionQueueRig rig;
    rig.init();
    rig.transcriber.answerNone.insert(rig.audioOf("n"));
    ASSERT_TRUE(rig.enqueue("n"));
    rig.waitDrained();
    EXPECT_EQ(rig.statusesOf("n"), (QList<S>{S::queued, S::processing, S::transcribed, S::completed}));
    // Index 2 is the transcribed status, which comes even though there is no text. A transcript
    // that is cleaned away to nothing, tested further down, skips that status.
    EXPECT_EQ(rig.events.at(2).provider, "none");
    EXPECT_TRUE(rig.notes.writes.isEmpty());
    EXPECT_TRUE(rig.clipboard.isEmpty());
}

TEST(TranscriptionQueue, AFailedJobStoresItsPayloadAndTheNextJobRuns) {
    TranscriptionQueueRig rig;
    rig.init();
    TranscriptionException::Options unauthorized;
    unauthorized.statusCode = 401;
    // The two failures take different ways to the stored text: a TranscriptionException gives its
    // payload, here the code derived from 401, while another exception gives its plain what()
    // text.
    rig.transcriber.failures.insert(rig.audioOf("bad"),
                                    std::make_exception_ptr(TranscriptionException("OpenAI API chyba 401", unauthorized)));
    rig.transcriber.failures.insert(rig.audioOf("odd"), std::make_exception_ptr(std::runtime_error("disk gone")));
    ASSERT_TRUE(rig.enqueue("bad"));
    ASSERT_TRUE(rig.enqueue("odd"));
    ASSERT_TRUE(rig.enqueue("good"));
    rig.waitDrained();

    EXPECT_EQ(rig.statusesOf("bad"), (QList<S>{S::queued, S::processing, S::failed}));
    EXPECT_EQ(rig.last("bad")->error, "code:invalidApiKey");
    EXPECT_EQ(rig.row("bad")->status, "failed");
    EXPECT_EQ(rig.row("bad")->errorMessage, "code:invalidApiKey");
    EXPECT_EQ(rig.last("odd")->error, "disk gone");
    EXPECT_EQ(rig.last("good")->status, S::completed);
    EXPECT_EQ(rig.transcriber.calls.count(rig.audioOf("bad")), 1);  // never retried
}

// Fails the first language lookups and then answers as usual. With failures at 1, the first call
// compares 1 and throws, the second compares 0 and answers. As this is a coroutine, the exception
// reaches whoever awaits the task.
class UnreadableLanguageSettings : public FakeTranscriptionSettings {
public:
    int failures = 1;
    QCoro::Task<QString> getDefaultLanguage() override {
        if (failures-- > 0) throw std::runtime_error("settings table unreadable");
        co_return copy(defaultLanguage);
    }
};

TEST(TranscriptionQueue, ABookkeepingFailureFailsThatJobAndTheQueueGoesOn) {
    TranscriptionQueueRig rig;
    UnreadableLanguageSettings settings;
    // The rig builds its queue with its own settings, so this test builds one by hand. The signal
    // has to be connected again, because the earlier connection belonged to the replaced queue.
    rig.queue = std::make_unique<TranscriptionQueue>(TranscriptionQueue::Dependencies{
        &rig.database, &settings, [&rig]() -> AudioTranscriber* { return &rig.transcriber; }, [](const QString&) {}});
    QObject::connect(rig.queue.get(), &TranscriptionQueue::statusStream,
                     [&rig](const TranscriptionStatus& s) { rig.events.append(s); });
    rig.init();
    // The enqueue still answers true: the settings are not readable, but that shows up when the
    // job is run, not when it is accepted.
    ASSERT_TRUE(rig.enqueue("first"));
    ASSERT_TRUE(rig.enqueue("second"));
    rig.waitDrained();
    // The language is needed before the engine is asked, so the job goes from queued to failed
    // without being announced as processing.
    EXPECT_EQ(rig.statusesOf("first"), (QList<S>{S::queued, S::failed}));
    EXPECT_EQ(rig.last("first")->error, "settings table unreadable");
    EXPECT_EQ(rig.row("first")->status, "failed");
    EXPECT_EQ(rig.last("second")->status, S::completed);
    EXPECT_FALSE(rig.queue->isBusy());
}

TEST(TranscriptionQueue, TheJobLanguageOrTheSettingsLanguageReachesTheEngine) {
    TranscriptionQueueRig rig;
    rig.init();
    rig.settings.defaultLanguage = "sk";
    // No language in the job, so the settings decide; the second job's "cs" takes precedence over
    // "sk".
    ASSERT_TRUE(rig.enqueue("settings"));
    Options czech;
    czech.language = "cs";
    ASSERT_TRUE(rig.enqueue("given", czech));
    rig.waitDrained();
    EXPECT_EQ(rig.transcriber.languages, (QStringList{"sk", "cs"}));
    EXPECT_EQ(rig.notes.writes.at(0).language, "sk");
    EXPECT_EQ(rig.notes.writes.at(1).provider, "openai");
}

TEST(TranscriptionQueue, TheTranscriptIsCleanedBeforeItIsWritten) {
    const QString receiver = QString::fromUtf8("\xF0\x9F\x93\x9E");
    const QString rule = QString::fromUtf8("\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80");
    // The header ends in a line break. The kept-header row expects one more before the new text,
    // which leaves an empty line between the two.
    const QString header = receiver + " Hovor s Jankom\n" + rule + "\n";
    struct Case {
        const char* name;
        bool filter;
        QString engineText;
        std::optional<QString> previous;
        QString written;
    } cases[] = {
        {"brackets removed", true, "Hello (laughs) [music]  there", std::nullopt, "Hello there"},
        {"filter off", false, "Hello (laughs) there", std::nullopt, "Hello (laughs) there"},
        {"speaker labels keep everything", true, "[Speaker 1]\nHello (laughs)", std::nullopt, "[Speaker 1]\nHello (laughs)"},
        {"call header kept", true, "New text (cough)", header + "old text", header + "\nNew text"},
        {"no rule, no header", true, "New", receiver + " Hovor\nold", "New"},
        {"rule without line end is no header", true, "New", receiver + " Hovor " + rule, "New"},
    };
    for (const Case& c : cases) {
        TranscriptionQueueRig rig;
        rig.init();
        rig.settings.filterBracketedText = c.filter;
        rig.transcriber.texts.insert(rig.audioOf("n"), c.engineText);
        // The order matters: rig.note enters the note without a transcript, so the previous one is
        // set after it. The job is then enqueued directly, because rig.enqueue would enter the
        // note again and wipe that transcript.
        const auto note = rig.note("n");
        rig.notes.notes["n"].transcript = c.previous;
        ASSERT_TRUE(waitForTask(rig.queue->enqueue(note)));
        rig.waitDrained();
        ASSERT_EQ(rig.notes.writes.size(), 1) << c.name;
        EXPECT_EQ(rig.notes.writes.first().text, c.written) << c.name;
        // The clipboard gets the same text as the note, a kept call header included.
        EXPECT_EQ(rig.clipboard, QStringList{c.written}) << c.name;
    }
}

TEST(TranscriptionQueue, ATranscriptThatCleansToNothingLeavesTheNoteAlone) {
    TranscriptionQueueRig rig;
    rig.init();
    // Both parts are bracketed, so nothing is left after filtering. The job completes without
    // being announced as transcribed, and an existing transcript is not overwritten with nothing.
    rig.transcriber.texts.insert(rig.audioOf("n"), "[music] (silence)");
    ASSERT_TRUE(rig.enqueue("n"));
    rig.waitDrained();
    EXPECT_EQ(rig.statusesOf("n"), (QList<S>{S::queued, S::processing, S::completed}));
    EXPECT_TRUE(rig.notes.writes.isEmpty());
    EXPECT_TRUE(rig.clipboard.isEmpty());
}

// A copy is made when the job asks for it, when copying after transcription is on, or when a
// scratchpad note meets the quick-note setting. That last setting has no effect outside the
// scratchpad, as the second to last row shows.
TEST(ClipboardCopyRule, DecisionTable) {
    struct Row {
        bool job, afterTranscription, scratchpad, quickNotes, copies;
    } rows[] = {
        {true, false, false, false, true},   // a dictation is always copied
        {true, true, true, true, true},
        {false, true, false, false, true},   // copying after transcription is on
        {false, true, true, false, true},
        {false, false, true, true, true},    // a quick note with quick-note copying on
        {false, false, true, false, false},
        {false, false, false, true, false},  // another project, copying off
        {false, false, false, false, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ClipboardCopyRule::shouldCopy({r.job, r.afterTranscription, r.scratchpad, r.quickNotes}), r.copies)
            << r.job << r.afterTranscription << r.scratchpad << r.quickNotes;
}

// With both settings off, the dictation is copied because its job asks for it, and the project
// note is not. Switching quick-note copying on then brings in a scratchpad note whose job does not
// ask.
TEST(TranscriptionQueue, ClipboardFollowsTheRuleForRealJobs) {
    TranscriptionQueueRig rig;
    rig.init();
    rig.settings.copyToClipboardAfterTranscription = false;
    Options dictation;
    dictation.copyToClipboard = true;
    dictation.skipAiProcessing = true;
    rig.settings.quickNotesAutoCopy = false;
    ASSERT_TRUE(waitForTask(rig.queue->enqueue(rig.note("dictation", 1, "system-scratchpad-project"), dictation)));
    ASSERT_TRUE(waitForTask(rig.queue->enqueue(rig.note("project", 1, "p1"))));
    rig.waitDrained();
    EXPECT_EQ(rig.clipboard, QStringList{"text of dictation.m4a"});

    rig.settings.quickNotesAutoCopy = true;
    ASSERT_TRUE(waitForTask(rig.queue->enqueue(rig.note("quick", 1, "system-scratchpad-project"))));
    rig.waitDrained();
    EXPECT_EQ(rig.clipboard.last(), "text of quick.m4a");

    // By now the transcription itself has succeeded, so an exception from the clipboard must not
    // turn the job into a failed one.
    rig.clipboardFails = true;
    ASSERT_TRUE(waitForTask(rig.queue->enqueue(rig.note("broken", 1, "system-scratchpad-project"))));
    rig.waitDrained();
    EXPECT_EQ(rig.last("broken")->status, S::completed);
}

TEST(TranscriptionQueue, WithoutNotesSourceNothingIsWrittenOrCopied) {
    TranscriptionQueueRig rig;  // no init
    ASSERT_TRUE(rig.enqueue("n"));
    rig.waitDrained();
    // Without a notes source nothing is written, so the transcribed status is left out, yet the
    // job still ends as completed.
    EXPECT_EQ(rig.statusesOf("n"), (QList<S>{S::queued, S::processing, S::completed}));
    EXPECT_TRUE(rig.clipboard.isEmpty());
}

// Stands in for the AI steps and records what the queue hands over as "note:transcript:language".
// It announces both summary statuses before it can throw, so a failure comes after them and not in
// their place.
class RecordingPostProcessor : public TranscriptionPostProcessor {
public:
    QStringList processed;
    bool fail = false;
    QCoro::Task<void> process(Job job, QString transcript, QString language, Announce announce) override {
        processed.append(job.noteId + ":" + transcript + ":" + language);
        announce(TranscriptionJobStatus::summarizing);
        announce(TranscriptionJobStatus::summarized);
        if (fail) throw std::runtime_error("model store broken");
        co_return;
    }
};

TEST(TranscriptionQueue, AiStepsRunAfterTheTranscriptUnlessTheJobSkipsThem) {
    TranscriptionQueueRig rig;
    RecordingPostProcessor ai;
    rig.queue->setPostProcessor(&ai);
    rig.init();
    rig.settings.defaultLanguage = "de";
    ASSERT_TRUE(rig.enqueue("window"));
    Options skip;
    skip.skipAiProcessing = true;
    ASSERT_TRUE(rig.enqueue("dictation", skip));
    rig.waitDrained();
    // One entry for two jobs: the dictation skipped the AI steps. The language is the one from the
    // settings, as the job named none.
    EXPECT_EQ(ai.processed, QStringList{"window:text of window.m4a:de"});
    EXPECT_EQ(rig.statusesOf("window"), (QList<S>{S::queued, S::processing, S::transcribed, S::summarizing, S::summarized, S::completed}));

    ai.fail = true;
    ASSERT_TRUE(rig.enqueue("broken"));
    rig.waitDrained();
    // An exception from the AI steps fails the whole job, with its text as the error, although the
    // transcription had succeeded.
    EXPECT_EQ(rig.last("broken")->status, S::failed);
    EXPECT_EQ(rig.last("broken")->error, "model store broken");
}

// The engine is asked while the row is being marked in work; when the mark fails the job
// fails as before, and the engine's answer is never written or announced.
TEST(TranscriptionQueue, AJobWhoseRowCannotBeMarkedInWorkFailsWithoutItsTranscript) {
    TranscriptionQueueRig rig;
    rig.init();
    // The trigger fires just for this note and this status, so the later change to failed goes
    // through and the other jobs are not touched.
    waitForTask(rig.database.run([](const SqlConnection& db) {
        db.executeScript(QStringLiteral(
            "CREATE TRIGGER refuse_work BEFORE UPDATE OF status ON transcription_jobs "
            "WHEN NEW.status = 'processing' AND NEW.note_id = 'stuck' BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    }));
    // Both wait behind a held job, so "next" is in the queue when "stuck" fails: enqueued
    // one after the other on an idle queue, the failure of "stuck" could be handled before
    // "next" was stored, and "next" would then run on an empty queue.
    rig.transcriber.held.insert(rig.audioOf("ahead"));
    ASSERT_TRUE(rig.enqueue("ahead"));
    ASSERT_TRUE(rig.enqueue("stuck"));
    ASSERT_TRUE(rig.enqueue("next"));
    rig.transcriber.release();
    rig.waitDrained();

    EXPECT_EQ(rig.row("ahead")->status, "completed");
    EXPECT_TRUE(rig.transcriber.calls.contains(rig.audioOf("stuck"))) << "the engine was not asked while the row was marked";
    // The second queued comes when "ahead" ends. Processing is missing, because it is announced
    // after the row has been marked, and that is what failed.
    EXPECT_EQ(rig.statusesOf("stuck"), (QList<S>{S::queued, S::queued, S::failed}));
    ASSERT_TRUE(rig.last("stuck")->error);
    // Looks for the trigger's text inside the error, so words put around it by the database layer
    // do not matter.
    EXPECT_TRUE(rig.last("stuck")->error->contains(QStringLiteral("disk I/O error"))) << rig.last("stuck")->error->toStdString();
    EXPECT_EQ(rig.row("stuck")->status, "failed");
    for (const auto& write : rig.notes.writes) EXPECT_NE(write.noteId, "stuck");
    // Three times queued: from the enqueue, when "ahead" ends and when "stuck" fails. A failed job
    // moves the line on like a completed one.
    EXPECT_EQ(rig.statusesOf("next"), (QList<S>{S::queued, S::queued, S::queued, S::processing, S::transcribed, S::completed}));
    EXPECT_EQ(rig.row("next")->status, "completed");
}

TEST(TranscriptionQueue, PendingJobsResumeAtTheNextStart) {
    TranscriptionQueueRig first;
    first.transcriber.held.insert(first.audioOf("a"));
    first.init();
    ASSERT_TRUE(first.enqueue("a"));
    ASSERT_TRUE(first.enqueue("b"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.transcriber.running == 1; }, 5000));
    EXPECT_EQ(first.row("a")->status, "processing");
    first.queue.reset();  // the process ends with "a" in work and "b" waiting

    // Opens the file in the first rig's temporary folder, so the first rig must outlive this one;
    // being declared earlier, it is destroyed later.
    TranscriptionQueueRig second(first.path);
    // The fake note store is in memory, so its notes are carried over by hand; the jobs come from
    // the file.
    second.notes.notes = first.notes.notes;
    second.init();
    second.waitDrained();
    // The interrupted job keeps its place ahead of the waiting one and is transcribed from the
    // start.
    EXPECT_EQ(second.transcriber.calls, (QStringList{second.audioOf("a"), second.audioOf("b")}));
    EXPECT_EQ(second.statusesOf("a").first(), S::queued);
    EXPECT_EQ(second.row("a")->status, "completed");
    EXPECT_EQ(second.row("b")->status, "completed");
    // The held call goes on only in a turn of the event loop: until it has ended, the
    // first queue's job is still suspended on it.
    first.transcriber.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.transcriber.running == 0; }, 5000));
}

// Runs `task` without waiting for it; `done` turns true when it has ended.
QCoro::Task<void> flagWhenDone(QCoro::Task<void> task, bool& done) {
    // done is a reference held across the wait, so the flag must live until the task has ended.
    co_await std::move(task);
    done = true;
}

TEST(TranscriptionQueue, StopAwaitsTheRunningJobThenStartsAndTakesNoOther) {
    TranscriptionQueueRig rig;
    rig.init();
    rig.transcriber.held.insert(rig.audioOf("a"));
    ASSERT_TRUE(rig.enqueue("a"));
    ASSERT_TRUE(rig.enqueue("b"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.transcriber.running == 1; }, 5000));

    bool stopped = false;
    // stop runs up to its first wait right here, so from this line on the queue refuses new jobs
    // while "a" is still in work.
    auto stopping = flagWhenDone(rig.queue->stop(), stopped);
    // Lets the event loop turn, so that a stop which does not wait for the job would have time to
    // set the flag.
    QTest::qWait(50);
    EXPECT_FALSE(stopped) << "stop returned while a job was still being transcribed";
    EXPECT_FALSE(rig.queue->isIdle());
    // Refused without touching the store: nothing is stored for it.
    EXPECT_FALSE(rig.enqueue("c"));
    EXPECT_FALSE(rig.row("c"));

    rig.transcriber.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped; }, 5000));
    EXPECT_TRUE(rig.queue->isIdle());
    EXPECT_EQ(rig.row("a")->status, "completed");
    // "b" was waiting when the stop came and must not be started by the end of "a"; the same check
    // after a pause catches a late start.
    EXPECT_EQ(rig.transcriber.calls, QStringList{rig.audioOf("a")});
    QTest::qWait(50);
    EXPECT_EQ(rig.transcriber.calls, QStringList{rig.audioOf("a")}) << "a job started after the stop";
    // The waiting job keeps its row and runs at the next start.
    EXPECT_EQ(rig.row("b")->status, "queued");
    // The stopped queue is removed first, so a single queue works on the file when the next one
    // starts.
    rig.queue.reset();
    TranscriptionQueueRig next(rig.path);
    next.notes.notes = rig.notes.notes;
    next.init();
    next.waitDrained();
    // "a" is stored as completed and is not taken up again; just the job left waiting runs.
    EXPECT_EQ(next.transcriber.calls, QStringList{next.audioOf("b")});
    EXPECT_EQ(next.row("b")->status, "completed");
}

TEST(TranscriptionQueue, StopAwaitsAnEnqueueStillStoringItsJobAndLeavesItForTheNextStart) {
    TranscriptionQueueRig rig;
    rig.init();
    // The enqueue runs up to its insert, which waits behind the held worker.
    DatabaseWorkerHold hold(rig.database);
    auto enqueuing = rig.queue->enqueue(rig.note("n"));
    // The job is not in the queue's list yet, so idleness has to take account of enqueues that are
    // still under way.
    EXPECT_FALSE(rig.queue->isIdle()) << "an enqueue storing its job counts as work in flight";
    bool stopped = false;
    auto stopping = flagWhenDone(rig.queue->stop(), stopped);
    QTest::qWait(20);
    EXPECT_FALSE(stopped);
    hold.release();
    // The enqueue began before the stop, so it is carried through and answers true, though its job
    // will not run in this queue.
    EXPECT_TRUE(waitForTask(std::move(enqueuing)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped; }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(rig.transcriber.calls.isEmpty()) << "a job started after the stop";
    // Gone from memory but kept in the database: the row stays queued, which is what the next
    // start looks for.
    EXPECT_TRUE(rig.queue->getQueuedNoteIds().isEmpty());
    EXPECT_EQ(rig.row("n")->status, "queued");
}

TEST(TranscriptionQueue, DrainedWaitingCoversAnEnqueueStillStoringItsJob) {
    TranscriptionQueueRig rig;
    rig.init();
    DatabaseWorkerHold hold(rig.database);
    auto enqueuing = rig.queue->enqueue(rig.note("n"));
    // Neither busy nor listing the job yet, but not drained: the job is on its way.
    EXPECT_FALSE(rig.queue->isBusy());
    EXPECT_TRUE(rig.queue->getQueuedNoteIds().isEmpty());
    // waitDrained does not return before the job is done, so the hold has to be released by a
    // timer that fires while it is waiting.
    QTimer::singleShot(20, [&hold] { hold.release(); });
    rig.waitDrained();
    EXPECT_EQ(rig.transcriber.calls, QStringList{rig.audioOf("n")});
    EXPECT_EQ(rig.row("n")->status, "completed");
    // The job has already completed by now; this collects the answer of the enqueue, which must
    // still be true.
    EXPECT_TRUE(waitForTask(std::move(enqueuing)));
}

}  // namespace
}  // namespace quillora::test
