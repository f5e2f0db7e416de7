/*
 * Builds the tiles of a projects page from repository counts and runs the actions on a project as
 * coroutines. Creating, editing, deleting and locking a project continue into load(), which
 * refills userProjects_, tiles_ and tileRows_ and emits changed(). find() and project() answer
 * from that last load, so an id it did not bring is unknown to them. Work on a locked project's
 * notes first passes openProjectNotes(), freeProject() or consentToClearCopy(), which ask for the
 * password through prompt_. The page can be destroyed during a wait, so tasks hold a LifeToken
 * that tells them afterwards whether it still exists.
 */
#include "features/projects/screens/projects_screen_controller.h"

#include <QColor>

#include "core/database/app_database.h"
#include "core/database/pseudo_view_ids.h"
#include "core/services/cleanup/trash_cleanup_service.h"
#include "core/services/export/project_export_service.h"
#include "core/services/security/vault_service.h"
#include "core/utils/calendar_day.h"
#include "core/widgets/snackbar_queue.h"
#include "core/widgets/vault_password_form.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/notes/synthesis_notes.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/services/notes/readable_note.h"
#include "core/services/notes/unencrypted_copy_consent.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {

// These are ARGB values. The leading FF is the alpha byte, which tile() keeps through
// QColor::fromRgba; with 00 there the colour would be fully transparent.
constexpr quint32 accent = 0xFF00D4FF;
constexpr quint32 brown = 0xFF795548;
constexpr quint32 trashRed = 0xFFEF5350;

// The caught failure in the interface's language; its own words go to the log under `what`.
QString caughtText(const L10n& l10n, const char* what) {
    // std::current_exception() is null outside a handler, so this must be called from within a
    // catch block, as the callers here do.
    return loggedErrorText(l10n, std::current_exception(), QStringLiteral("[Projects] ") + QLatin1String(what));
}

// A missing text and an empty one count alike as absent, which lets the tile flags and
// viewSynthesisTask() treat both as "no synthesis".
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace

ProjectsScreenController::ProjectsScreenController(Dependencies deps, QString selectedProjectId, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), selected_(std::move(selectedProjectId)), tileRows_(this) {}

QStringList ProjectsScreenController::iconChoices() {
    // Some of these icons are several code points long, such as a symbol followed by a variation
    // selector, so the list is cut at the spaces and not character by character. A new icon needs
    // exactly one space around it, or an empty choice appears.
    static const QStringList icons = QString::fromUtf8("📁 📂 📋 📝 💼 🎯 ⭐ 🔖 🏠 💡 🎨 🎵 📚 🔬 💻 📱 🚀 ⚙️ 🛠️ 📊 💰 🎓 ✈️ 🏃")
                                         .split(QLatin1Char(' '));
    return icons;
}

QStringList ProjectsScreenController::colorChoices() {
    return {"#6366F1", "#8B5CF6", "#EC4899", "#EF4444", "#F97316", "#EAB308",
            "#22C55E", "#14B8A6", "#06B6D4", "#3B82F6", "#6B7280"};
}

L10n ProjectsScreenController::texts() const {
    // Resolved anew on each call; without a language scope the texts fall back to English. Tasks
    // that show several texts keep one copy so that they stay in one language.
    return deps_.l10n ? deps_.l10n->current() : lookupL10n(QStringLiteral("en"));
}

void ProjectsScreenController::say(const QString& text, const QString& kind) {
    // Without a message queue the text is dropped silently.
    if (deps_.messages) deps_.messages->show({text, kind});
}

// Searches the user's own projects from the last load(), so a system list's id gives nullopt. The
// answer is a copy on purpose: callers use it after waits, during which load() may have cleared
// and refilled userProjects_.
std::optional<ProjectModel> ProjectsScreenController::find(const QString& id) const {
    for (const ProjectModel& p : userProjects_)
        if (p.id == id) return p;
    return std::nullopt;
}

