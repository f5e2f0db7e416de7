/*
 * Sends transcription jobs through the queue and checks what the AI steps that follow ask the
 * model, store and announce. A test sets switches and canned replies, addNote prepares the stored
 * row and its transcript, and transcribe enqueues the job and waits for the queue to drain.
 * Meanwhile the server's handler sorts each prompt with operationOf, logs it in calls and prompts,
 * and answers from replies. The assertions then compare that log, the statuses the rig recorded
 * and the rows in the database.
 */
#include "core/database/daos/system_seed_dao.h"
#include "core/services/llm/fake_llm_settings.h"
#include "core/services/llm/llm_model_list_cache.h"
#include "core/services/llm_service.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/ai_post_processor.h"
#include "fakes/fake_task_reminder_scheduler.h"
#include "fakes/fake_vault_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "servers/llm_provider_replies.h"
#include "servers/loopback_http_server.h"
#include "transcription_queue_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillora::test {
namespace {

using S = TranscriptionJobStatus;
using Response = LoopbackHttpServer::Response;

// The model operation a prompt belongs to, by its opening words.
QString operationOf(const QString& prompt) {
    // Matching is by prefix, and two openings share "Analyze this voice note transcript and", so
    // each must run on to the words that differ ("suggest" or "determine which project"). If a
    // prompt's opening is reworded, its entry here has to follow, or the call is logged as
    // "other".
    const QList<std::pair<const char*, const char*>> openings{
        {"Generate a short, descriptive title", "title"},
        {"Summarize the following", "summary"},
        {"The following are partial summaries", "summary-combine"},
        {"Analyze this voice note transcript and suggest", "tags"},
        {"Analyze this voice note transcript and determine which project", "project"},
        {"You are helping to convert a single voice note", "task"},
    };
    for (const auto& [opening, name] : openings)
        if (prompt.startsWith(QLatin1String(opening))) return QLatin1String(name);
    return QStringLiteral("other");
}

// The real queue over a database file, its AI steps wired to real repositories on the same
// database and to a language-model client whose every provider is one loopback server.
class AiPostProcessorTest : public ::testing::Test {
protected:
    AiPostProcessorTest() {
        // options() reads the server's address further down, so the server has to be listening
        // first.
        EXPECT_TRUE(server.listen());
        // The cache is reached through a static call and outlives a single fixture, so it is
        // emptied to keep one test's model lists out of the next.
        LLMModelListCache::clear();
        llmSettings->anthropicKey = QStringLiteral("test-key");
        waitForTask(rig.database.initSystemProjects());
        waitForTask(settings.initWithDatabase(rig.database));
        llm = std::make_unique<LLMService>(llmSettings, options());
        // The repository owns a second LLMService, but with the same settings and options, so its
        // requests reach the same server and the same log.
        tasks = std::make_unique<TasksRepository>(rig.database, reminders,
                                                  std::make_unique<LLMService>(llmSettings, options()),
                                                  [this]() -> SettingsService& { return settings; });
        // The processor is handed plain pointers. The members behind them are declared before it
        // and are therefore destroyed after it.
        processor = std::make_unique<AiPostProcessor>(AiPostProcessor::Dependencies{
            &rig.database, &settings, llm.get(), &notes, &tags, &projects, tasks.get()});
        rig.queue->setPostProcessor(processor.get());
        rig.init();

        // There is no default for "project": a test that offers projects sets its own reply, since
        // the id in it depends on the project created.
        replies["title"] = chat("Bank call");
        replies["summary"] = chat("Call the bank about the fees.");
        replies["tags"] = chat(R"({"tags": ["finance", "calls"]})");
        replies["task"] = chat(R"({"hasTask": true, "task": "Call the bank", "dueDate": "2026-03-12", "notes": null})");
        // The prompt is the content of the first message in the request body. The call is logged
        // before the reply is chosen, so requests that are answered with an error count too. While
        // calls keeps repeats, prompts holds just the latest prompt of an operation. An operation
        // without a canned reply is answered with "?".
        server.setHandler([this](const LoopbackHttpServer::Request& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QString prompt = body["messages"].toArray().first().toObject()["content"].toString();
            const QString operation = operationOf(prompt);
            calls << operation;
            prompts[operation] = prompt;
            return replies.value(operation, chat("?"));
        });
    }

