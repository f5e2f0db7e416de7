// The summary catch-up on resume, with a fixed clock: which notes are picked, the
// statuses written, the cool-down, encrypted transcripts and overlapping runs.
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "app/summary_catch_up.h"
#include "app/summary_client.h"
#include "core/utils/logger.h"
#include "fakes/fake_vault_service.h"
#include "core/services/notes/notes_repository.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// The script lives in the fixture and clients only refer to it, because the catch-up gets its
// client from a factory. What was asked, and the position in answers, thus carry on from one
// client to the next.
struct ScriptedSummaries {
    bool hasKey = true;
    QStringList asked;  // "transcript|language"
    // Answers in order; the last one repeats.
    QList<LLMResponse> answers{LLMResponse::ok(QStringLiteral("A short summary"))};
    bool hold = false;  // the first call waits until released
    // Empty until the first held call has arrived, so a test can also use it to tell that the run
    // is now inside summarize().
    std::function<void()> release;
};

class FakeSummaryClient : public SummaryClient {
public:
    explicit FakeSummaryClient(ScriptedSummaries& script) : script_(script) {}
    QCoro::Task<bool> hasAnyApiKey() override { co_return script_.hasKey; }
    QCoro::Task<LLMResponse> summarize(QString transcript, QString language) override {
        // Taken before the request is appended, so the first call has index 0.
        const int index = script_.asked.size();
        script_.asked << transcript + QLatin1Char('|') + language;
        if (script_.hold && index == 0) {
            bool released = false;
            // The closure points at a local of this suspended coroutine. It may be called only
            // while the call is still held, since afterwards released no longer exists.
            script_.release = [&released] { released = true; };
            while (!released) {
                QTimer tick;
                tick.setSingleShot(true);
                tick.start(5);
                // Awaiting the timer hands control back to the event loop. A plain loop would
                // block the very test that has to call release().
                co_await tick;
            }
        }
        // The index is capped at the last answer: with one answer, the third call asks for min(2,
        // 0) = 0 and gets it again. An empty list gives -1, for which value() returns a default
        // response.
        co_return script_.answers.value(std::min<int>(index, script_.answers.size() - 1));
    }

private:
    ScriptedSummaries& script_;
};

class SummaryCatchUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([this](const QString& line) { printed << line; });
    }
    void TearDown() override { Logger::resetPrinter(); }

    // A transcribed active note recorded `ageSeconds` before now.
    VoiceNote note(const QString& id, qint64 ageSeconds, const QString& transcript = QStringLiteral("words")) {
        VoiceNote n;
        n.id = id;
        n.transcript = transcript;
        n.isTranscribed = true;
        n.audioPath = QStringLiteral("/tmp/") + id + QStringLiteral(".m4a");
        n.createdAt = database.now().addSecs(-ageSeconds);
        TaskWaiter::wait(notes.saveNote(n));
        return n;
    }
    void run() { TaskWaiter::wait(catchUp.checkPendingSummarizations()); }
    std::optional<VoiceNote> stored(const QString& id) { return TaskWaiter::wait(notes.getNoteById(id)); }

    TestDatabase database;
    FakeVaultService vault;
    NotesRepository notes{database.db(), vault};
    ScriptedSummaries script;
    bool autoSummarize = true;
    int clientsMade = 0;
    // The switch and the clock are callbacks that read the fixture when called, so a test can flip
    // autoSummarize between two runs. clientsMade tells how far a run got, since a client is made
    // only after the switch has been checked.
    SummaryCatchUp catchUp{notes, [this]() -> QCoro::Task<bool> { co_return autoSummarize; },
                           [this] {
                               ++clientsMade;
                               return std::make_unique<FakeSummaryClient>(script);
                           },
                           [this] { return database.now(); }};
    QStringList printed;
};

