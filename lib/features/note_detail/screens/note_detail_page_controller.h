#pragma once

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

#include "core/services/llm/llm_provider.h"
#include "core/services/transcription/transcription_status.h"
#include "core/services/notes/parsed_task.h"
#include "core/notes/models/tag_model.h"
#include "core/services/notes/readable_note.h"
#include "core/services/notes/note_exporter.h"
#include "core/services/notes/note_model_work.h"
#include "core/utils/life_guard.h"
#include "core/widgets/vault_password_prompt.h"
#include "l10n/l10n.h"

namespace quillora {

class AppDatabase;
class AudioRecorderService;
class HomeListHooks;
class LLMService;
class NoteDetailController;
class NotesRepository;
class PlayerNotifier;
class ProjectsRepository;
class SettingsService;
class SnackbarQueue;
class TagsRepository;
class TasksRepository;
class TranscriptionQueue;
class TtsService;
class VaultCipher;
class WritingStyleRepository;
struct NoteDetailState;

// The view model of one opened note page: what its sections show, and every action its
// controls start, with the messages, confirmations and dialogs they lead to. The note's
// data and flags live in its NoteDetailController, which outlives the page; this object
// holds only the page's own state (the three edit fields, its timers and listeners).
// Dialogs are asked for with signals and answered through the matching invokables.
// The definitions lie in one file per part of the page, named after it: opening and
// closing here, then _note_actions, _text_fields, _tags_rewrite_task, _speech, _player
// and _properties (what the view reads).
class NoteDetailPageController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString noteId READ noteId CONSTANT)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY changed)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY changed)
    Q_PROPERTY(QString transcript READ transcript NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool hasTranscript READ hasTranscript NOTIFY changed)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY changed)
    Q_PROPERTY(bool isTranscribed READ isTranscribed NOTIFY changed)
    Q_PROPERTY(bool isTrashed READ isTrashed NOTIFY changed)
    Q_PROPERTY(bool hasAudioPath READ hasAudioPath NOTIFY changed)
    Q_PROPERTY(bool audioFileExists READ audioFileExists NOTIFY changed)
    Q_PROPERTY(bool keepAudioForever READ keepAudioForever NOTIFY changed)
    Q_PROPERTY(QString recordingTimeText READ recordingTimeText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString fileSizeText READ fileSizeText NOTIFY changed)
    Q_PROPERTY(QVariantMap projectChip READ projectChip NOTIFY changed)
    Q_PROPERTY(QString transcriptFooter READ transcriptFooter NOTIFY changed)
    Q_PROPERTY(bool summaryFirst READ summaryFirst NOTIFY changed)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY changed)
    Q_PROPERTY(bool isEditingTranscript READ isEditingTranscript NOTIFY changed)
    Q_PROPERTY(bool isEditingSummary READ isEditingSummary NOTIFY changed)
    Q_PROPERTY(bool isTranscribing READ isTranscribing NOTIFY changed)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(bool isSummarizing READ isSummarizing NOTIFY changed)
    Q_PROPERTY(bool isGeneratingTags READ isGeneratingTags NOTIFY changed)
    Q_PROPERTY(bool isRewriting READ isRewriting NOTIFY changed)
    Q_PROPERTY(bool titleBusy READ titleBusy NOTIFY changed)
    Q_PROPERTY(bool isQuickRecording READ isQuickRecording NOTIFY changed)
    Q_PROPERTY(QString quickRecordingText READ quickRecordingText NOTIFY changed)
    Q_PROPERTY(QVariantList tags READ tags NOTIFY changed)
    Q_PROPERTY(bool hasTask READ hasTask NOTIFY changed)
    Q_PROPERTY(QVariantMap task READ task NOTIFY changed)
    Q_PROPERTY(bool showNeighbours READ showNeighbours CONSTANT)
    Q_PROPERTY(bool hasPrevious READ hasPrevious CONSTANT)
    Q_PROPERTY(bool hasNext READ hasNext CONSTANT)
    Q_PROPERTY(bool canReadAloud READ canReadAloud NOTIFY changed)
    Q_PROPERTY(bool readAloudActive READ readAloudActive NOTIFY changed)
    Q_PROPERTY(bool speakersSupported READ speakersSupported NOTIFY changed)
    Q_PROPERTY(bool taskProgress READ taskProgress NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playerChanged)
    Q_PROPERTY(qint64 sliderMaximum READ sliderMaximum NOTIFY playerChanged)
    Q_PROPERTY(qint64 sliderValue READ sliderValue NOTIFY playerChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY playerChanged)
    Q_PROPERTY(QString playerDurationText READ playerDurationText NOTIFY playerChanged)
    Q_PROPERTY(QString titleField READ titleField WRITE setTitleField NOTIFY fieldsChanged)
    Q_PROPERTY(QString transcriptField READ transcriptField WRITE setTranscriptField NOTIFY fieldsChanged)
    Q_PROPERTY(QString summaryField READ summaryField WRITE setSummaryField NOTIFY fieldsChanged)
    // The vault dialog's questions: a move into a locked project while the vault is closed.
    Q_PROPERTY(QObject* passwordPrompt READ passwordPrompt CONSTANT)