QVariantMap ProjectsScreenController::tile(const QString& kind, const std::optional<ProjectModel>& project,
                                           const QString& id, const QString& name, const QString& icon, quint32 color,
                                           int count) const {
    QVariantMap result;
    // The "all" tile has an empty id, and its result carries invalid variants for id, name and
    // icon, so choosing it reads as no project. Its own name and icon still stand in the outer
    // map.
    result.insert(QStringLiteral("id"), id.isEmpty() ? QVariant() : QVariant(id));
    result.insert(QStringLiteral("name"), id.isEmpty() ? QVariant() : QVariant(name));
    result.insert(QStringLiteral("icon"), id.isEmpty() ? QVariant() : QVariant(icon));
    // A null and an empty QString compare equal, so with nothing selected the "all" tile is the
    // highlighted one.
    QVariantMap t{{"kind", kind}, {"id", id}, {"name", name}, {"icon", icon}, {"color", QColor::fromRgba(color)}, {"colorValue", color}, {"count", count},
                  {"highlighted", selected_ == id}, {"result", result}};
    // System tiles are built with nullopt and lack these keys altogether, so a reader must expect
    // them to be missing there.
    if (project) {
        t.insert(QStringLiteral("locked"), project->isLocked);
        t.insert(QStringLiteral("hasSynthesis"), present(project->synthesisText));
        // The date depends on the text: a timestamp left without a synthesis text gives an empty
        // string.
        t.insert(QStringLiteral("synthesizedAt"),
                 present(project->synthesisText) && project->synthesizedAt ? texts().formats().date(CalendarDay::of(*project->synthesizedAt)) : QString());
        t.insert(QStringLiteral("hasContext"), present(project->context));
        t.insert(QStringLiteral("context"), project->context.value_or(QString()));
        t.insert(QStringLiteral("colorText"), project->color);
    }
    return t;
}

QCoro::Task<void> ProjectsScreenController::load() {
    // Taken before the first wait; afterwards it tells whether `this` may still be touched.
    const LifeToken alive = guard_.token();
    // Announced before the queries start, so a reload also shows as loading while the old tiles
    // stay in place.
    loading_ = true;
    emit changed();
    try {
        // A page closed meanwhile takes its dependencies with it: stop at once.
        ProjectsRepository& projects = *deps_.projects;
        NotesRepository& notes = *deps_.notes;
        const QList<ProjectModel> all = co_await projects.getAllProjects();
        if (!alive) co_return;
        // Each list's count is what that list shows when opened, locked notes included
        // only while the vault is open (a locked project's tile counts its own notes,
        // which its list shows after the password).
        const NotesDao::ListedCounts listed = co_await notes.countListedNotes();
        if (!alive) co_return;
        const int archive = listed.archived;
        const int trashed = listed.trashed;
        const auto trash = co_await projects.getTrashProject();
        if (!alive) co_return;
        const auto scratchpad = co_await projects.getScratchpadProject();
        if (!alive) co_return;
        int scratchpadCount = 0;
        // A missing scratchpad keeps the count at 0 and costs no query; its tile is left out
        // further down. The calls list works the same way.
        if (scratchpad) scratchpadCount = co_await projects.getNotesCountForProject(scratchpad->id);
        if (!alive) co_return;
        const auto calls = co_await projects.getCallsProject();
        if (!alive) co_return;
        int callsCount = 0;
        if (calls) callsCount = co_await projects.getNotesCountForProject(calls->id);
        if (!alive) co_return;

        // The members are replaced only now, with the last wait behind. Nothing suspends from here
        // to changed(), so the page does not get to see half-filled lists, and a query that failed
        // earlier leaves the previous tiles standing.
        userProjects_.clear();
        for (const ProjectModel& p : all)
            if (!p.isSystem) userProjects_ << p;
        trashCount_ = trashed;
        const int allCount = listed.allNotes;

        const L10n l = texts();
        // The order of insertion is the order on the page: the system lists first, then the user's
        // projects as the repository returned them.
        tiles_.clear();
        tiles_ << tile(QStringLiteral("all"), std::nullopt, QString(), l.allNotes(), QString::fromUtf8("📋"), accent, allCount);
        tiles_ << tile(QStringLiteral("archive"), std::nullopt, PseudoViewIds::archive, l.archivedNotes(), QString::fromUtf8("🗄️"), brown,
                       archive);
        if (scratchpad)
            tiles_ << tile(QStringLiteral("scratchpad"), std::nullopt, scratchpad->id, l.scratchpadProjectName(),
                           scratchpad->icon, scratchpad->colorValue(), scratchpadCount);
        if (calls)
            tiles_ << tile(QStringLiteral("calls"), std::nullopt, calls->id, l.callsProjectName(), calls->icon,
                           calls->colorValue(), callsCount);
        // The trash project's row decides only whether the tile appears. Its id is the pseudo
        // view's and its count comes from the listed notes, not from that row.
        if (trash)
            tiles_ << tile(QStringLiteral("trash"), std::nullopt, PseudoViewIds::trash, l.trash(), QString::fromUtf8("🗑️"), trashRed, trashed);
        for (const ProjectModel& p : userProjects_)
            tiles_ << tile(QStringLiteral("project"), p, p.id, p.name, p.icon, p.colorValue(), p.notesCount);
        QList<QVariantMap> rows;
        for (const QVariant& t : tiles_) {
            QVariantMap row = t.toMap();
            // The row's identity across reloads: kind and id joined by a colon. A project with id
            // "p1" gets "project:p1", and the "all" tile, whose id is empty, gets "all:". The kind
            // keeps a system list and a project apart even if their ids were equal.
            row.insert(QStringLiteral("key"), row.value("kind").toString() + QLatin1Char(':') + row.value("id").toString());
            rows << row;
        }
        tileRows_.setRows(rows);
    } catch (const std::exception&) {
        if (!alive) co_return;
        say(texts().errorLoading(caughtText(texts(), "Loading")), QStringLiteral("error"));
    }
    // Reached after a reported failure too, so the loading state ends in both cases.
    loading_ = false;
    emit changed();
}

