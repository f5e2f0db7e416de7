/*
 * Keeps the state behind the notes page and loads, filters, searches and edits the notes it lists.
 * Changes to the state go mostly through publish, which replaces the state, syncs the list model
 * and then signals the page. Loads are coroutines: they hold a life token to stop once the
 * controller is gone, and note reloads also carry a generation number, so that a newer reload
 * overrules an older one still waiting. Projects load before notes, because the projects map tells
 * which notes need decrypting. Creating, deleting and merging notes patch the list in memory,
 * while filters, moves and vault changes reload it.
 */
#include "features/home/screens/home_controller.h"

#include <QUuid>

#include "core/database/pseudo_view_ids.h"
#include "core/database/system_project_ids.h"
#include "core/database/app_database.h"
#include "core/utils/exception_text.h"
#include "core/services/llm_service.h"
#include "core/services/merge/merge_exception.h"
#include "core/services/merge/note_merge_service.h"
#include "core/services/security/vault_cipher.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/logger.h"
#include "features/home/screens/notes_list_model.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/services/notes/readable_note.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"

namespace quillora {

namespace {
// Call it only inside a catch block: elsewhere std::current_exception() returns a null pointer and
// there is no error to describe.
QString errorText() { return exceptionText(std::current_exception()); }

// An invalid, null or empty value becomes nullopt, so selectProject called with an empty id clears
// the filter just as a missing id does.
std::optional<QString> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}
}  // namespace

HomeController::HomeController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), model_(std::make_unique<NotesListModel>()) {
    // createNoteFromRecording calls the clock without checking it, so an empty one is replaced
    // here.
    if (!deps_.clock) deps_.clock = [] { return QDateTime::currentDateTime(); };
    searchDebounce_.setSingleShot(true);
    searchDebounce_.setInterval(searchDebounceMs);
    connect(&searchDebounce_, &QTimer::timeout, this, [this] { startReload(); });
    firstViewDeadline_.setSingleShot(true);
    firstViewDeadline_.setInterval(firstViewDeadlineMs);
    // Stopped once the first view is in.
    connect(&firstViewDeadline_, &QTimer::timeout, this, [this] {
        log(QStringLiteral("first view not in after ") + QString::number(firstViewDeadlineMs) +
            QStringLiteral(" ms: showing the loading state"));
        // Set before the signal, so whoever handles stateChanged already sees the view as ready,
        // although the rows or preferences are still on their way.
        firstViewReady_ = true;
        emit stateChanged();
    });
    // Started before the loading begins: a coroutine runs at once up to its first wait, and
    // _checkFirstView can only stop a timer that is already running.
    firstViewDeadline_.start();
    // Started here rather than on the next turn of the event loop: the database reads while
    // the screen that shows the list is still being built.
    _initializeData();
}

HomeController::~HomeController() { searchDebounce_.stop(); }

QObject* HomeController::notesModelObject() const { return model_.get(); }

// The start kind leaves the switch and shares the final return, so the function yields a text on
// every path.
QString HomeController::emptyKindText() const {
    switch (state_.emptyKind()) {
        case HomeState::EmptyKind::noMatches: return QStringLiteral("noMatches");
        case HomeState::EmptyKind::trash: return QStringLiteral("trash");
        case HomeState::EmptyKind::start: break;
    }
    return QStringLiteral("start");
}

void HomeController::log(const QString& line) { Logger::print(QStringLiteral("[HomeController] ") + line); }

// The order matters: the model takes the new rows and the first-view flag is settled before
// stateChanged goes out, so a listener that reads either one finds it in step with the state.
// Fields left unset in the changes keep their current value.
void HomeController::publish(const HomeStateChanges& changes) {
    state_ = state_.copyWith(changes);
    model_->sync(state_);
    _checkFirstView();
    emit stateChanged();
}

void HomeController::_checkFirstView() {
    // A screen drawn before its rows and preferences would draw the loading state and
    // then the list (or the other card layout) a frame later: two frames' work, and a
    // flash, for one view.
    if (firstViewReady_ || !preferencesLoaded_ || state_.isLoading) return;
    firstViewReady_ = true;
    firstViewDeadline_.stop();
}

// The returned task is dropped on purpose: a QCoro task that is not awaited still runs to its end,
// and _loadNotes handles its own errors.
void HomeController::startReload() { loadNotes(); }

// A row outside the list, negative ones included, gives nullopt instead of tripping the bounds
// check of at().
std::optional<VoiceNote> HomeController::noteAt(int row) const {
    if (row < 0 || row >= state_.notes.size()) return std::nullopt;
    return state_.notes.at(row);
}

// Loading ------------------------------------------------------------------------------