public:
    struct Dependencies {
        NoteDetailController* controller = nullptr;
        NotesRepository* notes = nullptr;
        TagsRepository* tags = nullptr;
        ProjectsRepository* projects = nullptr;
        TasksRepository* tasks = nullptr;
        WritingStyleRepository* styles = nullptr;
        SettingsService* settings = nullptr;
        const VaultCipher* vault = nullptr;
        TranscriptionQueue* queue = nullptr;
        AppDatabase* database = nullptr;  // for the job's own processing times
        AudioRecorderService* recorder = nullptr;
        PlayerNotifier* player = nullptr;
        TtsService* tts = nullptr;
        HomeListHooks* home = nullptr;
        // Owns the model work and exports the page starts, which outlive the page.
        NoteModelWork* work = nullptr;
        std::function<void(const QString&)> copyText;
        std::function<L10n()> l10n;
        std::function<QDateTime()> now;
        // The window's message bar; without one the messages are only signalled.
        SnackbarQueue* snackbars = nullptr;
        // Opens the vault with the password typed; false for a wrong one.
        std::function<QCoro::Task<bool>(QString password)> unlockVault;
    };

    // Where the page was opened from: the list's note ids and the note's place in it
    // (none from the projects, tasks and digest pages) and the list's filter.
    struct Route {
        QString noteId{};
        std::optional<int> noteIndex{};
        int listLength = 0;
        std::optional<QString> projectFilter{};
    };

    NoteDetailPageController(Dependencies dependencies, Route route, QObject* parent = nullptr);
    ~NoteDetailPageController() override;

    // The view that shows the page; its window's language is the page's.
    Q_INVOKABLE void attachView(QObject* view);
    // Listeners, preload and the check of a job already running; once.
    Q_INVOKABLE void open();
    // The page goes away: a running quick recording is saved, open edits are saved
    // (unless nothing changed); the listeners stop. Messages are dropped from here on.
    Q_INVOKABLE void close();
    bool isMounted() const { return mounted_; }

    // App bar and menu.
    Q_INVOKABLE void back();
    Q_INVOKABLE void walk(int direction);
    Q_INVOKABLE QVariantList menuEntries();
    Q_INVOKABLE void chooseMenuEntry(const QString& value);

    // Actions on the note.
    Q_INVOKABLE void togglePin();
    Q_INVOKABLE void toggleArchive();
    Q_INVOKABLE void openMoveSheet();
    Q_INVOKABLE void moveTo(const QString& target);
    Q_INVOKABLE void restore();
    Q_INVOKABLE void deleteNote();
    Q_INVOKABLE void confirmPermanentDelete();
    Q_INVOKABLE void deleteAudio();
    Q_INVOKABLE void confirmDeleteAudio();
    Q_INVOKABLE void setKeepAudio(bool keep);
    Q_INVOKABLE void share();
    Q_INVOKABLE void exportAs(const QString& extension);
    Q_INVOKABLE void exportToDocs();

    // Title, summary and transcript.
    Q_INVOKABLE void startTitleEdit();
    Q_INVOKABLE void cancelTitleEdit();
    Q_INVOKABLE void saveTitle();
    Q_INVOKABLE void startSummaryEdit();
    Q_INVOKABLE void cancelSummaryEdit();
    Q_INVOKABLE void saveSummary();
    Q_INVOKABLE void copySummary();
    Q_INVOKABLE void summarize();
    Q_INVOKABLE void startTranscriptEdit();
    Q_INVOKABLE void cancelTranscriptEdit();
    Q_INVOKABLE void saveTranscript();
    Q_INVOKABLE void copyTranscript();
    // The rewrite result's copy and share buttons.
    Q_INVOKABLE void copyText(const QString& text);
    Q_INVOKABLE void shareText(const QString& text);

    // Tags, rewrite and task.
    Q_INVOKABLE void generateTags();
    Q_INVOKABLE void applySuggestedTags(const QStringList& names);
    Q_INVOKABLE void openTagSelector();
    Q_INVOKABLE void setTagsFromSelector(const QStringList& tagIds);
    // selectedIds: the dialog's ticks, kept when it is refilled with the new tag.
    Q_INVOKABLE void createTagFromSelector(const QString& name, const QStringList& selectedIds = {});
    // "Done": typed, a name not yet created, is made (or its tag ticked) before the ticks
    // are stored; the dialog closes only when all of it went through.
    Q_INVOKABLE void finishTagSelector(const QStringList& selectedIds, const QString& typed);
    // Closed without "Done": the tags made in the dialog are taken back.
    Q_INVOKABLE void cancelTagSelector();
    Q_INVOKABLE void removeTag(const QString& tagId);
    Q_INVOKABLE void rewrite();
    Q_INVOKABLE void rewriteWithStyle(const QString& styleId);
    Q_INVOKABLE void createTask();
    Q_INVOKABLE void editTask();
    Q_INVOKABLE void confirmTask(const QString& title, const QVariant& notes, const QVariant& dueDate);
    Q_INVOKABLE void deleteTask();
    Q_INVOKABLE void confirmDeleteTask();
    Q_INVOKABLE void toggleTaskComplete();
    Q_INVOKABLE void undoTaskComplete();

    // Transcription and reading aloud.
    Q_INVOKABLE void retranscribe();
    Q_INVOKABLE void retranscribeWithSpeakers();
    Q_INVOKABLE void toggleReadAloud();
    Q_INVOKABLE void readAloud(const QString& which);
    Q_INVOKABLE void stopReading();

    // Player and quick recording.
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void seek(qint64 positionMs);
    Q_INVOKABLE void skip(qint64 deltaMs);
    Q_INVOKABLE void shareAudio();
    Q_INVOKABLE void toggleQuickRecording();

    // For tests and the awaiting callers: the same operations, awaitable.
    QCoro::Task<void> walkAsync(int direction);
    QCoro::Task<void> togglePinAsync();
    QCoro::Task<void> toggleArchiveAsync();
    QCoro::Task<void> moveToAsync(QString target);
    QCoro::Task<void> openMoveSheetAsync();
    VaultPasswordPrompt* passwordPrompt() const { return prompt_; }
    QCoro::Task<void> restoreAsync();
    QCoro::Task<void> deleteNoteAsync();
    QCoro::Task<void> confirmPermanentDeleteAsync();
    QCoro::Task<void> confirmDeleteAudioAsync();
    QCoro::Task<void> shareAsync();
    QCoro::Task<void> exportAsAsync(QString extension);
    enum class EditableField { title, summary, transcript };
    void refillField(EditableField field);
    void setFieldEditing(EditableField field, bool editing);
    void cancelFieldEdit(EditableField field);
    QCoro::Task<void> saveFieldAsync(EditableField field);
    // The provider the AI actions use; without one it tells the user to configure a key.
    QCoro::Task<std::optional<LLMProvider>> configuredProvider();
    // The same for asking about the transcript, which must not be empty.
    QCoro::Task<std::optional<LLMProvider>> providerForTranscript();
    QCoro::Task<void> summarizeAsync();
    QCoro::Task<void> generateTagsAsync();
    QCoro::Task<void> applySuggestedTagsAsync(QStringList names);
    QCoro::Task<void> openTagSelectorAsync(QStringList selected);
    QCoro::Task<bool> setTagsFromSelectorAsync(QStringList tagIds);
    QCoro::Task<void> createTagFromSelectorAsync(QString name, QStringList selectedIds = {});
    QCoro::Task<bool> finishTagSelectorAsync(QStringList selectedIds, QString typed);
    QCoro::Task<void> cancelTagSelectorAsync();
    QCoro::Task<void> rewriteAsync();
    QCoro::Task<void> rewriteWithStyleAsync(QString styleId);
    QCoro::Task<void> createTaskAsync();
    QCoro::Task<void> confirmTaskAsync(QString title, std::optional<QString> notes, std::optional<QDateTime> dueDate);
    QCoro::Task<void> confirmDeleteTaskAsync();
    QCoro::Task<void> toggleTaskCompleteAsync();
    QCoro::Task<void> retranscribeAsync(bool withSpeakers);
    QCoro::Task<void> toggleReadAloudAsync();
    QCoro::Task<void> readAloudAsync(QString which);
    QCoro::Task<void> toggleQuickRecordingAsync();
    QCoro::Task<void> handleStatus(TranscriptionStatus status);
    // Ends when every save started by close() has been written.
    QCoro::Task<void> closeAsync();

    // Read by the QML view.
    QString noteId() const { return route_.noteId; }
    bool hasNote() const;
    QString displayTitle() const;
    QString transcript() const;
    QString summary() const;
    bool hasTranscript() const;
    bool hasSummary() const;
    bool isTranscribed() const;
    bool isTrashed() const;
    bool hasAudioPath() const;
    bool audioFileExists() const;
    bool keepAudioForever() const;
    QString recordingTimeText() const;
    QString durationText() const;
    QString fileSizeText() const;
    QVariantMap projectChip() const;
    QString transcriptFooter() const;
    bool summaryFirst() const;
    bool isEditing() const;
    bool isEditingTranscript() const;
    bool isEditingSummary() const;
    bool isTranscribing() const;
    QString progressLabel() const;
    QString elapsedText() const;
    bool isSummarizing() const;
    bool isGeneratingTags() const;
    bool isRewriting() const;
    bool titleBusy() const;
    bool isQuickRecording() const;
    QString quickRecordingText() const;
    QVariantList tags() const;
    bool hasTask() const;
    QVariantMap task() const;
    bool showNeighbours() const { return route_.noteIndex.has_value(); }
    bool hasPrevious() const { return route_.noteIndex && *route_.noteIndex > 0; }
    bool hasNext() const { return route_.noteIndex && *route_.noteIndex < route_.listLength - 1; }
    bool canReadAloud() const { return hasTranscript() || hasSummary(); }
    bool readAloudActive() const { return speaking_ || ttsLoading_; }
    bool speakersSupported() const { return speakersSupported_; }
    bool taskProgress() const { return taskProgress_; }
    bool isPlaying() const;
    qint64 sliderMaximum() const;
    qint64 sliderValue() const;
    QString positionText() const;
    QString playerDurationText() const;
    QString titleField() const { return titleField_; }
    QString transcriptField() const { return transcriptField_; }
    QString summaryField() const { return summaryField_; }
    void setTitleField(const QString& text);
    void setTranscriptField(const QString& text);
    void setSummaryField(const QString& text);

    // The due label's key ("today", "tomorrow", "overdue") or the day; also its colour kind.
    static QVariantMap dueLabel(const QDateTime& due, const QDateTime& now, const L10n& l10n);