// The kind is compared as well as the id, so a system list's id gives an empty map, as an unknown
// one does.
QVariantMap ProjectsScreenController::project(const QString& id) const {
    for (const QVariant& t : tiles_)
        if (t.toMap().value(QStringLiteral("kind")) == QLatin1String("project") && t.toMap().value("id") == id)
            return t.toMap();
    return {};
}

// The shared path of simple edits: run the work, say how it went, reload. `work` is taken by value
// because a lambda coroutine reads its captures from the closure object, not from its own frame;
// the copy in this frame keeps them alive until the work is done.
QCoro::Task<void> ProjectsScreenController::change(std::function<QCoro::Task<void>()> work, QString confirmation) {
    const LifeToken alive = guard_.token();
    try {
        co_await work();
        if (!alive) co_return;
        // An empty confirmation makes success silent.
        if (!confirmation.isEmpty()) say(confirmation, QStringLiteral("info"));
    } catch (const std::exception&) {
        if (!alive) co_return;
        say(texts().error(caughtText(texts(), "Action")), QStringLiteral("error"));
    }
    // Runs after a failure as well, so the tiles show what is really stored and not what the user
    // tried to store.
    co_await load();
}

QCoro::Task<bool> ProjectsScreenController::createProjectTask(QString name, QString icon, QString color) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return false;
    // Copied to a local so that the lambda captures the repository pointer and not `this`; the
    // write then does not depend on the page once it is running.
    ProjectsRepository* projects = deps_.projects;
    // Named first: GCC 12 mishandles a lambda made inside a co_await expression.
    std::function<QCoro::Task<void>()> work = [=]() -> QCoro::Task<void> {
        // The repository takes the colour before the icon, while this task takes the icon first.
        // All three are strings, so the compiler would not notice a swap.
        co_await projects->createProject(trimmed, color, icon);
    };
    co_await change(work, texts().projectCreated());
    // Says only that the name was accepted. change() has caught and shown any failure of the write
    // itself.
    co_return true;
}