    LLMServiceOptions options() const {
        LLMServiceOptions o;
        o.endpoints = LLMEndpoints::allAt(server.baseUrl());
        o.defaultTimeout = std::chrono::seconds(5);
        // Finishes at once, so a retried request costs the test no waiting time.
        o.retryWaiter = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        return o;
    }

    static Response chat(const QString& text) { return LlmProviderReplies::chat(LLMProvider::anthropic, text); }

    // A note in the store and in the queue's view of it, transcribed as `transcript`.
    void addNote(const QString& id, std::optional<QString> projectId = std::nullopt,
                 const QString& transcript = QStringLiteral("Tomorrow I must call the bank about the fees.")) {
        // The stored row and the fake transcriber's table are tied together by audioOf(id), so the
        // transcript is found by the note's audio path. Call this before transcribe.
        NotesCompanion row = NotesCompanion::insert(id);
        row.projectId = projectId;
        row.audioPath = TranscriptionQueueRig::audioOf(id);
        waitForTask(rig.database.insertNote(row));
        rig.transcriber.texts.insert(TranscriptionQueueRig::audioOf(id), transcript);
    }

    void transcribe(const QString& id, std::optional<QString> projectId = std::nullopt,
                    TranscriptionQueue::EnqueueOptions enqueueOptions = {}) {
        // The project given here goes into the queued job, while addNote's goes into the stored
        // row, so a test that places a note in a project passes it to both. A failed ASSERT_TRUE
        // leaves this helper but not the calling test.
        ASSERT_TRUE(waitForTask(rig.queue->enqueue(rig.note(id, 5'000'000, projectId), enqueueOptions)));
        rig.waitDrained();
    }

    ProjectModel addProject(const QString& name, std::optional<QString> description = std::nullopt) {
        return waitForTask(projects.createProject(name, "#10B981", "x", description));
    }

    void execute(const QString& sql, const QList<SqlValue>& args = {}) {
        // The statement and its arguments are copied into the lambda, so the task does not depend
        // on the caller's references.
        waitForTask(rig.database.run([sql, args](const SqlConnection& c) { return c.execute(sql, args); }));
    }
    void archive(const QString& projectId) { execute("UPDATE projects SET is_archived = 1 WHERE id = ?", {projectId}); }

    // The note must exist in the store, because the result is dereferenced directly.
    VoiceNote note(const QString& id) { return *waitForTask(notes.getNoteById(id)); }
    QStringList tagNames(const QString& id) {
        QStringList names;
        for (const Tag& tag : waitForTask(rig.database.getTagsForNote(id))) names << tag.name;
        // Sorted so that the order in which tags were stored or returned does not matter: a reply
        // of "finance", "calls" is compared as "calls", "finance".
        names.sort();
        return names;
    }

    // Stays first: the repositories below bind to rig.database in their initializers, and members
    // are constructed in declaration order.
    TranscriptionQueueRig rig;
    SettingsService settings;
    FakeVaultService vault;
    NotesRepository notes{rig.database, vault};
    TagsRepository tags{rig.database};
    ProjectsRepository projects{rig.database};
    FakeTaskReminderScheduler reminders{[] { return QDateTime::currentDateTime(); }};
    std::unique_ptr<TasksRepository> tasks;
    LoopbackHttpServer server;
    std::shared_ptr<FakeLlmSettings> llmSettings = std::make_shared<FakeLlmSettings>();
    std::unique_ptr<LLMService> llm;
    std::unique_ptr<AiPostProcessor> processor;