signals:
    void changed();
    void playerChanged();
    void fieldsChanged();
    // kind: "error", "info" or "success"; with an action text the view offers it.
    void message(const QString& text, const QString& kind, const QString& actionText);
    // The page closes; with the shown note as its result or with none.
    void closeRequested(bool withNote);
    // The page is replaced by the neighbour's (direction -1 slides in from the left).
    void replaceRequested(const QString& noteId, const QStringList& noteIds, int noteIndex,
                          const QString& projectFilter, int direction);
    // projects: id, name, icon, color of every project a note may move to.
    // The move sheet's session (a MoveToProjectSheetController, owned by the page).
    void moveSheetRequested(QObject* sheet);
    void confirmPermanentDeleteRequested();
    void confirmDeleteAudioRequested();
    void confirmDeleteTaskRequested();
    void exportSheetRequested();
    void tagSuggestionsRequested(const QVariantList& existingTags, const QStringList& names);
    void tagSelectorRequested(const QVariantList& allTags, const QStringList& selectedIds);
    void tagSelectorCloseRequested();
    // styles: id, name, icon of the built-in and custom styles in picker order.
    void stylePickerRequested(const QVariantList& styles);
    void rewriteResultRequested(const QString& text, const QString& icon, const QString& name);
    // mode: "create" or "edit"; proposal: title, notes, dueDate (a date or absent).
    void taskDialogRequested(const QString& mode, const QVariantMap& proposal);
    void readAloudChoiceRequested();