bool ProjectsScreenController::createProject(const QString& name, const QString& icon, const QString& color) {
    // The task checks this too, but its answer comes through a wait, and QML needs one at once. A
    // name of spaces alone trims to nothing and gives false.
    if (name.trimmed().isEmpty()) return false;
    // A QCoro task starts running when called and goes on after its returned handle is dropped, so
    // the invokables can start one without awaiting it.
    createProjectTask(name, icon, color);
    return true;
}

bool ProjectsScreenController::editProject(const QString& id, const QString& name, const QString& icon,
                                           const QString& color) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return false;
    ProjectsRepository* projects = deps_.projects;
    // Name, icon and colour are written together even if just one was edited, so the caller must
    // pass the current values of the others.
    ProjectUpdate update;
    update.name = trimmed;
    update.icon = icon;
    update.color = color;
    // The result is not awaited: true means that the name was valid, and a failed update shows up
    // as a message from change().
    change([=]() -> QCoro::Task<void> { co_await projects->updateProject(id, update); }, texts().projectUpdated());
    return true;
}

void ProjectsScreenController::saveContext(const QString& id, const QString& text) {
    const QString trimmed = text.trimmed();
    // Text of nothing but whitespace clears the context instead of storing an empty one, and the
    // user then reads the message for clearing.
    if (trimmed.isEmpty()) return clearContext(id);
    AppDatabase* db = deps_.database;
    change([=]() -> QCoro::Task<void> { co_await db->saveProjectContext(id, trimmed); }, texts().contextSaved());
}

void ProjectsScreenController::clearContext(const QString& id) {
    AppDatabase* db = deps_.database;
    change([=]() -> QCoro::Task<void> { co_await db->clearProjectContext(id); }, texts().contextCleared());
}

void ProjectsScreenController::deleteProject(const QString& id) { deleteProjectTask(id); }

// The id is taken by value, as in the other tasks: a reference could point to a string that its
// caller has already destroyed when the coroutine resumes.
QCoro::Task<void> ProjectsScreenController::deleteProjectTask(QString id) {
    const LifeToken alive = guard_.token();
    const auto target = find(id);
    if (!target) co_return;
    // A locked project's notes are opened first: without the project they would stay
    // sealed under a lock nobody can remove any more.
    if (target->isLocked) {
        // freeProject() asks for the password if it needs one and reports its own errors. Unless
        // it answers true the project is kept, and the reload shows its present state.
        const bool freed = co_await freeProject(id);
        if (!alive) co_return;
        if (!freed) {
            co_await load();
            co_return;
        }
    }
    ProjectsRepository* projects = deps_.projects;
    std::function<QCoro::Task<void>()> work = [=]() -> QCoro::Task<void> { co_await projects->deleteProject(id); };
    co_await change(work, texts().projectDeleted());
}

void ProjectsScreenController::emptyTrash() {
    const LifeToken alive = guard_.token();
    ProjectsScreenController* const self = this;
    TrashCleanupService* trash = deps_.trash;
    NotesRepository* notes = deps_.notes;
    // The state travels as parameters because they are copied into the coroutine's frame. Captures
    // would live in this temporary closure, which is gone at the end of the statement while the
    // coroutine may still be waiting.
    [](LifeToken alive, ProjectsScreenController* self, TrashCleanupService* trash, NotesRepository* notes) -> QCoro::Task<void> {
        // Collected before anything is deleted: the cleanup gets these ids as the notes to keep,
        // so emptying the trash spares notes that are hidden at the moment.
        const QSet<QString> hidden = co_await notes->hiddenNoteIds();
        const int deleted = co_await trash->emptyTrashKeeping(hidden);
        if (!alive) co_return;
        // The lists are reloaded before the message, so the new counts are there when it appears.
        // The number is what the cleanup reported deleted, so three notes add " (3)" to the text.
        co_await self->load();
        if (!alive) co_return;
        self->say(self->texts().trashEmptied() + QStringLiteral(" (") + QString::number(deleted) + QLatin1Char(')'),
                  QStringLiteral("info"));
    }(alive, self, trash, notes);
}