QCoro::Task<void> HomeController::_initializeData() {
    // Taken before the first wait, the token tells afterwards whether this controller still
    // exists. After each co_await it has to be checked before a member is touched.
    const LifeToken alive = guard_.token();
    // The list's first rows and the view preferences need no project: they are asked for
    // now, queued behind the projects, so that all of it is in before the first frame.
    auto projects = _loadProjects();
    std::optional<FirstRows> firstRows = _askForFirstRows();
    auto preferences = _loadPreferences();
    // Notes wait for the projects: _decryptNotesIfNeeded finds locked projects through
    // projectsMap, and with an empty map it would leave sealed text in the rows.
    co_await projects;
    if (!alive) co_return;
    // The loaders catch their own failures, so one failing does not stop the others.
    auto notes = _loadNotes(std::move(firstRows));
    // Each of these loaders is already running when its task is stored. The awaits below only
    // gather the ends, so the waits overlap instead of adding up.
    auto tags = _loadTags();
    auto pending = _loadPendingTasksCount();
    auto highlights = _loadNoteIdsWithTasks();
    co_await notes;
    co_await tags;
    co_await preferences;
    co_await pending;
    co_await highlights;
    if (alive) emit initialLoadFinished();
}

QCoro::Task<void> HomeController::refresh() {
    const LifeToken alive = guard_.token();
    // The projects come first here too, so that the notes reload judges locks by the fresh map.
    // The remaining loads then run side by side.
    co_await _loadProjects();
    if (!alive) co_return;
    auto notes = loadNotes();
    auto tags = _loadTags();
    auto pending = _loadPendingTasksCount();
    auto highlights = _loadNoteIdsWithTasks();
    co_await notes;
    co_await tags;
    co_await pending;
    co_await highlights;
}

// Publishes the projects by id, then hands the ids of the locked ones to the notes repository. If
// the read throws, the previous map stays in the state.
QCoro::Task<void> HomeController::_loadProjects() {
    const LifeToken alive = guard_.token();
    try {
        const QList<ProjectModel> projects = co_await deps_.projects->getAllProjects();
        if (!alive) co_return;
        QHash<QString, ProjectModel> map;
        for (const ProjectModel& project : projects) map.insert(project.id, project);
        // Must come before lockedProjectIds(), which reads the map from the state and not from the
        // local variable.
        publish({.projectsMap = map});
        const QSet<QString> locked = lockedProjectIds();
        co_await deps_.notes->refreshLockedNoteCache(locked);
    } catch (...) {
        log(QStringLiteral("Error loading projects: ") + errorText());
    }
}

QCoro::Task<void> HomeController::_loadTags() {
    const LifeToken alive = guard_.token();
    try {
        const QList<TagModel> tags = co_await deps_.tags->getAllTags();
        if (alive) publish({.allTags = tags});
    } catch (...) {
        log(QStringLiteral("Error loading tags: ") + errorText());
    }
}

QCoro::Task<void> HomeController::_loadPendingTasksCount() {
    const LifeToken alive = guard_.token();
    try {
        const int count = co_await deps_.tasks->getPendingTasksCount();
        if (alive) publish({.pendingTasksCount = count});
    } catch (...) {
        log(QStringLiteral("Error loading tasks count: ") + errorText());
    }
}

// Runs at startup, on refresh and after each completed note reload, as well as through
// refreshTaskHighlights. A failed read leaves the earlier set of ids in place.
QCoro::Task<void> HomeController::_loadNoteIdsWithTasks() {
    const LifeToken alive = guard_.token();
    try {
        const QSet<QString> ids = co_await deps_.tasks->getNoteIdsWithTasks();
        if (alive) publish({.noteIdsWithTasks = ids});
    } catch (...) {
        log(QStringLiteral("Error loading note task IDs: ") + errorText());
    }
}

QCoro::Task<void> HomeController::_loadPreferences() {
    const LifeToken alive = guard_.token();
    // All four asked for at once: they come back together, one turn of the event loop.
    auto expandedRead = _readPreference(deps_.settings->getNotesExpanded());
    auto compactRead = _readPreference(deps_.settings->getCompactView());
    auto globalRead = _readPreference(deps_.settings->getGlobalSearch());
    auto bubbleRead = _readPreference(deps_.settings->getFloatingBubbleEnabled());
    const std::optional<bool> expanded = co_await std::move(expandedRead);
    const std::optional<bool> compact = co_await std::move(compactRead);
    const std::optional<bool> global = co_await std::move(globalRead);
    const std::optional<bool> bubble = co_await std::move(bubbleRead);
    if (!alive) co_return;
    // One that failed keeps its default; the list need not wait for it.
    preferencesLoaded_ = true;
    publish({.globalSearch = global, .notesExpanded = expanded, .isCompactView = compact,
             .isFloatingBubbleEnabled = bubble});
}

// Catches around a single read, so a preference that throws turns into nullopt and the other three
// still reach the state.
QCoro::Task<std::optional<bool>> HomeController::_readPreference(QCoro::Task<bool> read) {
    try {
        co_return co_await std::move(read);
    } catch (...) {
        log(QStringLiteral("Error loading preferences: ") + errorText());
        co_return std::nullopt;
    }
}

