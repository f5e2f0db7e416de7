#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/database/daos/active_notes_page.h"
#include "core/notes/models/auto_transcribe_result.h"
#include "features/home/screens/home_state.h"
#include "core/services/notes/synthesis_result.h"

namespace quillora {

class AppDatabase;
class LLMService;
class NoteMergeService;
class NotesListModel;
class NotesRepository;
class ProjectsRepository;
class SettingsService;
class TagsRepository;
class TasksRepository;
class TranscriptionQueue;
class VaultCipher;

// The home list's one owner: which notes it shows and how they were chosen (project or
// pseudo list, tags, search), the projects and tags, the selection, the notes being
// transcribed, the task highlights and the view preferences, as one `HomeState` value.
// It reads the store, and patches its list after changes others have already written.
// It holds no user-facing text and never passes a failure on: each is logged with the
// prefix "[HomeController] " and answered with a neutral value.
class HomeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* notes READ notesModelObject CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(int noteCount READ noteCount NOTIFY stateChanged)
    Q_PROPERTY(QString currentProjectId READ currentProjectIdText NOTIFY stateChanged)
    Q_PROPERTY(QString currentProjectName READ currentProjectNameText NOTIFY stateChanged)
    Q_PROPERTY(QString currentProjectIcon READ currentProjectIconText NOTIFY stateChanged)
    Q_PROPERTY(bool hasProjectFilter READ hasProjectFilter NOTIFY stateChanged)
    Q_PROPERTY(bool isCurrentProjectLocked READ isCurrentProjectLocked NOTIFY stateChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY stateChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY stateChanged)
    // "start", "noMatches" or "trash": which empty state an empty list shows.
    Q_PROPERTY(QString emptyKind READ emptyKindText NOTIFY stateChanged)
    Q_PROPERTY(bool isSelectionMode READ isSelectionMode NOTIFY stateChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY stateChanged)
    Q_PROPERTY(int selectedTagCount READ selectedTagCount NOTIFY stateChanged)
    Q_PROPERTY(bool hasTags READ hasTags NOTIFY stateChanged)
    Q_PROPERTY(bool notesExpanded READ notesExpanded NOTIFY stateChanged)
    Q_PROPERTY(bool isCompactView READ isCompactView NOTIFY stateChanged)
    Q_PROPERTY(int pendingTasksCount READ pendingTasksCount NOTIFY stateChanged)
    Q_PROPERTY(bool isFloatingBubbleEnabled READ isFloatingBubbleEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool isVaultUnlocked READ isVaultUnlocked NOTIFY stateChanged)
    Q_PROPERTY(bool firstViewReady READ isFirstViewReady NOTIFY stateChanged)

public:
    struct Dependencies {
        NotesRepository* notes = nullptr;
        ProjectsRepository* projects = nullptr;
        TagsRepository* tags = nullptr;
        TasksRepository* tasks = nullptr;
        SettingsService* settings = nullptr;
        NoteMergeService* merge = nullptr;
        TranscriptionQueue* queue = nullptr;
        // Whether the vault's key is in memory, and the opening of marked texts.
        VaultCipher* vault = nullptr;
        // Forgets the vault's key.
        std::function<void()> lockVault;
        // Stores a project's synthesis; synthesis fails without it.
        AppDatabase* database = nullptr;
        // A new language-model client for each synthesis.
        std::function<std::unique_ptr<LLMService>()> makeLlm;
        // The local time of a new note; the system clock when empty.
        std::function<QDateTime()> clock;
    };

    static constexpr int searchDebounceMs = 300;
    // The all-notes list shows this many rows (after the pinned ones) as soon as they are
    // read, and reads the rest in pages of the second size behind them.
    static constexpr int firstPageRows = 60;
    static constexpr int laterPageRows = 4000;
    // How long the screen may wait for its first view before it shows the loading state.
    static constexpr int firstViewDeadlineMs = 250;