// Makes a vault ready for use: a first-time vault gets a new password and is set up, an existing
// one goes through unlockVault(). It needs deps_.vault to be set; openProjectNotes() checks that
// before calling.
QCoro::Task<bool> ProjectsScreenController::openVault() {
    const LifeToken alive = guard_.token();
    VaultService& vault = *deps_.vault;
    try {
        const bool setUp = co_await vault.isSetUp();
        if (!setUp) {
            const auto password = co_await prompt_->ask(VaultPasswordForm::Setup);
            // No password means that the user closed the form; nothing has been set up then, and
            // nothing is said.
            if (!alive || !password) co_return false;
            co_await vault.setUp(*password);
            if (!alive) co_return false;
            say(texts().vaultEnabled(), QStringLiteral("success"));
            co_return true;
        }
        const bool open = co_await unlockVault();
        // An opened vault counts as success only while the page is still there to go on with the
        // work.
        co_return (open && alive);
    } catch (const std::exception&) {
        if (alive) say(texts().error(caughtText(texts(), "Unlocking")), QStringLiteral("error"));
        co_return false;
    }
}

QCoro::Task<bool> ProjectsScreenController::unlockVault() {
    VaultService* vault = deps_.vault;
    if (vault->isUnlocked()) co_return true;
    // The prompt receives the check itself rather than one password, so it can try several
    // entries. The closure holds just the vault pointer and needs nothing of the page.
    const VaultPasswordPrompt::Check check = [vault](QString password) { return vault->unlock(password); };
    const VaultPasswordPrompt::Unlock unlocked = co_await prompt_->unlock(check);
    // No member is touched after the wait, so no token is needed here; the callers test their own.
    co_return unlocked == VaultPasswordPrompt::Unlock::opened;
}

// Tries the removal first and asks for the password only if the vault answers that it is locked,
// then tries once more. True means that the lock is gone; deleteProjectTask() relies on this
// before it deletes the project.
QCoro::Task<bool> ProjectsScreenController::freeProject(QString id) {
    using Removal = VaultService::LockRemoval;
    const LifeToken alive = guard_.token();
    VaultService* vault = deps_.vault;
    try {
        Removal outcome = co_await vault->removeProjectLock(id);
        if (outcome == Removal::vaultLocked) {
            const bool open = co_await unlockVault();
            if (!alive || !open) co_return false;
            outcome = co_await vault->removeProjectLock(id);
        }
        if (!alive) co_return false;
        // Sealed by another vault, the texts cannot be opened with this one's password, so there
        // is no further attempt. Outcomes other than this one and `removed` give false without a
        // message.
        if (outcome == Removal::otherVault) {
            say(texts().vaultLockOtherDevice(), QStringLiteral("error"));
            co_return false;
        }
        co_return outcome == Removal::removed;
    } catch (const VaultWorkInterrupted&) {
        // Handlers are tried in order, so the interrupted work is caught ahead of the general case
        // to get its own message.
        if (alive) say(texts().vaultWorkInterrupted(caughtText(texts(), "Vault work")), QStringLiteral("error"));
    } catch (const std::exception&) {
        if (alive) say(texts().error(caughtText(texts(), "Unlocking")), QStringLiteral("error"));
    }
    co_return false;
}

QCoro::Task<bool> ProjectsScreenController::openProjectNotes(ProjectModel project) {
    // An unlocked project, or a vault that is already open, passes without a prompt or a wait.
    if (!project.isLocked || (deps_.vault && deps_.vault->isUnlocked())) co_return true;
    const LifeToken alive = guard_.token();
    // With no vault at all `open` stays false, and a locked project ends at the locked message
    // below.
    bool open = deps_.vault != nullptr;
    if (open) open = co_await openVault();
    if (!alive) co_return false;
    // The state is read again after the wait: the prompt's success alone is not enough if the
    // vault is not open now. Listeners are told of the opening before the caller starts its work.
    if (open && deps_.vault->isUnlocked()) {
        if (deps_.vaultUnlocked) deps_.vaultUnlocked(true);
        co_return true;
    }
    say(texts().vaultProjectLocked(), QStringLiteral("error"));
    co_return false;
}

