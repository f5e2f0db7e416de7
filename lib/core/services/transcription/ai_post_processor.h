#pragma once

#include "core/services/transcription/transcription_post_processor.h"
#include "core/utils/logger.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quillora {

class AppDatabase;
class LLMService;
class NotesRepository;
class ProjectsRepository;
class SettingsService;
class TagsRepository;
class TasksRepository;

// The language-model steps that finish a transcribed note, each switched on in the
// settings: title, summary, tags, project assignment and task, in that order. They run
// only when a model key exists, and for a Scratchpad quick note only when AI processing
// of quick notes is on. Each step logs its own failure and the next one runs.
class AiPostProcessor : public TranscriptionPostProcessor {
public:
    // Shared, never owned; all must outlive the processor.
    struct Dependencies {
        AppDatabase* database = nullptr;
        SettingsService* settings = nullptr;
        LLMService* llm = nullptr;
        NotesRepository* notes = nullptr;
        TagsRepository* tags = nullptr;
        ProjectsRepository* projects = nullptr;
        TasksRepository* tasks = nullptr;
    };

    // A suggested project moves a note only at this confidence or more.
    static constexpr double projectConfidenceThreshold = 0.7;

    explicit AiPostProcessor(Dependencies dependencies);

    // Reading the note or the switches may throw (the job then fails); the steps never do.
    QCoro::Task<void> process(Job job, QString transcript, QString language, Announce announce) override;

private:
    // In the order they run.
    enum class Step { title, summary, tags, project, task };
    static constexpr int kSteps = 5;
    struct StepInput {
        QString noteId;
        QString transcript;
        QString language;
        std::optional<QString> projectContext;
        Announce announce;
    };

    QCoro::Task<void> runStep(Step step, StepInput input);
    QCoro::Task<void> autoGenerateTitle(StepInput input);
    QCoro::Task<void> autoSummarize(StepInput input);
    QCoro::Task<void> autoTag(StepInput input);
    QCoro::Task<void> autoAssignProject(StepInput input);
    QCoro::Task<void> autoExtractTask(StepInput input);
    QCoro::Task<std::optional<QString>> projectContextOf(std::optional<QString> projectId);
    static QCoro::Task<void> yieldToEventLoop();

    Dependencies deps_;
    Logger log_{QStringLiteral("QUEUE")};
};

}  // namespace quillora