private:
    // The vault dialog until the vault opens or the user gives up; true when open.
    QCoro::Task<bool> unlockWithDialog();
    struct TagSelectorSession {
        QStringList originalIds;
        QStringList createdIds;
        // Left without "Done": a tag still being made for it is taken back when it arrives.
        bool cancelled = false;
    };
    // Made for `session` (none when no dialog is open), which keeps its id to take back.
    QCoro::Task<std::optional<TagModel>> createSelectorTag(QString name, std::shared_ptr<TagSelectorSession> session);

    struct Message {
        QString text;
        QString kind;
    };
    const NoteDetailState& state() const;
    std::optional<VoiceNote> shownNote() const;
    L10n l10n() const { return deps_.l10n(); }
    void say(const QString& text, const QString& kind = QStringLiteral("info"), const QString& action = QString());
    void sayError(const QString& text) { say(text, QStringLiteral("error")); }
    QString language() const;
    QCoro::Task<std::optional<VoiceNote>> readNote();
    void refillFields(bool title, bool transcript, bool summary);
    struct EditPath;
    static const EditPath& editPath(EditableField field);
    void startFieldEdit(EditableField field);
    // An outcome of work the page started: said by the page while it is shown, else put
    // on the window's message bar by the work's owner. `page` is read only while alive.
    static void report(const LifeToken& alive, NoteDetailPageController* page, NoteModelWork* work,
                       const NoteModelWork::Told& told);
    static QCoro::Task<void> titleAfterSummary(LifeToken alive, NoteDetailPageController* page, NoteModelWork* work,
                                               NoteDetailController* controller, QString transcript, QString language);
    // Awaits a change of the note's tags and reloads them; a failure is said and nothing is
    // reloaded. True when the change was stored and the page still stands.
    QCoro::Task<bool> storeTagChange(QCoro::Task<void> change);
    // The tag dialog's session left without "Done": the note's tags as they were, and the
    // tags made in it deleted where no other note took them.
    QCoro::Task<void> takeBackSelectorTags(std::shared_ptr<TagSelectorSession> session);
    void startElapsedTimer(const QString& label, bool resetElapsed = true);
    void stopElapsedTimer();
    void subscribe();
    QCoro::Task<void> initialCheck();
    QCoro::Task<void> loadLabels();
    // What saving a quick recording needs, none of it owned by the page.
    struct RecordingPart {
        AudioRecorderService* recorder = nullptr;
        NotesRepository* notes = nullptr;
        HomeListHooks* home = nullptr;
        QDateTime now;
        std::optional<QString> projectId;
    };
    RecordingPart recorderPart() const;
    // Stops the recorder when no path is given, then stores the note and queues it.
    static QCoro::Task<void> finishRecording(RecordingPart part, LifeToken alive, NoteDetailPageController* page,
                                             std::optional<QString> path, std::chrono::seconds duration);
    QCoro::Task<void> handleStoppedRecording(std::optional<QString> path, std::chrono::seconds duration);
    QCoro::Task<void> stopQuickRecording();
    QCoro::Task<std::optional<double>> processingSeconds();
    QCoro::Task<void> saveOpenEdits();
    QCoro::Task<void> stopAudioBeforeWalk();
    bool hasAudioFile() const;

    Dependencies deps_;
    Route route_;
    QString titleField_;
    QString transcriptField_;
    QString summaryField_;
    QTimer elapsedTimer_;
    QTimer quickTimer_;
    QElapsedTimer processingClock_;
    std::optional<QString> lastProvider_;
    QList<QMetaObject::Connection> connections_;
    QMetaObject::Connection waitingForNote_;
    std::optional<QString> localModelLabel_;
    bool speakersSupported_ = false;
    bool speaking_ = false;
    bool ttsLoading_ = false;
    bool taskProgress_ = false;
    QPointer<QObject> view_;
    bool opened_ = false;
    bool mounted_ = true;
    // A menu check of the recording file, kept until the next check.
    bool audioDeleted_ = false;
    std::vector<QCoro::Task<void>> pendingSaves_;
    // From the tag dialog's opening to its "Done" or its closing without.
    // Shared with the tag makings started from it, which may end after it.
    std::shared_ptr<TagSelectorSession> tagSession_;
    // Last, so that it ends before the members that its tokens' holders might touch.
    VaultPasswordPrompt* prompt_ = new VaultPasswordPrompt(this);
    LifeGuard guard_;
};

}  // namespace quillora