QCoro::Task<void> HomeController::loadNotes() { return _loadNotes(std::nullopt); }

// Each call takes the next generation number. If reload 5 is waiting when a new filter starts
// reload 6, then 5 finds reloadGeneration_ at 6 when it resumes and leaves without showing its
// rows. Any early exit must keep to this rule, or an old answer could replace a newer one.
QCoro::Task<void> HomeController::_loadNotes(std::optional<FirstRows> firstRows) {
    const LifeToken alive = guard_.token();
    const quint64 generation = ++reloadGeneration_;
    log(QStringLiteral("loadNotes called, currentProjectId=") + state_.currentProjectId.value_or(QStringLiteral("null")));
    publish({.isLoading = true});
    try {
        // The all-notes list can be long: it shows its first rows before it has read all.
        if (state_.searchQuery.isEmpty() && !state_.currentProjectId && state_.selectedTagIds.isEmpty()) {
            // False means a newer reload has taken over or the controller is gone. In both cases
            // there is nothing left to finish here.
            const bool loaded = co_await _loadAllNotesInPages(generation, std::move(firstRows));
            if (!loaded || !alive) co_return;
        } else {
            QList<VoiceNote> notes = co_await _fetchNotesByCurrentFilter();
            if (!alive) co_return;
            log(QStringLiteral("loadNotes fetched ") + QString::number(notes.size()) + QStringLiteral(" notes"));
            // Tags are matched on the fetched rows, not in the query, which costs one more wait.
            // That is why the token is checked again below and the generation only after it.
            if (!state_.selectedTagIds.isEmpty()) notes = co_await _filterNotesByTags(std::move(notes));
            if (!alive) co_return;
            notes = _decryptNotesIfNeeded(std::move(notes));
            // A newer reload started while this one waited: its result is the one to show.
            if (generation != reloadGeneration_) co_return;
            _finishReload(std::move(notes));
        }
    } catch (...) {
        log(QStringLiteral("Error loading notes: ") + errorText());
        // Only the newest reload may end the loading state: an older one that fails late would
        // otherwise hide that its successor is still working.
        if (alive && generation == reloadGeneration_) publish({.isLoading = false});
        co_return;
    }
    co_await _loadNoteIdsWithTasks();
}

// Rows, loading flag and selection change in one publish, so no listener sees the new list with a
// selection that names notes no longer in it. notesLoaded follows once the model holds the rows.
void HomeController::_finishReload(QList<VoiceNote> notes) {
    // The selection keeps only notes that are still listed.
    QSet<QString> listed;
    listed.reserve(notes.size());
    for (const VoiceNote& note : notes) listed.insert(note.id);
    QSet<QString> selection = state_.selectedNoteIds;
    selection.intersect(listed);
    publish({.notes = std::move(notes), .isLoading = false, .selectedNoteIds = selection});
    emit notesLoaded();
}

// Both the early request and the later pages start from this query, so they leave out the same
// projects: two system projects in any case, and locked projects while the vault has no key.
ActiveNotesPage HomeController::_allNotesQuery() const {
    ActiveNotesPage page;
    page.excludedProjectIds = QStringList{SystemProjectIds::scratchpad, SystemProjectIds::calls};
    page.excludeLockedProjects = !deps_.vault->hasKey();
    return page;
}

// Starts two reads without awaiting them: the pinned notes and the first page of unpinned ones.
// The tasks travel in FirstRows until _loadAllNotesInPages collects them, which lets them be asked
// for before the projects are in.
HomeController::FirstRows HomeController::_askForFirstRows() const {
    ActiveNotesPage page = _allNotesQuery();
    FirstRows rows;
    // Records which vault state the query was built for, since the vault may open or close before
    // the rows are used.
    rows.withKey = deps_.vault->hasKey();
    page.pinned = true;
    rows.pinned = deps_.notes->getActiveNotesPage(page);
    page.pinned = false;
    page.limit = firstPageRows;
    rows.page = deps_.notes->getActiveNotesPage(page);
    return rows;
}