QCoro::Task<bool> ProjectsScreenController::consentToClearCopy() {
    const LifeToken alive = guard_.token();
    ProjectsScreenController* const self = this;
    VaultService* vault = deps_.vault;
    // Without a vault no password can be proved, so consent is refused.
    if (!vault) co_return false;
    // This lambda is itself a coroutine with captures. It is safe to suspend because `ask` is a
    // local of this frame, which lasts until obtain() has finished.
    const UnencryptedCopyConsent::Ask ask = [alive, self](UnencryptedCopyConsent::Prove prove) -> QCoro::Task<bool> {
        if (!alive) co_return false;
        const VaultPasswordPrompt::Unlock unlocked = co_await self->prompt_->unlock(prove);
        co_return unlocked == VaultPasswordPrompt::Unlock::opened;
    };
    // Checks the password with provesPassword() and not with unlock(), since the question is asked
    // even when the vault is already open.
    const UnencryptedCopyConsent::Prove prove = [vault](QString password) { return vault->provesPassword(password); };
    const UnencryptedCopyConsent::Say say = [alive, self](const QString& text, const QString& kind) {
        if (alive) self->say(text, kind);
    };
    // May be called after the page has gone, so it then answers in English instead of reading the
    // page's scope.
    const std::function<L10n()> texts = [alive, self] { return alive ? self->texts() : lookupL10n(QStringLiteral("en")); };
    const bool allowed = co_await UnencryptedCopyConsent::obtain(ask, prove, say, texts);
    if (!alive) co_return false;
    if (allowed && deps_.vaultUnlocked) deps_.vaultUnlocked(true);
    co_return allowed;
}

void ProjectsScreenController::lockProject(const QString& id) { lockProjectTask(id); }
void ProjectsScreenController::removeLock(const QString& id) { removeLockTask(id); }

// The order matters: the vault is opened, the project locked, the locked-note cache refreshed,
// listeners told, and the tiles counted last, when all of that is in effect.
QCoro::Task<void> ProjectsScreenController::lockProjectTask(QString id) {
    const LifeToken alive = guard_.token();
    const bool open = co_await openVault();
    if (!open || !alive) co_return;
    try {
        co_await deps_.vault->lockProject(id);
    } catch (const std::exception&) {
        // A failure is reported but does not end the task: the cache and the tiles are still
        // brought in line with what was stored.
        if (alive) say(texts().vaultWorkInterrupted(caughtText(texts(), "Vault work")), QStringLiteral("error"));
    }
    if (!alive) co_return;
    co_await deps_.notes->refreshLockedNoteCache({});
    if (!alive) co_return;
    if (deps_.vaultUnlocked) deps_.vaultUnlocked(true);
    co_await load();
}

QCoro::Task<void> ProjectsScreenController::removeLockTask(QString id) {
    const LifeToken alive = guard_.token();
    // The answer is ignored because the refresh below is wanted either way; freeProject() has
    // already said what went wrong.
    co_await freeProject(id);
    if (!alive) co_return;
    co_await deps_.notes->refreshLockedNoteCache({});
    if (!alive) co_return;
    // Passes the actual state and not a plain true as after locking: the lock may have been
    // removed, or the prompt cancelled, with the vault still closed.
    if (deps_.vaultUnlocked) deps_.vaultUnlocked(deps_.vault->isUnlocked());
    co_await load();
}

void ProjectsScreenController::exportZip(const QString& id, bool includeAudio) { exportZipTask(id, includeAudio); }

