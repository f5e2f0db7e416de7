#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/llm/llm_provider.h"
#include "core/utils/life_guard.h"
#include "core/services/notes/parsed_task.h"
#include "core/notes/models/voice_note.h"
#include "l10n/l10n.h"

namespace quillora {

class LLMService;
class NoteDetailController;
class NoteExporter;
class NotesRepository;
class SettingsService;
class SnackbarQueue;
class TasksRepository;

// The work a user starts on a note that asks a language model or writes a file: a
// summary and the title after it, proposed tags, a rewrite into a new note, a task
// proposal, an export. It lives with the container, not with the page that started it,
// so closing the page neither cuts a request off nor drops its result: the result is
// stored through the note's controller (which lives as long) and the outcome comes back
// as a text in the interface's language. A page that is still shown says it itself;
// otherwise `tell` puts it on the window's message bar, whatever page is on top.
class NoteModelWork {
public:
    struct Told {
        QString text;
        QString kind = QStringLiteral("info");
    };

    NoteModelWork(std::shared_ptr<LLMService> llm, NotesRepository& notes, TasksRepository& tasks,
                  SettingsService& settings, std::shared_ptr<NoteExporter> exporter);
    ~NoteModelWork();
    NoteModelWork(const NoteModelWork&) = delete;
    NoteModelWork& operator=(const NoteModelWork&) = delete;

    // The catalogue of the interface's language of the moment (English until set).
    void setTexts(std::function<L10n()> texts) { texts_ = std::move(texts); }
    // The window's message bar, which outlives every page.
    void setMessageHost(SnackbarQueue* host);
    void tell(const Told& told);
    L10n texts() const;

    // The provider the model work would use; none without a usable key.
    QCoro::Task<std::optional<LLMProvider>> availableProvider();

    struct SummaryRequest {
        QString transcript;
        QString language;
        std::optional<QString> projectContext;
        LLMProvider provider = LLMProvider::anthropic;
    };
    struct SummaryOutcome {
        Told told;
        // The summary as the model gave it (trimmed), also when storing it failed.
        std::optional<QString> summary;
        // Stored: the note may get its title from the model now.
        bool complete = false;
    };
    // Under the note's summarizing flag.
    QCoro::Task<SummaryOutcome> summarize(NoteDetailController* controller, SummaryRequest request);
    // Stores a title from the model when the setting asks for one and the note has none;
    // answers the stored title. Failures are logged only.
    QCoro::Task<std::optional<QString>> autoTitle(NoteDetailController* controller, QString transcript,
                                                  QString language);

    struct TagsOutcome {
        QStringList names;
        std::optional<Told> failure;
    };
    // Under the note's tag flag; nothing is stored until the user chose among the names.
    QCoro::Task<TagsOutcome> proposeTags(NoteDetailController* controller, QString transcript,
                                         QStringList vocabulary, QString language);

    struct RewriteRequest {
        QString transcript;
        std::optional<QString> outputLanguage;
        std::optional<QString> transcriptionLanguage;
        std::optional<QString> contextText;
        QString stylePrompt;
    };
    struct RewriteOutcome {
        Told told;
        // The rewritten text, stored as the placeholder's transcript.
        std::optional<QString> text;
    };
    // The placeholder note that the rewrite fills; a failure to store it is the outcome.
    QCoro::Task<std::optional<Told>> storePlaceholder(VoiceNote placeholder);
    // Under the note's rewriting flag: the answer becomes the placeholder's transcript,
    // a failure deletes the placeholder.
    QCoro::Task<RewriteOutcome> rewrite(NoteDetailController* controller, QString placeholderId,
                                        RewriteRequest request);

    struct TaskSearch {
        ParsedTask proposal;
        std::optional<Told> failure;
    };
    QCoro::Task<TaskSearch> searchTask(QString transcript);

    // The note's text or Markdown file; answers what to tell (nothing when the user
    // chose no place).
    QCoro::Task<std::optional<Told>> exportAsFile(VoiceNote note, QString extension, bool locked);
    NoteExporter* exporter() const { return exporter_.get(); }

    // The generated title without the quotes around it.
    static QString stripTitleQuotes(const QString& text);

private:
    static Told error(QString text) { return {std::move(text), QStringLiteral("error")}; }

    std::shared_ptr<LLMService> llm_;
    NotesRepository& notes_;
    TasksRepository& tasks_;
    SettingsService& settings_;
    std::shared_ptr<NoteExporter> exporter_;
    std::function<L10n()> texts_;
    QPointer<SnackbarQueue> host_;
    LifeGuard guard_;
};

}  // namespace quillora