QCoro::Task<bool> HomeController::_loadAllNotesInPages(quint64 generation, std::optional<FirstRows> firstRows) {
    const LifeToken alive = guard_.token();
    // Rows read before the vault opened or closed answer another question.
    if (firstRows && firstRows->withKey != deps_.vault->hasKey()) firstRows.reset();
    if (!firstRows) firstRows = _askForFirstRows();
    ActiveNotesPage page = _allNotesQuery();
    QList<VoiceNote> notes = co_await std::move(firstRows->pinned);
    if (!alive || generation != reloadGeneration_) co_return false;
    // Has to equal the limit _askForFirstRows used, because the loop below compares the number of
    // rows received with it.
    page.limit = firstPageRows;
    QList<VoiceNote> rows = co_await std::move(firstRows->page);
    if (!alive || generation != reloadGeneration_) co_return false;
    notes += rows;
    // The first rows are shown at once; the rest follow behind them, appended.
    publish({.notes = _decryptNotesIfNeeded(notes), .isLoading = false});
    // A full page means more may follow, a short one is the last. With a limit of 50, 50 rows lead
    // to another read and 49 end the loop. If the notes run out exactly at a page's end, the next
    // read brings 0 rows and stops it, so constLast() is never called on an empty list.
    while (rows.size() == page.limit) {
        // The next page starts after the last row just read. The id goes along with the time so
        // that notes recorded at the same moment can be told apart. The cursor comes from the raw
        // page, because the shown list starts with pinned notes and can be patched in between.
        page.afterRecordedAt = rows.constLast().createdAt;
        page.afterId = rows.constLast().id;
        page.limit = laterPageRows;
        rows = co_await deps_.notes->getActiveNotesPage(page);
        if (!alive || generation != reloadGeneration_) co_return false;
        // Appends to the list as it stands now, not to a copy from before the wait, so a note
        // added or removed in the meantime stays added or removed.
        QList<VoiceNote> shown = state_.notes;
        shown += _decryptNotesIfNeeded(rows);
        publish({.notes = std::move(shown)});
    }
    log(QStringLiteral("loadNotes fetched ") + QString::number(state_.notes.size()) + QStringLiteral(" notes"));
    // The rows are already shown. This call trims the selection to them and emits notesLoaded, as
    // the unpaged path does.
    _finishReload(state_.notes);
    co_return true;
}

QSet<QString> HomeController::lockedProjectIds() const {
    QSet<QString> ids;
    for (const ProjectModel& project : state_.projectsMap)
        if (project.isLocked) ids.insert(project.id);
    return ids;
}

QCoro::Task<QList<VoiceNote>> HomeController::_fetchNotesByCurrentFilter() {
    // A search takes precedence over the project filter; _fetchNotesForSearch decides how far the
    // current project narrows it.
    if (!state_.searchQuery.isEmpty()) co_return co_await _fetchNotesForSearch(state_.searchQuery);
    const std::optional<QString> current = state_.currentProjectId;
    if (current == PseudoViewIds::trash) co_return co_await deps_.notes->getTrashedNotes();
    if (current == PseudoViewIds::archive) co_return co_await deps_.notes->getArchivedNotes();
    const bool keyInMemory = deps_.vault->hasKey();
    if (!current) {
        // With a key in memory the set stays empty, so notes of locked projects pass the filter
        // below and are decrypted later.
        const QSet<QString> locked = keyInMemory ? QSet<QString>() : lockedProjectIds();
        QList<VoiceNote> notes = co_await deps_.notes->getActiveNotes();
        notes.removeIf([&locked](const VoiceNote& note) {
            // A note without a project belongs to no excluded one and is kept.
            if (!note.projectId) return false;
            return *note.projectId == SystemProjectIds::scratchpad || *note.projectId == SystemProjectIds::calls || locked.contains(*note.projectId);
        });
        co_return notes;
    }
    const auto project = state_.projectsMap.constFind(*current);
    // A locked project without a key lists nothing, rather than rows of sealed text. A project
    // missing from the map counts as not locked here.
    if (project != state_.projectsMap.constEnd() && project->isLocked && !keyInMemory) co_return QList<VoiceNote>();
    co_return co_await deps_.notes->getNotesByProject(*current);
}

// The query is taken by value: the coroutine keeps its own copy, while the state's query can
// change with the next keystroke during a wait.
QCoro::Task<QList<VoiceNote>> HomeController::_fetchNotesForSearch(QString query) {
    const std::optional<QString> current = state_.currentProjectId;
    if (current) {
        const auto project = state_.projectsMap.constFind(*current);
        // An open locked project is searched in memory, because its stored text has to be
        // decrypted before it can match. This test comes before globalSearch, so inside such a
        // project the search stays there even when global search is on.
        if (project != state_.projectsMap.constEnd() && project->isLocked && deps_.vault->hasKey())
            co_return co_await _searchInLockedProject(*current, query);
    }
    if (state_.globalSearch) co_return co_await deps_.notes->searchNotesGlobal(query);
    if (!current) co_return co_await deps_.notes->searchNotes(query);
    co_return co_await deps_.notes->searchNotesInContext(query, current);
}

QCoro::Task<QList<VoiceNote>> HomeController::_searchInLockedProject(QString projectId, QString query) {
    const QList<VoiceNote> notes = co_await deps_.notes->getNotesByProject(projectId);
    const QString needle = query.toLower();
    QList<VoiceNote> found;
    for (const VoiceNote& stored : notes) {
        // Matching works on the decrypted copy, and that copy is what gets returned. The later
        // pass in _decryptNotesIfNeeded skips its fields, as they no longer read as encrypted.
        const VoiceNote note = decryptNote(stored);
        auto matches = [&needle](const std::optional<QString>& text) { return text && text->toLower().contains(needle); };
        if (matches(note.title) || matches(note.transcript) || matches(note.summary)) found << note;
    }
    co_return found;
}