QCoro::Task<void> ProjectsScreenController::exportZipTask(QString id, bool includeAudio) {
    const LifeToken alive = guard_.token();
    // The copy supplies icon, name and lock state to the end, even after the page and its lists
    // are gone.
    const auto target = find(id);
    if (!target) co_return;
    const bool open = co_await openProjectNotes(*target);
    if (!open || !alive) co_return;
    const L10n l = texts();
    emit busyStarted(l.exportingProject());
    try {
        const ProjectExportResult result = co_await deps_.exports->exportProject(id, includeAudio);
        if (!alive) co_return;
        // Ended before sharing starts, so the progress dialog does not stand over the share sheet.
        emit busyEnded();
        // A success without a path counts as a failure too, since there would be no file to share.
        if (!result.success || !result.filePath) {
            say(l.exportProjectError(result.error.value_or(l.unknownError())), QStringLiteral("error"));
            co_return;
        }
        const QString path = *result.filePath;
        // Gives the shared file a line such as "📁 Trip - " followed by the note count and the size
        // in the interface's format.
        const QString text = target->icon + QLatin1Char(' ') + target->name + QStringLiteral(" - ") +
                             l.exportProjectStats(result.notesCount, l.formats().dataSize(result.fileSize));
        // Kept apart from the page: the archive goes even when the page closed meanwhile.
        const LockedExportRegistry lockedExports = deps_.lockedExports;
        // A failed share is held back until the archive of a locked project has been discarded;
        // thrown at once, it would skip that step.
        std::exception_ptr failure;
        QStringList saved;
        try {
            saved = co_await deps_.shareFile(path, text);
        } catch (...) {
            failure = std::current_exception();
        }
        // A locked project's archive carries its texts sealed but not its recordings: it lives only while shared.
        if (target->isLocked) lockedExports.discard(path);
        // From here the failure takes the same way to the user as one of the export itself,
        // through the outer handler.
        if (failure) std::rethrow_exception(failure);
        // A cancelled save wrote nothing and says nothing.
        if (alive && !saved.isEmpty()) say(l.fileSavedTo(saved.join(QStringLiteral(", "))), QStringLiteral("info"));
    } catch (const std::exception&) {
        if (!alive) co_return;
        emit busyEnded();
        say(l.exportProjectError(caughtText(l, "Archive export")), QStringLiteral("error"));
    }
}

void ProjectsScreenController::shareAsText(const QString& id) { shareAsTextTask(id); }

QCoro::Task<void> ProjectsScreenController::shareAsTextTask(QString id) {
    const LifeToken alive = guard_.token();
    ProjectsScreenController* const self = this;
    // Page, token and id are parameters here for the same reason as in emptyTrash(): they must
    // live in the coroutine's frame.
    co_await [](LifeToken alive, ProjectsScreenController* self, QString id) -> QCoro::Task<void> {
        const auto target = self->find(id);
        if (!target) co_return;
        // A locked project's text is its notes in clear: it goes only with the password.
        bool allowed = false;
        // A locked project needs the password even with the vault open. For the other case
        // openProjectNotes() answers true at once, as the project is not locked.
        if (target->isLocked)
            allowed = co_await self->consentToClearCopy();
        else
            allowed = co_await self->openProjectNotes(*target);
        if (!allowed || !alive) co_return;
        const L10n l = self->texts();
        emit self->busyStarted(l.exportingProject());
        try {
            const QString type = co_await self->deps_.exportContentType();
            if (!alive) co_return;
            const ProjectTextExportResult result = co_await self->deps_.exports->exportProjectAsText(id, type, l);
            if (!alive) co_return;
            emit self->busyEnded();
            if (!result.success || !result.text) {
                self->say(result.error.value_or(l.unknownError()), QStringLiteral("error"));
                co_return;
            }
            // The subject is icon and name, as in "📁 Trip". The confirmation follows only if the
            // sharing did not throw and the page is still open.
            co_await self->deps_.shareText(*result.text, target->icon + QLatin1Char(' ') + target->name);
            if (alive) self->say(l.copiedToClipboard(), QStringLiteral("info"));
        } catch (const std::exception&) {
            if (!alive) co_return;
            emit self->busyEnded();
            self->say(caughtText(l, "Text export"), QStringLiteral("error"));
        }
    }(alive, self, id);
}