    // Keyed by the names operationOf returns. Tests overwrite entries before calling transcribe.
    QHash<QString, Response> replies;
    QStringList calls;
    QHash<QString, QString> prompts;
};

TEST_F(AiPostProcessorTest, DefaultSwitchesGiveTitleProjectAndTask) {
    const ProjectModel garden = addProject("Garden");
    replies["project"] = chat(QStringLiteral(R"({"projectId": "%1", "confidence": 0.9, "reason": "plants"})").arg(garden.id));
    addNote("n1");
    transcribe("n1");

    // Summary and tags are absent because their switches are off by default. Of the three steps
    // that ran, only project assignment has a status of its own in the list below.
    EXPECT_EQ(calls, (QStringList{"title", "project", "task"}));
    EXPECT_EQ(rig.statusesOf("n1"), (QList<S>{S::queued, S::processing, S::transcribed, S::assigning, S::completed}));
    const VoiceNote stored = note("n1");
    EXPECT_EQ(stored.title, QString("Bank call"));
    EXPECT_EQ(stored.summary, std::nullopt);
    EXPECT_EQ(stored.projectId, garden.id);
    const std::optional<Task> task = waitForTask(tasks->getTaskForNote("n1"));
    ASSERT_TRUE(task.has_value());
    EXPECT_EQ(task->title, "Call the bank");
    // The reply carries a date without a time, "2026-03-12", which is stored as midnight local
    // time on that day.
    EXPECT_EQ(task->dueDate, QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
    EXPECT_EQ(rig.row("n1")->status, "completed");
}

TEST_F(AiPostProcessorTest, EveryStepInItsOrderWithItsAnnouncements) {
    waitForTask(settings.setAutoSummarize(true));
    waitForTask(settings.setAutoTagging(true));
    addProject("Garden");
    // A well-formed answer that names no project: the step runs and announces itself, but the note
    // stays unassigned.
    replies["project"] = chat(R"({"projectId": null, "confidence": 0.0, "reason": "No clear match found"})");
    addNote("n1");
    transcribe("n1");

    EXPECT_EQ(calls, (QStringList{"title", "summary", "tags", "project", "task"}));
    // Summarizing is announced at its start and again on success, whereas tagging and assigning
    // have one status each.
    EXPECT_EQ(rig.statusesOf("n1"), (QList<S>{S::queued, S::processing, S::transcribed, S::summarizing, S::summarized,
                                              S::tagging, S::assigning, S::completed}));
    EXPECT_EQ(note("n1").summary, QString("Call the bank about the fees."));
    EXPECT_EQ(tagNames("n1"), (QStringList{"calls", "finance"}));
    EXPECT_EQ(note("n1").projectId, std::nullopt);
}

TEST_F(AiPostProcessorTest, QuickNotesRunNothingUnlessAllowed) {
    waitForTask(settings.setAutoSummarize(true));
    const QString scratchpad = SystemProjectIds::scratchpad;
    addNote("quick", scratchpad);
    transcribe("quick", scratchpad);
    // Auto-summarize is on, so an empty log shows that the quick-notes setting overrides the
    // switches of the single steps.
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    EXPECT_EQ(rig.statusesOf("quick"), (QList<S>{S::queued, S::processing, S::transcribed, S::completed}));
    EXPECT_EQ(note("quick").title, std::nullopt);
    EXPECT_FALSE(waitForTask(tasks->getTaskForNote("quick")));

    // The log was empty up to here and is not cleared, so the list checked below belongs to the
    // second note alone.
    waitForTask(settings.setQuickNotesAiProcessing(true));
    addNote("allowed", scratchpad);
    transcribe("allowed", scratchpad);
    // The note already lies in a project (the Scratchpad), so no assignment is tried.
    EXPECT_EQ(calls, (QStringList{"title", "summary", "task"}));
    EXPECT_EQ(rig.statusesOf("allowed"),
              (QList<S>{S::queued, S::processing, S::transcribed, S::summarizing, S::summarized, S::completed}));
    EXPECT_EQ(note("allowed").title, QString("Bank call"));
}

TEST_F(AiPostProcessorTest, NothingRunsWithoutAKeyOrASwitchOrForASkippedJob) {
    addNote("skipped");
    // Three notes, each held back by a different cause: the job's own option, the switches, and
    // the missing key.
    TranscriptionQueue::EnqueueOptions skip;
    skip.skipAiProcessing = true;
    transcribe("skipped", std::nullopt, skip);

    waitForTask(settings.setAutoGenerateTitle(false));
    waitForTask(settings.setAutoAssignProject(false));
    waitForTask(settings.setAutoExtractTasks(false));
    addNote("switchedOff");
    transcribe("switchedOff");

    // The title switch goes back on so that the missing key is the one thing left to stop a
    // request for the last note.
    waitForTask(settings.setAutoGenerateTitle(true));
    llmSettings->anthropicKey.reset();
    addNote("noKey");
    transcribe("noKey");

    // Checks the server's own record rather than calls, so a request that carries no prompt would
    // show up as well.
    EXPECT_TRUE(server.requests().isEmpty());
    for (const QString& id : QStringList{"skipped", "switchedOff", "noKey"}) {
        EXPECT_EQ(rig.row(id)->status, "completed") << id.toStdString();
        EXPECT_EQ(note(id).title, std::nullopt) << id.toStdString();
    }
}

// One row of the table: what the model answers, and whether the note should land in the offered
// project.
struct ProjectCase {
    const char* name;
    double confidence;
    bool offeredId;  // the reply names the offered project, else an id that was not offered
    bool moved;
};

TEST_F(AiPostProcessorTest, AProjectIsAppliedOnlyWhenOfferedAndConfident) {
    const ProjectModel garden = addProject("Garden");
    const ProjectModel hidden = addProject("Hidden archive");
    // The archived project still exists in the table but is not offered, so the last case fails on
    // the offer and not on an unknown id.
    archive(hidden.id);
    // The limit is inclusive: 0.7 moves the note and 0.69 does not. At 0.95 confidence is no
    // obstacle, so only the id that was not offered can hold the note back.
    const QList<ProjectCase> cases{
        {"exactly 0.7", 0.7, true, true},
        {"just below", 0.69, true, false},
        {"confident but not offered", 0.95, false, false},
    };
    int n = 0;
    for (const ProjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("note%1").arg(++n);
        const QString suggested = c.offeredId ? garden.id : hidden.id;
        replies["project"] = chat(QStringLiteral(R"({"projectId": "%1", "confidence": %2})").arg(suggested).arg(c.confidence));
        addNote(id);
        transcribe(id);
        EXPECT_EQ(note(id).projectId, c.moved ? std::optional<QString>(garden.id) : std::nullopt);
    }
}

TEST_F(AiPostProcessorTest, OnlyDescribedProjectsOfTheUserAreOffered) {
    // A project without a description needs a name longer than three characters: "abc" is left out
    // and "abcd" is offered. "xy" is shorter still but gets in through its description.
    addProject("abc");
    addProject("abcd");
    addProject("xy", QString("Weekly shopping"));
    const ProjectModel archived = addProject("Archived garden");
    archive(archived.id);
    replies["project"] = chat(R"({"projectId": null, "confidence": 0})");
    addNote("n1");
    transcribe("n1");
    const QString prompt = prompts.value("project");
    // The line break matters, because a bare "abc" would also be found inside "abcd".
    EXPECT_FALSE(prompt.contains("abc\n")) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains("abcd"));
    EXPECT_TRUE(prompt.contains("Weekly shopping"));
    EXPECT_FALSE(prompt.contains("Archived garden"));
    EXPECT_FALSE(prompt.contains("Scratchpad"));

    // With nothing to offer, the model is not asked.
    calls.clear();
    // Removes the archived project along with the others, leaving just the system ones, which are
    // not offered.
    execute("DELETE FROM projects WHERE is_system = 0");
    addNote("n2");
    transcribe("n2");
    EXPECT_EQ(calls, (QStringList{"title", "task"}));
    // The status is announced even though no project prompt is sent.
    EXPECT_TRUE(rig.statusesOf("n2").contains(S::assigning));
}

TEST_F(AiPostProcessorTest, AFailingStepLeavesTheOthersAndTheJob) {
    waitForTask(settings.setAutoSummarize(true));
    waitForTask(settings.setAutoTagging(true));
    addProject("Garden");
    // Each step fails in its own way: an HTTP error, valid JSON of the wrong shape, a dropped
    // connection, prose where JSON is expected, and a task that is a number instead of text.
    replies["title"] = LlmProviderReplies::error(500, "overloaded");
    replies["summary"] = Response::json(200, "{\"not\": \"a chat reply\"}");
    replies["tags"] = Response::dropped();
    replies["project"] = chat("I think it is the garden one");
    replies["task"] = chat(R"({"hasTask": true, "task": 7})");
    addNote("n1");
    transcribe("n1");

    // Compared as sets because a failed request may be retried and then appears in the log more
    // than once.
    EXPECT_EQ(QSet<QString>(calls.begin(), calls.end()), (QSet<QString>{"title", "summary", "tags", "project", "task"}));
    // Summarized is missing, since that status follows only a summary that succeeded. The later
    // steps still announce themselves and the job still completes.
    EXPECT_EQ(rig.statusesOf("n1"),
              (QList<S>{S::queued, S::processing, S::transcribed, S::summarizing, S::tagging, S::assigning, S::completed}));
    EXPECT_EQ(rig.row("n1")->status, "completed");
    const VoiceNote stored = note("n1");
    EXPECT_EQ(stored.title, std::nullopt);
    EXPECT_EQ(stored.summary, std::nullopt);
    EXPECT_EQ(stored.projectId, std::nullopt);
    EXPECT_TRUE(tagNames("n1").isEmpty());
    EXPECT_FALSE(waitForTask(tasks->getTaskForNote("n1")));
}

TEST_F(AiPostProcessorTest, ASummaryWithAFailedChunkIsNotStored) {
    // With the other steps off, each request the server sees belongs to the summary, so the
    // counter below counts nothing else.
    waitForTask(settings.setAutoGenerateTitle(false));
    waitForTask(settings.setAutoAssignProject(false));
    waitForTask(settings.setAutoExtractTasks(false));
    waitForTask(settings.setAutoSummarize(true));
    int chunk = 0;
    // Replaces the fixture's handler, so calls and prompts stay empty in this test. The second
    // request fails and the others get a usable part.
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        return ++chunk == 2 ? LlmProviderReplies::error(400, "bad chunk") : chat("part");
    });
    // 7990 + 2 + 7990 + 2 + 1000 gives 16984 characters, with a sentence end after each long run
    // where the text can be split. The test expects three chunks from it.
    const QString longText = QString(7990, 'a') + ". " + QString(7990, 'b') + ". " + QString(1000, 'c');
    addNote("long", std::nullopt, longText);
    transcribe("long");
    // Three requests for three chunks leave none for combining the partial summaries.
    EXPECT_EQ(chunk, 3);
    // The parts that did succeed are dropped as well, so a note never shows a summary with a gap
    // in it.
    EXPECT_EQ(note("long").summary, std::nullopt);
    EXPECT_EQ(rig.statusesOf("long"), (QList<S>{S::queued, S::processing, S::transcribed, S::summarizing, S::completed}));
}

TEST_F(AiPostProcessorTest, ANoteWithATaskGetsNoSecondOneAndAGoneNoteNothing) {
    // The task is there before the job runs, so the step finds it and the model is not asked for
    // another.
    waitForTask(tasks->createTask("n1", "Existing"));
    addNote("n1");
    transcribe("n1");
    EXPECT_FALSE(calls.contains("task"));
    EXPECT_EQ(waitForTask(tasks->getAllTasks()).size(), 1);

    // The first note left its title call in the log, which would spoil the check for an empty one.
    calls.clear();
    // Registers the transcript without addNote, so transcription succeeds while the store has no
    // row for the note.
    rig.transcriber.texts.insert(TranscriptionQueueRig::audioOf("gone"), "Call the bank");
    transcribe("gone");  // in the queue's view only: deleted from the store meanwhile
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(waitForTask(tasks->getAllTasks()).size(), 1);
    // A note that has gone does not fail the job: it completes without a model call or a new task.
    EXPECT_EQ(rig.row("gone")->status, "completed");
}

}  // namespace
}  // namespace quillora::test