QCoro::Task<QList<VoiceNote>> HomeController::_filterNotesByTags(QList<VoiceNote> notes) {
    QStringList ids;
    ids.reserve(notes.size());
    for (const VoiceNote& note : notes) ids << note.id;
    const QHash<QString, QSet<QString>> tagsByNote = co_await deps_.tags->getTagIdsForNotes(ids);
    const QSet<QString> wanted(state_.selectedTagIds.cbegin(), state_.selectedTagIds.cend());
    // One shared tag is enough: with tags a and b selected, a note tagged b and c stays. A note
    // absent from the hash gets an empty set and is removed.
    notes.removeIf([&](const VoiceNote& note) { return !tagsByNote.value(note.id).intersects(wanted); });
    co_return notes;
}

// Works on a copy and touches only fields that are marked as encrypted, so notes with plain or
// partly plain text can be passed in as well.
VoiceNote HomeController::decryptNote(const VoiceNote& note) const {
    VoiceNote plain = note;
    for (std::optional<QString>* field : {&plain.title, &plain.transcript, &plain.summary}) {
        if (!VaultCipher::isEncrypted(*field)) continue;
        // A field that does not decrypt stays as stored.
        if (const auto text = deps_.vault->decryptText(*field)) *field = *text;
    }
    return plain;
}

QList<VoiceNote> HomeController::_decryptNotesIfNeeded(QList<VoiceNote> notes) const {
    // Without a key nothing can be opened, so the rows pass through as stored. The same happens
    // when no project is locked, which spares the walk over the list.
    if (!deps_.vault->hasKey()) return notes;
    const QSet<QString> locked = lockedProjectIds();
    if (locked.isEmpty()) return notes;
    for (VoiceNote& note : notes)
        if (note.projectId && locked.contains(*note.projectId)) note = decryptNote(note);
    return notes;
}

// Filters and search -------------------------------------------------------------------

void HomeController::selectProject(const QVariant& id, const QVariant& name, const QVariant& icon) {
    setProjectFilter(optionalText(id), optionalText(name), optionalText(icon));
}

void HomeController::setProjectFilter(std::optional<QString> id, std::optional<QString> name,
                                      std::optional<QString> icon) {
    if (!id) {
        publish({.clearProjectFilter = true});
    } else {
        // Built from a cleared state, because an unset field in a change set means "keep":
        // switching from a project with an icon to one without would otherwise leave the old icon.
        // Assigning the three fields directly lets them become empty.
        HomeState next = state_.copyWith({.clearProjectFilter = true});
        next.currentProjectId = id;
        next.currentProjectName = name;
        next.currentProjectIcon = icon;
        state_ = next;
        model_->sync(state_);
        emit stateChanged();
    }
    // Runs after the state holds the new filter, since the reload reads the filter from there.
    startReload();
}

void HomeController::toggleTagFilter(const QString& tagId) {
    QStringList tags = state_.selectedTagIds;
    // removeOne reports whether the tag was present, so one call both tests and removes it. Only
    // an absent tag is added, which keeps the list free of duplicates.
    if (!tags.removeOne(tagId)) tags << tagId;
    publish({.selectedTagIds = tags});
    startReload();
}

void HomeController::clearTagFilters() {
    publish({.selectedTagIds = QStringList()});
    startReload();
}

void HomeController::toggleSearch() {
    if (state_.isSearching) {
        // Stops a reload still pending from typing, as closing the search starts its own just
        // below. Opening the search needs none, because the list does not change until there is a
        // query.
        searchDebounce_.stop();
        publish({.searchQuery = QString(), .isSearching = false});
        startReload();
    } else {
        publish({.isSearching = true});
    }
}

void HomeController::setSearchQuery(const QString& query) {
    // The query reaches the state at once, the reload only after a pause: start() restarts a
    // running timer, so three keystrokes within the interval cause one reload, made with the last
    // text.
    publish({.searchQuery = query});
    searchDebounce_.start();
}

// View preferences ---------------------------------------------------------------------

void HomeController::toggleNotesExpanded() {
    // Worked out before publish replaces the state, so that the value shown and the value saved
    // are the same. The page changes at once, and a failed save is only logged.
    const bool value = !state_.notesExpanded;
    publish({.notesExpanded = value});
    // The lambda captures nothing and gets its values as parameters. Parameters are copied into
    // the coroutine and last through the wait, while captures would die with the lambda when this
    // method returns.
    auto write = [](SettingsService* settings, bool v) -> QCoro::Task<void> {
        try {
            co_await settings->setNotesExpanded(v);
        } catch (...) {
            log(QStringLiteral("Error saving notes_expanded: ") + errorText());
        }
    };
    write(deps_.settings, value);
}

void HomeController::toggleCompactView() {
    const bool value = !state_.isCompactView;
    publish({.isCompactView = value});
    // Parameters instead of captures here as well, for the same lifetime reason as in
    // toggleNotesExpanded.
    auto write = [](SettingsService* settings, bool v) -> QCoro::Task<void> {
        try {
            co_await settings->setCompactView(v);
        } catch (...) {
            log(QStringLiteral("Error saving compact_view: ") + errorText());
        }
    };
    write(deps_.settings, value);
}