    // Starts the initial load: its queries are on their way before the constructor returns,
    // and its results are published once the event loop runs.
    explicit HomeController(Dependencies dependencies, QObject* parent = nullptr);
    ~HomeController() override;

    const HomeState& state() const { return state_; }
    NotesListModel& notesModel() { return *model_; }

    // Loading.
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadNotes();

    // Filters and search.
    // From the view: empty or null texts count as none.
    Q_INVOKABLE void selectProject(const QVariant& id, const QVariant& name = QVariant(), const QVariant& icon = QVariant());
    void setProjectFilter(std::optional<QString> id, std::optional<QString> name, std::optional<QString> icon);
    Q_INVOKABLE void toggleTagFilter(const QString& tagId);
    Q_INVOKABLE void clearTagFilters();
    Q_INVOKABLE void toggleSearch();
    Q_INVOKABLE void setSearchQuery(const QString& query);

    // View preferences: flipped, published, stored without waiting.
    Q_INVOKABLE void toggleNotesExpanded();
    Q_INVOKABLE void toggleCompactView();

    // Selection.
    Q_INVOKABLE void startSelection(const QString& noteId);
    Q_INVOKABLE void toggleSelection(const QString& noteId);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();

    // Vault.
    Q_INVOKABLE void lockVault();
    Q_INVOKABLE void setVaultUnlocked(bool unlocked);

    // The floating bubble's recording, mirrored.
    void setFloatingBubbleRecording(bool recording);
    void updateFloatingBubbleRecordingDuration(std::chrono::milliseconds duration);

    // Patches of the shown list (the store is not touched).
    void addNoteToState(const VoiceNote& note);
    void updateNoteInState(const VoiceNote& note);
    void removeNoteFromState(const QString& noteId);
    void addTranscribingNote(const QString& noteId);
    void removeTranscribingNote(const QString& noteId);
    QCoro::Task<void> refreshTaskHighlights();

    // Notes.
    QCoro::Task<std::optional<VoiceNote>> createNoteFromRecording(QString audioPath, int seconds);
    QCoro::Task<AutoTranscribeResult> autoTranscribeIfEnabled(VoiceNote note);
    QCoro::Task<bool> deleteNote(QString noteId);
    QCoro::Task<bool> permanentlyDeleteNote(QString noteId);

    // What a merge of the selection came to: the new note, or none; when none because the
    // recordings could not be found, copied or joined, nothing was stored or deleted.
    struct MergeOutcome {
        std::optional<VoiceNote> note;
        bool recordingsNotJoined = false;
    };

    // Bulk operations. Only ids still listed are acted on.
    QCoro::Task<bool> moveNotesToProject(QStringList noteIds, std::optional<QString> projectId);
    QCoro::Task<std::optional<VoiceNote>> mergeSelectedNotes();
    QCoro::Task<MergeOutcome> mergeSelection();
    // A locked project while the vault is closed answers `locked` without a model call;
    // a marked text is never sent.
    QCoro::Task<SynthesisResult> synthesizeProject(QString projectId);
    // A stored text of a locked project (its synthesis) opened while the vault is open.
    std::optional<QString> readable(const std::optional<QString>& text) const;

    // The project of a new note made from the shown list: the shown project, unless it is
    // a pseudo list or a locked project while the vault is closed (a note written there
    // now would be stored in clear); none means the inbox.
    std::optional<QString> projectIdForNewNote() const;

    // The note shown at `row`, if any.
    std::optional<VoiceNote> noteAt(int row) const;