TEST_F(SummaryCatchUpTest, ANoteRecordedExactlyADayAgoIsSkippedAndOneASecondYoungerIsSummarised) {
    // 86'400 seconds are 24 hours, and a note of exactly that age is already too old; at 86'399 it
    // still counts. Neither note has a language of its own, so the request goes out with sk.
    note(QStringLiteral("old"), 86'400);
    note(QStringLiteral("young"), 86'399, QStringLiteral("fresh words"));
    run();
    EXPECT_EQ(script.asked, QStringList{"fresh words|sk"});
    const auto young = stored(QStringLiteral("young"));
    EXPECT_EQ(young->summary, std::optional<QString>("A short summary"));
    EXPECT_EQ(young->summaryStatus, std::optional<QString>("success"));
    // The hash of the transcript is stored with the summary, so that a later run can tell whether
    // the text has changed since.
    EXPECT_EQ(young->transcriptHash, std::optional<QString>(SummaryCatchUp::transcriptHash("fresh words")));
    EXPECT_EQ(young->lastSummaryAttemptAt, std::optional<QDateTime>(database.now()));
    EXPECT_FALSE(stored(QStringLiteral("old"))->summaryStatus.has_value());
    EXPECT_TRUE(printed.contains(QStringLiteral("[APP] Nájdených 1 poznámok čakajúcich na sumarizáciu (max 3)")));
}

TEST_F(SummaryCatchUpTest, AtMostThreeNotesInTheActiveListsOrder) {
    // The notes are 100 to 500 seconds old, so n1 is the newest. n4 and n5 fall beyond the limit
    // of three, and n4 is checked to have no status written for it.
    for (int i = 1; i <= 5; ++i) note(QStringLiteral("n%1").arg(i), 100 * i, QStringLiteral("t%1").arg(i));
    run();
    // Newest first, as the active list orders them.
    EXPECT_EQ(script.asked, (QStringList{"t1|sk", "t2|sk", "t3|sk"}));
    EXPECT_FALSE(stored(QStringLiteral("n4"))->summaryStatus.has_value());
}

TEST_F(SummaryCatchUpTest, TheCoolDownEndsExactlySixHoursAfterTheLastAttempt) {
    const QDateTime now = database.now();
    struct Case {
        const char* id;
        qint64 attemptAgo;
        bool summarised;
    };
    // Six hours are 21'600 seconds. An attempt 21'599 seconds ago still blocks the note, and one
    // exactly 21'600 seconds ago no longer does.
    const QList<Case> cases{{"cooling", 21'599, false}, {"cooled", 21'600, true}};
    for (const Case& c : cases) {
        note(QString::fromLatin1(c.id), 60, QString::fromLatin1(c.id));
        TaskWaiter::wait(notes.updateSummaryStatus(QString::fromLatin1(c.id), QStringLiteral("failed"),
                                                   now.addSecs(-c.attemptAgo), QStringLiteral("stale")));
    }
    run();
    for (const Case& c : cases)
        EXPECT_EQ(script.asked.contains(QString::fromLatin1(c.id) + QStringLiteral("|sk")), c.summarised) << c.id;
    // Only the start of the line is compared, because the time at which the cool-down ends follows
    // it.
    EXPECT_TRUE(printed.filter(QStringLiteral("[APP] Poznámka cooling je v cooldowne do ")).size() == 1);
}

TEST_F(SummaryCatchUpTest, ASummaryIsRedoneOnlyWhenItsHashDoesNotMatch) {
    note(QStringLiteral("matching"), 60, QStringLiteral("same"));
    TaskWaiter::wait(notes.updateSummary(QStringLiteral("matching"), QStringLiteral("old summary")));
    // This note has a summary and the hash of its present transcript, so there is nothing to redo.
    // The nohash note has a summary too but no hash, and a missing hash counts as one that does
    // not match.
    TaskWaiter::wait(notes.updateSummaryStatus(QStringLiteral("matching"), QStringLiteral("success"), std::nullopt,
                                               SummaryCatchUp::transcriptHash("same")));
    note(QStringLiteral("nohash"), 60, QStringLiteral("other"));
    TaskWaiter::wait(notes.updateSummary(QStringLiteral("nohash"), QStringLiteral("old summary")));
    run();
    EXPECT_EQ(script.asked, QStringList{"other|sk"});
}

TEST_F(SummaryCatchUpTest, TheNotesLanguageIsUsedAndAFailureIsMarked) {
    VoiceNote n = note(QStringLiteral("de"), 60, QStringLiteral("Hallo"));
    // The language is stored along with the transcript, and the request must carry de instead of
    // the sk used for notes without one.
    TaskWaiter::wait(notes.updateTranscript(n.id, QStringLiteral("Hallo"), QStringLiteral("openai"), QStringLiteral("de")));
    script.answers = {LLMResponse::failure(QStringLiteral("Rate limited"))};
    run();
    EXPECT_EQ(script.asked, QStringList{"Hallo|de"});
    EXPECT_EQ(stored(n.id)->summaryStatus, std::optional<QString>("failed"));
    // A failed answer changes the status only; its error text must not be stored as a summary.
    EXPECT_FALSE(stored(n.id)->hasSummary());
    EXPECT_TRUE(printed.contains(QStringLiteral("[APP] Sumarizácia zlyhala pre de: Rate limited")));
}

TEST_F(SummaryCatchUpTest, NothingIsReadOrWrittenWhenSwitchedOffOrWithoutAKey) {
    note(QStringLiteral("n"), 60);
    autoSummarize = false;
    run();
    // With the switch off the run ends before it asks for a client. Without a key it does make
    // one, since the client is what knows about keys, and stops before anything is sent.
    EXPECT_EQ(clientsMade, 0);
    autoSummarize = true;
    script.hasKey = false;
    run();
    EXPECT_EQ(clientsMade, 1);
    EXPECT_TRUE(script.asked.isEmpty());
    EXPECT_FALSE(stored(QStringLiteral("n"))->summaryStatus.has_value());
    EXPECT_TRUE(printed.contains(QStringLiteral("[APP] Nájdených 1 poznámok čakajúcich na sumarizáciu (max 3)")));
}

TEST_F(SummaryCatchUpTest, AnEncryptedTranscriptIsNeverSent) {
    note(QStringLiteral("locked"), 60, QStringLiteral("QU_ENC:bm9uY2U=:c2VjcmV0"));
    note(QStringLiteral("open"), 60, QStringLiteral("plain"));
    run();
    // The encrypted note is passed over without a status and does not end the run: the plain one
    // is still summarised.
    EXPECT_EQ(script.asked, QStringList{"plain|sk"});
    EXPECT_FALSE(stored(QStringLiteral("locked"))->summaryStatus.has_value());
}

TEST_F(SummaryCatchUpTest, ARunAskedForWhileOneWorksDoesNothing) {
    note(QStringLiteral("n"), 60, QStringLiteral("slow"));
    script.hold = true;
    // The task is started but not awaited, and kept in first so that it can be finished below. The
    // loop then turns the event loop until the client is being held.
    auto first = catchUp.checkPendingSummarizations();
    while (!script.release) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(catchUp.isRunning());
    // This call has to return while the first is still held. If it waited for the first run, the
    // test would hang here, because release() comes only afterwards.
    run();  // the second resume
    EXPECT_EQ(clientsMade, 1);
    script.release();
    TaskWaiter::wait(std::move(first));
    EXPECT_EQ(script.asked, QStringList{"slow|sk"});
    EXPECT_FALSE(catchUp.isRunning());
}

}  // namespace