// Selection ----------------------------------------------------------------------------

void HomeController::startSelection(const QString& noteId) { publish({.selectedNoteIds = QSet<QString>{noteId}}); }

void HomeController::toggleSelection(const QString& noteId) {
    QSet<QString> selection = state_.selectedNoteIds;
    // remove returns false for a note that was not selected, and then it is inserted. Taking out
    // the last one leaves an empty selection.
    if (!selection.remove(noteId)) selection.insert(noteId);
    publish({.selectedNoteIds = selection});
}

void HomeController::selectAll() {
    QSet<QString> selection;
    // Covers the rows in the state at this moment; while pages are still arriving, notes of later
    // pages are not among them.
    for (const VoiceNote& note : state_.notes) selection.insert(note.id);
    publish({.selectedNoteIds = selection});
}

void HomeController::clearSelection() { publish({.selectedNoteIds = QSet<QString>()}); }

// Vault --------------------------------------------------------------------------------

bool HomeController::hasVaultKey() const { return deps_.vault && deps_.vault->hasKey(); }

void HomeController::lockVault() {
    // The callback runs before the reload, which asks the vault again whether it has a key and
    // picks its rows accordingly.
    if (deps_.lockVault) deps_.lockVault();
    publish({.isVaultUnlocked = false});
    startReload();
}

void HomeController::setVaultUnlocked(bool unlocked) {
    publish({.isVaultUnlocked = unlocked});
    startReload();
}

// Floating bubble ----------------------------------------------------------------------

void HomeController::setFloatingBubbleRecording(bool recording) {
    HomeStateChanges changes{.isFloatingBubbleRecording = recording};
    // Stopping resets the shown duration to zero. Starting leaves the duration alone, to be set by
    // updateFloatingBubbleRecordingDuration.
    if (!recording) changes.floatingBubbleRecordingDuration = std::chrono::milliseconds(0);
    publish(changes);
}

void HomeController::updateFloatingBubbleRecordingDuration(std::chrono::milliseconds duration) {
    publish({.floatingBubbleRecordingDuration = duration});
}

// Patching -----------------------------------------------------------------------------

void HomeController::addNoteToState(const VoiceNote& note) {
    QList<VoiceNote> notes = state_.notes;
    notes.prepend(note);
    publish({.notes = std::move(notes)});
}

void HomeController::updateNoteInState(const VoiceNote& note) {
    // Replaces the note where it stands, keeping its position. If it is not listed, nothing
    // changes and no signal goes out.
    for (qsizetype i = 0; i < state_.notes.size(); ++i) {
        if (state_.notes.at(i).id != note.id) continue;
        QList<VoiceNote> notes = state_.notes;
        // The note may come with sealed text, so it passes through the same decryption as loaded
        // rows, as a list of one.
        notes[i] = _decryptNotesIfNeeded({note}).constFirst();
        publish({.notes = std::move(notes)});
        return;
    }
}

void HomeController::removeNoteFromState(const QString& noteId) {
    QList<VoiceNote> notes = state_.notes;
    // No match means no publish, which spares the page a model sync and a redraw.
    if (notes.removeIf([&noteId](const VoiceNote& note) { return note.id == noteId; }) == 0) return;
    publish({.notes = std::move(notes)});
}

void HomeController::addTranscribingNote(const QString& noteId) {
    // Keeps each id in the list at most once, and a repeated call sends no signal.
    if (state_.transcribingNoteIds.contains(noteId)) return;
    publish({.transcribingNoteIds = state_.transcribingNoteIds + QStringList{noteId}});
}

void HomeController::removeTranscribingNote(const QString& noteId) {
    QStringList ids = state_.transcribingNoteIds;
    if (ids.removeAll(noteId) == 0) return;
    publish({.transcribingNoteIds = ids});
}

QCoro::Task<void> HomeController::refreshTaskHighlights() { co_await _loadNoteIdsWithTasks(); }

// Notes --------------------------------------------------------------------------------

std::optional<QString> HomeController::projectIdForNewNote() const {
    const std::optional<QString>& current = state_.currentProjectId;
    // Trash, archive and the like are views, not projects a note could be filed under, so a
    // recording made there gets no project.
    if (!current || PseudoViewIds::contains(*current)) return std::nullopt;
    // Without the key a locked project is not a target either, and the new note goes in without a
    // project.
    if (state_.isCurrentProjectLocked() && !hasVaultKey()) return std::nullopt;
    return current;
}