    bool isLoading() const { return state_.isLoading; }
    int noteCount() const { return static_cast<int>(state_.notes.size()); }
    QString currentProjectIdText() const { return state_.currentProjectId.value_or(QString()); }
    QString currentProjectNameText() const { return state_.currentProjectName.value_or(QString()); }
    QString currentProjectIconText() const { return state_.currentProjectIcon.value_or(QString()); }
    bool hasProjectFilter() const { return state_.currentProjectId.has_value(); }
    bool isCurrentProjectLocked() const { return state_.isCurrentProjectLocked(); }
    QString searchQuery() const { return state_.searchQuery; }
    bool isSearching() const { return state_.isSearching; }
    QString emptyKindText() const;
    bool isSelectionMode() const { return state_.isSelectionMode(); }
    int selectedCount() const { return static_cast<int>(state_.selectedNoteIds.size()); }
    int selectedTagCount() const { return static_cast<int>(state_.selectedTagIds.size()); }
    bool hasTags() const { return !state_.allTags.isEmpty(); }
    bool notesExpanded() const { return state_.notesExpanded; }
    bool isCompactView() const { return state_.isCompactView; }
    int pendingTasksCount() const { return state_.pendingTasksCount; }
    bool isFloatingBubbleEnabled() const { return state_.isFloatingBubbleEnabled; }
    bool isVaultUnlocked() const { return state_.isVaultUnlocked; }
    // Whether the vault's key is in memory (what hides and opens locked notes).
    bool hasVaultKey() const;
    // Whether what the screen's first frame shows is in: the first rows (or their failure)
    // and the view preferences, or the deadline passed. Once true it stays true, so a
    // later reload shows its loading state.
    bool isFirstViewReady() const { return firstViewReady_; }

signals:
    // Every new state, published at once.
    void stateChanged();
    // A reload has published its notes (tests and the benchmark wait for it).
    void notesLoaded();
    // The first load after construction has ended.
    void initialLoadFinished();

private:
    // The all-notes list's pinned rows and first page, asked for ahead of the projects.
    struct FirstRows {
        QCoro::Task<QList<VoiceNote>> pinned;
        QCoro::Task<QList<VoiceNote>> page;
        // Whether the vault's key was in memory when they were asked for.
        bool withKey = false;
    };

    QObject* notesModelObject() const;
    void publish(const HomeStateChanges& changes);
    void startReload();
    void _checkFirstView();
    QCoro::Task<void> _initializeData();
    QCoro::Task<void> _loadProjects();
    QCoro::Task<void> _loadTags();
    QCoro::Task<void> _loadPreferences();
    // A preference's value; none when its read failed (logged).
    static QCoro::Task<std::optional<bool>> _readPreference(QCoro::Task<bool> read);
    QCoro::Task<void> _loadPendingTasksCount();
    QCoro::Task<void> _loadNoteIdsWithTasks();
    QCoro::Task<QList<VoiceNote>> _fetchNotesByCurrentFilter();
    QCoro::Task<void> _loadNotes(std::optional<FirstRows> firstRows);
    // The all-notes list's query (without its page); locked projects are left out while
    // the vault's key is not in memory.
    ActiveNotesPage _allNotesQuery() const;
    FirstRows _askForFirstRows() const;
    // The all-notes list page by page, its first rows from `firstRows` when they still
    // answer the question; false when a newer reload took over.
    QCoro::Task<bool> _loadAllNotesInPages(quint64 generation, std::optional<FirstRows> firstRows);
    void _finishReload(QList<VoiceNote> notes);
    QCoro::Task<QList<VoiceNote>> _fetchNotesForSearch(QString query);
    QCoro::Task<QList<VoiceNote>> _searchInLockedProject(QString projectId, QString query);
    QCoro::Task<QList<VoiceNote>> _filterNotesByTags(QList<VoiceNote> notes);
    QList<VoiceNote> _decryptNotesIfNeeded(QList<VoiceNote> notes) const;
    VoiceNote decryptNote(const VoiceNote& note) const;
    QSet<QString> lockedProjectIds() const;
    static void log(const QString& line);

    Dependencies deps_;
    HomeState state_;
    std::unique_ptr<NotesListModel> model_;
    QTimer searchDebounce_;
    QTimer firstViewDeadline_;
    bool preferencesLoaded_ = false;
    bool firstViewReady_ = false;
    // Reloads overlap; only the newest one may publish its notes.
    quint64 reloadGeneration_ = 0;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