void ProjectsScreenController::synthesize(const QString& id) { synthesizeTask(id); }

QCoro::Task<void> ProjectsScreenController::synthesizeTask(QString id) {
    const LifeToken alive = guard_.token();
    const auto target = find(id);
    // Synthesis is an optional dependency; without it, as for an unknown id, the task ends before
    // any prompt or progress dialog.
    if (!target || !deps_.synthesize) co_return;
    const bool open = co_await openProjectNotes(*target);
    if (!open || !alive) co_return;
    const L10n l = texts();
    emit busyStarted(l.synthesizing());
    try {
        const SynthesisResult result = co_await deps_.synthesize(id);
        if (!alive) co_return;
        emit busyEnded();
        // The answers are tested from the most specific down. A success that carries no synthesis
        // text passes all three tests and ends as an error in the last branch.
        if (result.isLocked()) {
            say(l.vaultProjectLocked(), QStringLiteral("error"));
        } else if (result.hasNoTranscripts()) {
            say(l.noNotesToSynthesize(), QStringLiteral("error"));
        } else if (result.isSuccess() && result.synthesis()) {
            // The note is stored first because openNote needs its id.
            const VoiceNote note = co_await deps_.notes->createSynthesisNote(id, target->name, *result.synthesis(), l);
            if (!alive) co_return;
            say(l.synthesisSavedAsNote(), QStringLiteral("info"));
            emit openNote(note.id);
        } else {
            say(result.errorMessage() ? result.errorText(l) : l.unknownError(), QStringLiteral("error"));
        }
    } catch (const std::exception&) {
        if (!alive) co_return;
        emit busyEnded();
        say(caughtText(l, "Import"), QStringLiteral("error"));
    }
}

void ProjectsScreenController::viewSynthesis(const QString& id) { viewSynthesisTask(id); }

// Opens the newest synthesis note. When the project has none, the synthesis text kept on the
// project itself is turned into a note, and that one is opened.
QCoro::Task<void> ProjectsScreenController::viewSynthesisTask(QString id) {
    const LifeToken alive = guard_.token();
    ProjectsScreenController* const self = this;
    co_await [](LifeToken alive, ProjectsScreenController* self, QString id) -> QCoro::Task<void> {
        const auto target = self->find(id);
        if (!target) co_return;
        // Closed, the project's notes are hidden and a new synthesis note would be stored in clear.
        const bool open = co_await self->openProjectNotes(*target);
        if (!open || !alive) co_return;
        try {
            const QList<VoiceNote> notes = co_await self->deps_.notes->getNotesByProject(id);
            if (!alive) co_return;
            // The newest one: the list puts pinned notes first, so its order says nothing.
            std::optional<VoiceNote> last = SynthesisNotes::newest(notes);
            if (!last) {
                // Neither a note nor a stored text: there is nothing to show.
                if (!present(target->synthesisText)) {
                    self->say(self->texts().noNotesToSynthesize(), QStringLiteral("error"));
                    co_return;
                }
                const std::optional<QString> stored = target->synthesisText;
                // With a vault the stored text is read through it; without one it is taken as it
                // stands.
                const QString text =
                    (self->deps_.vault ? readableText(*self->deps_.vault, stored) : stored).value_or(QString());
                // Text that is still sealed after the reading must stop here, or the ciphertext
                // would be saved as the body of a new note.
                if (VaultCipher::isEncrypted(text)) {
                    self->say(self->texts().vaultProjectLocked(), QStringLiteral("error"));
                    co_return;
                }
                last = co_await self->deps_.notes->createSynthesisNote(id, target->name, text, self->texts());
                if (!alive) co_return;
            }
            // Both ways meet here with `last` set: the note found or the one just created.
            emit self->openNote(last->id);
        } catch (const std::exception&) {
            if (alive) self->say(self->texts().error(caughtText(self->texts(), "Action")), QStringLiteral("error"));
        }
    }(alive, self, id);
}

}  // namespace quillora