QCoro::Task<std::optional<VoiceNote>> HomeController::createNoteFromRecording(QString audioPath, int seconds) {
    const LifeToken alive = guard_.token();
    try {
        VoiceNote note;
        note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        note.audioPath = audioPath;
        note.duration = std::chrono::seconds(seconds);
        note.createdAt = deps_.clock();
        note.syncStatus = QStringLiteral("local_only");
        note.projectId = projectIdForNewNote();
        if (note.projectId) {
            const auto project = state_.projectsMap.constFind(*note.projectId);
            // The note is new, so the ids gathered when the projects were loaded cannot include
            // it. It is marked before saveNote, while the save can still take it into account.
            if (project != state_.projectsMap.constEnd() && project->isLocked) deps_.notes->markNoteAsLocked(note.id);
        }
        co_await deps_.notes->saveNote(note);
        // The note is stored by now, so it is returned even if the page has closed. Only the patch
        // of the list is skipped.
        if (!alive) co_return note;
        addNoteToState(note);
        co_return note;
    } catch (...) {
        log(QStringLiteral("Error creating note from recording: ") + errorText());
        co_return std::nullopt;
    }
}

QCoro::Task<AutoTranscribeResult> HomeController::autoTranscribeIfEnabled(VoiceNote note) {
    const LifeToken alive = guard_.token();
    // The services outlive the page; the page may close while this awaits them, so its
    // members are not read after the first wait.
    SettingsService* settings = deps_.settings;
    TranscriptionQueue* queue = deps_.queue;
    try {
        // The checks run in order and the first that fails names the result: with
        // auto-transcription off, a missing engine or key is not reported.
        const bool enabled = co_await settings->getAutoTranscribe();
        if (!enabled) co_return AutoTranscribeResult::disabled;
        const TranscriptionProvider provider = co_await settings->getTranscriptionProvider();
        if (provider == TranscriptionProvider::none) co_return AutoTranscribeResult::noEngine;
        const bool hasKeys = co_await settings->hasRequiredApiKeys();
        if (!hasKeys) co_return AutoTranscribeResult::noApiKey;
        const QString language = co_await settings->getDefaultLanguage();
        TranscriptionQueue::EnqueueOptions options;
        options.language = language.isEmpty() ? QStringLiteral("auto") : language;
        options.isAutoTranscribe = true;
        // Named, not a braced temporary: g++ 12 destroys a temporary coroutine argument
        // of this kind twice.
        TranscriptionQueue::NoteToTranscribe job;
        job.id = note.id;
        job.audioPath = note.audioPath;
        // A recording of 5 seconds is passed on as 5,000,000 microseconds.
        job.durationMicros = std::chrono::duration_cast<std::chrono::microseconds>(note.duration).count();
        auto enqueued = queue->enqueue(job, options);
        const bool accepted = co_await enqueued;
        if (!accepted) co_return AutoTranscribeResult::alreadyQueued;
        // A job answered at once by its engine and store can end before the enqueue returns:
        // its end is announced already, and marking it now would leave it marked for good.
        if (alive && queue->isNoteInQueue(note.id)) addTranscribingNote(note.id);
        co_return AutoTranscribeResult::enqueued;
    } catch (...) {
        log(QStringLiteral("Error auto-transcribing: ") + errorText());
        co_return AutoTranscribeResult::error;
    }
}

QCoro::Task<bool> HomeController::deleteNote(QString noteId) {
    const LifeToken alive = guard_.token();
    try {
        // The row leaves the list only after the store has moved the note. If that throws, the
        // list stays as it was and the caller gets false.
        co_await deps_.notes->moveToTrash(noteId);
        if (alive) removeNoteFromState(noteId);
        co_return true;
    } catch (...) {
        log(QStringLiteral("Error deleting note: ") + errorText());
        co_return false;
    }
}

QCoro::Task<bool> HomeController::permanentlyDeleteNote(QString noteId) {
    const LifeToken alive = guard_.token();
    try {
        co_await deps_.notes->permanentlyDelete(noteId);
        if (alive) removeNoteFromState(noteId);
        co_return true;
    } catch (...) {
        log(QStringLiteral("Error permanently deleting note: ") + errorText());
        co_return false;
    }
}

// Bulk operations ----------------------------------------------------------------------

QCoro::Task<bool> HomeController::moveNotesToProject(QStringList noteIds, std::optional<QString> projectId) {
    const LifeToken alive = guard_.token();
    // Taken before the first wait, so one fixed set decides which ids are moved, even if the list
    // changes meanwhile. Ids not in it are skipped without an error.
    QSet<QString> listed;
    for (const VoiceNote& note : state_.notes) listed.insert(note.id);
    try {
        for (const QString& id : noteIds) {
            if (!listed.contains(id)) continue;
            co_await deps_.notes->moveToProject(id, projectId);
            if (!alive) co_return true;
        }
        co_await loadNotes();
        if (!alive) co_return true;
        // Comes after the reload, so the selection stays visible while the notes are moving. If a
        // move throws, it remains, and notes moved before that stay moved.
        clearSelection();
        co_return true;
    } catch (...) {
        log(QStringLiteral("Error moving notes: ") + errorText());
        co_return false;
    }
}

