/*
 * Runs a finished transcript through a language model and stores the answers on its note. The job
 * first passes a chain of gates (note still there, quick-note setting, at least one step enabled,
 * a key present), and failing one ends it quietly. The enabled steps then run one after another on
 * the same input, each wrapped so that its exception is logged and goes no further. Steps hand
 * nothing to each other in memory: those that depend on the note's current state read it again
 * from the repositories.
 */
#include "core/services/transcription/ai_post_processor.h"

#include "core/database/app_database.h"
#include "core/database/daos/system_seed_dao.h"
#include "core/services/llm/due_date_parser.h"
#include "core/services/llm_service.h"
#include "core/services/settings/settings_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"

#include <QCoro/QCoroTimer>
#include <QSet>
#include <chrono>
#include <algorithm>
#include <exception>

namespace quillora {

namespace {

// The array follows the order of Step, whose values also index the switches in process. A new step
// therefore needs its name here, a larger kSteps, a switch read and a case in runStep.
QString stepName(int step) {
    static const char* const names[] = {"title", "summary", "tags", "project", "task"};
    return QString::fromLatin1(names[step]);
}

// Text made only of whitespace counts as missing.
bool hasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// A project worth offering to the model: the user's own, in use, and described well
// enough to match a note against.
bool isCandidate(const ProjectModel& project) {
    if (project.isSystem || project.isArchived) return false;
    // Without context or description the name alone must say something: "Work" (4 characters)
    // qualifies, "Car" (3) does not.
    return hasText(project.context) || hasText(project.description) || project.name.size() > 3;
}

}  // namespace

AiPostProcessor::AiPostProcessor(Dependencies dependencies) : deps_(dependencies) {}

// A zero-length sleep suspends the coroutine until the event loop comes round, so events already
// waiting get a turn between steps.
QCoro::Task<void> AiPostProcessor::yieldToEventLoop() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

QCoro::Task<void> AiPostProcessor::process(Job job, QString transcript, QString language, Announce announce) {
    const std::optional<VoiceNote> note = co_await deps_.notes->getNoteById(job.noteId);
    if (!note) {
        // Deleted while it was transcribed: nothing to finish, and no task may point at it.
        log_.debug(QStringLiteral("AI steps skipped, note %1 no longer exists").arg(job.noteId));
        co_return;
    }
    // A note without a project compares unequal here, so it skips the quick-note setting and goes
    // on.
    if (note->projectId == SystemProjectIds::scratchpad) {
        const bool quickNotes = co_await deps_.settings->getQuickNotesAiProcessing();
        if (!quickNotes) {
            log_.debug(QStringLiteral("AI steps skipped for quick note %1").arg(job.noteId));
            co_return;
        }
    }

    // All five reads are requested before the first is awaited, so they can overlap instead of
    // queuing behind one another.
    auto titleSwitch = deps_.settings->getAutoGenerateTitle();
    auto summarySwitch = deps_.settings->getAutoSummarize();
    auto tagsSwitch = deps_.settings->getAutoTagging();
    auto projectSwitch = deps_.settings->getAutoAssignProject();
    auto taskSwitch = deps_.settings->getAutoExtractTasks();
    bool enabled[kSteps] = {};
    enabled[int(Step::title)] = co_await std::move(titleSwitch);
    enabled[int(Step::summary)] = co_await std::move(summarySwitch);
    enabled[int(Step::tags)] = co_await std::move(tagsSwitch);
    enabled[int(Step::project)] = co_await std::move(projectSwitch);
    enabled[int(Step::task)] = co_await std::move(taskSwitch);
    // With every switch off, the job ends before the key lookup and the project read.
    if (std::none_of(std::begin(enabled), std::end(enabled), [](bool on) { return on; })) co_return;

    co_await yieldToEventLoop();
    const bool hasKey = co_await deps_.llm->hasAnyApiKey();
    if (!hasKey) {
        log_.debug(QStringLiteral("AI steps skipped for %1: no language-model key").arg(job.noteId));
        co_return;
    }

    // Read once for the whole job. The steps that use it (title, summary, tags) run before the
    // project step can move the note, so it still matches the project they work under.
    const std::optional<QString> projectContext = co_await projectContextOf(note->projectId);
    const StepInput input{job.noteId, transcript, language, projectContext, announce};
    for (int step = 0; step < kSteps; ++step)
        if (enabled[step]) co_await runStep(static_cast<Step>(step), input);
}

// Tasks returned from here do not throw for a failed step. The message is copied out of the
// handler because the exception object ends with it, and the closing yield sits outside because
// co_await is not allowed inside a catch block. That yield happens after success and failure
// alike.
QCoro::Task<void> AiPostProcessor::runStep(Step step, StepInput input) {
    const QString name = stepName(static_cast<int>(step));
    log_.debug(QStringLiteral("AI step %1 started for %2").arg(name, input.noteId));
    std::optional<QString> failure;
    try {
        switch (step) {
        case Step::title: co_await autoGenerateTitle(input); break;
        case Step::summary: co_await autoSummarize(input); break;
        case Step::tags: co_await autoTag(input); break;
        case Step::project: co_await autoAssignProject(input); break;
        case Step::task: co_await autoExtractTask(input); break;
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (failure) log_.debug(QStringLiteral("AI step %1 failed for %2: %3").arg(name, input.noteId, Logger::sanitize(*failure)));
    co_await yieldToEventLoop();
}

QCoro::Task<void> AiPostProcessor::autoGenerateTitle(StepInput input) {
    const LLMResponse reply = co_await deps_.llm->generateTitle(input.transcript, input.language, input.projectContext);
    // An empty or failed reply leaves the present title in place; the check also has to come
    // before the content is dereferenced.
    if (!reply.hasText()) co_return;
    co_await deps_.notes->updateTitle(input.noteId, *reply.content());
    log_.debug(QStringLiteral("Title stored for %1").arg(input.noteId));
}

// The summarized status is announced only after the summary is stored. When the reply has no text
// or something throws, summarizing is the last status this step reports.
QCoro::Task<void> AiPostProcessor::autoSummarize(StepInput input) {
    input.announce(TranscriptionJobStatus::summarizing);
    // A long transcript is summarised in chunks; a missing chunk makes the whole reply a
    // failure, so an incomplete summary is never stored as complete.
    const LLMResponse reply = co_await deps_.llm->summarize(input.transcript, input.language, input.projectContext);
    if (!reply.hasText()) {
        log_.debug(QStringLiteral("No summary for %1: %2")
                       .arg(input.noteId, Logger::sanitize(reply.errorMessage().value_or(QStringLiteral("empty reply")))));
        co_return;
    }
    co_await deps_.notes->updateSummary(input.noteId, *reply.content());
    input.announce(TranscriptionJobStatus::summarized);
    log_.debug(QStringLiteral("Summary stored for %1").arg(input.noteId));
}

QCoro::Task<void> AiPostProcessor::autoTag(StepInput input) {
    input.announce(TranscriptionJobStatus::tagging);
    const QList<TagModel> tags = co_await deps_.tags->getAllTags();
    QStringList existing;
    // The names already in use go along with the request, so the model can see them when it
    // answers.
    for (const TagModel& tag : tags) existing << tag.name;
    const LLMResponse reply =
        co_await deps_.llm->generateTags(input.transcript, existing, input.language, input.projectContext);
    if (!reply.success() || !reply.content()) co_return;
    const QStringList names = reply.extractTags();
    co_await deps_.tags->addTagsByNames(input.noteId, names);
    log_.debug(QStringLiteral("%1 tags for %2").arg(names.size()).arg(input.noteId));
}

// Fills in a missing project and never replaces one. The note is read again because it may have
// been deleted or filed while the earlier steps were waiting. A Scratchpad note already has a
// project id, so it leaves here too, before any status is announced.
QCoro::Task<void> AiPostProcessor::autoAssignProject(StepInput input) {
    const std::optional<VoiceNote> note = co_await deps_.notes->getNoteById(input.noteId);
    if (!note || note->projectId) co_return;
    input.announce(TranscriptionJobStatus::assigning);

    QList<ProjectSuggestionCandidate> candidates;
    QSet<QString> offered;
    const QList<ProjectModel> projects = co_await deps_.projects->getAllProjects();
    for (const ProjectModel& project : projects) {
        if (!isCandidate(project)) continue;
        candidates.append({project.id, project.name, project.description, project.context});
        offered.insert(project.id);
    }
    if (candidates.isEmpty()) {
        log_.debug(QStringLiteral("No project to offer for %1").arg(input.noteId));
        co_return;
    }
    const LLMResponse reply = co_await deps_.llm->suggestProject(input.transcript, candidates);
    std::optional<ProjectSuggestion> suggestion;
    // A failed reply leaves the suggestion empty, which ends in the same "no confident project"
    // outcome as a low score.
    if (reply.success()) suggestion = reply.extractProjectSuggestion();
    // Only a project that was offered: a model can answer an id it made up or copied
    // from the transcript.
    if (suggestion && suggestion->projectId && offered.contains(*suggestion->projectId) &&
        suggestion->confidence >= projectConfidenceThreshold) {
        // The threshold itself is enough: a confidence of 0.7 moves the note, 0.65 only logs.
        co_await deps_.notes->moveToProject(input.noteId, suggestion->projectId);
        log_.debug(QStringLiteral("Note %1 moved to project %2").arg(input.noteId, *suggestion->projectId));
        co_return;
    }
    log_.debug(QStringLiteral("No confident project for %1").arg(input.noteId));
}

// Creates a task only for a note that has none, so running the steps again does not add a second
// one. A failed reply, an unreadable answer and an answer saying there is no task all end without
// creating anything.
QCoro::Task<void> AiPostProcessor::autoExtractTask(StepInput input) {
    const std::optional<Task> existing = co_await deps_.tasks->getTaskForNote(input.noteId);
    if (existing) {
        log_.debug(QStringLiteral("Note %1 already has a task").arg(input.noteId));
        co_return;
    }
    const LLMResponse reply = co_await deps_.llm->generateTaskFromNote(input.transcript);
    if (!reply.success()) co_return;
    const std::optional<ExtractedTask> task = reply.extractTask();
    if (!task) {
        log_.debug(QStringLiteral("Unreadable task answer for %1").arg(input.noteId));
        co_return;
    }
    if (!task->hasTask) co_return;
    std::optional<QDateTime> due;
    if (hasText(task->dueDate)) {
        // The parser is given today's date from the database's clock. Text it cannot read costs
        // only the due date: the task is still created, without one.
        due = DueDateParser::parse(*task->dueDate, deps_.database->now().date());
        if (!due) log_.debug(QStringLiteral("Could not parse due date: ") + *task->dueDate);
    }
    co_await deps_.tasks->createTask(input.noteId, task->task, task->notes, due);
    log_.debug(QStringLiteral("Task created for %1: %2").arg(input.noteId, task->task));
}

// Context is optional help for the prompts, so a missing project, blank context or a standard
// exception during the read all give none, and the steps carry on without it.
QCoro::Task<std::optional<QString>> AiPostProcessor::projectContextOf(std::optional<QString> projectId) {
    if (!projectId) co_return std::nullopt;
    std::optional<QString> context;
    try {
        const std::optional<Project> project = co_await deps_.database->getProjectById(*projectId);
        if (project && hasText(project->context)) context = project->context;
    } catch (const std::exception& e) {
        log_.debug(QStringLiteral("Project context unreadable: ") + QString::fromUtf8(e.what()));
    }
    // Logs the length only, keeping the context's text out of the log.
    if (context) log_.debug(QStringLiteral("Project context of %1 characters").arg(context->size()));
    co_return context;
}

}  // namespace quillora