QCoro::Task<std::optional<VoiceNote>> HomeController::mergeSelectedNotes() {
    // A shorthand for callers that need only the note; the reason carried by a failed outcome is
    // dropped here.
    const MergeOutcome outcome = co_await mergeSelection();
    co_return outcome.note;
}

QCoro::Task<HomeController::MergeOutcome> HomeController::mergeSelection() {
    const LifeToken alive = guard_.token();
    // Merging needs at least two notes; with fewer, the outcome is empty and nothing is changed.
    if (state_.selectedNoteIds.size() < 2) co_return MergeOutcome{};
    QList<VoiceNote> chosen;
    // Walks the list rather than the selection, because a QSet has no order: the notes reach the
    // merge in the order they are shown.
    for (const VoiceNote& note : state_.notes)
        if (state_.selectedNoteIds.contains(note.id)) chosen << note;
    try {
        const VoiceNote merged = co_await deps_.merge->mergeNotes(chosen);
        if (!alive) co_return MergeOutcome{merged};
        // Read again after the wait, so changes made during the merge survive. The sources go out,
        // the merged note goes in at the top, and the selection is emptied in the same publish.
        QList<VoiceNote> notes = state_.notes;
        for (const VoiceNote& note : chosen)
            notes.removeIf([&note](const VoiceNote& listed) { return listed.id == note.id; });
        notes.prepend(merged);
        publish({.notes = std::move(notes), .selectedNoteIds = QSet<QString>()});
        co_return MergeOutcome{merged};
    } catch (const MergeException& e) {
        log(QStringLiteral("Error merging notes: ") + e.toString());
        // Passes the exception's flag on, so the caller can tell unjoined recordings from other
        // failures, which return an empty outcome.
        co_return MergeOutcome{std::nullopt, e.recordingsNotJoined()};
    } catch (...) {
        log(QStringLiteral("Error merging notes: ") + errorText());
        co_return MergeOutcome{};
    }
}

std::optional<QString> HomeController::readable(const std::optional<QString>& text) const {
    // Without a vault the text comes back unchanged.
    return deps_.vault ? readableText(*deps_.vault, text) : text;
}

QCoro::Task<SynthesisResult> HomeController::synthesizeProject(QString projectId) {
    const LifeToken alive = guard_.token();
    try {
        // The store's flag, not the list's map, which may predate a lock made elsewhere.
        const std::optional<ProjectModel> project = co_await deps_.projects->getProjectById(projectId);
        // Checked before any note is read, so a closed locked project ends here and nothing of it
        // goes to the language model.
        if (project && project->isLocked && !deps_.vault->hasKey()) co_return SynthesisResult::locked();
        const QList<VoiceNote> notes = co_await deps_.notes->getNotesByProject(projectId);
        QStringList transcripts;
        for (const VoiceNote& note : notes)
            // A text that did not open stays marked: it goes nowhere.
            if (note.transcript && !note.transcript->isEmpty() && !VaultCipher::isEncrypted(note.transcript))
                transcripts << *note.transcript;
        // Notes without a usable transcript were left out above. If none remains, the model is not
        // called, even if the project has open tasks.
        if (transcripts.isEmpty()) co_return SynthesisResult::noTranscripts();
        QStringList openTasks;
        const QList<Task> tasks = co_await deps_.tasks->getTasksForProject(projectId);
        for (const Task& task : tasks)
            if (!task.isCompleted) openTasks << task.title;
        // The throw lands in the catch below and becomes a failed result, so callers need not
        // handle exceptions.
        if (!deps_.makeLlm || !deps_.database) throw std::runtime_error("no language-model client");
        // Held in the coroutine itself, so the client lives until the awaited answer is in.
        const std::unique_ptr<LLMService> llm = deps_.makeLlm();
        const LLMResponse response = co_await llm->synthesizeProject(transcripts, openTasks);
        if (!response.hasText())
            co_return response.errorMessage() ? SynthesisResult::failed(response)
                                              : SynthesisResult::failed(QStringLiteral("Unknown error"));
        // A separate copy: this one may be sealed for storage, while the caller receives the plain
        // text from the response.
        QString stored = *response.content();
        // Drawn from sealed notes, it is sealed like them.
        if (project && project->isLocked) {
            const std::optional<QString> sealed = deps_.vault->encryptText(stored);
            // The key can vanish during the long wait for the model. Throwing here comes before
            // the save, so the text of a locked project is not written unsealed.
            if (!sealed) throw std::runtime_error("the vault closed before the synthesis could be sealed");
            stored = *sealed;
        }
        co_await deps_.database->saveProjectSynthesis(projectId, stored);
        // Follows the save, so the reload reads the project with its new synthesis. If the page
        // has closed, the result is still stored and returned.
        if (alive) co_await refresh();
        co_return SynthesisResult::success(*response.content());
    } catch (...) {
        const QString error = errorText();
        log(QStringLiteral("Error synthesizing project: ") + error);
        co_return SynthesisResult::failed(std::current_exception(), error);
    }
}

}  // namespace quillora
