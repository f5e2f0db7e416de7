/*
 * Opens the other pages from the home screen, acts on what a closed page leaves behind, and
 * unlocks the vault. Pages are opened through one injected push function, with arguments built
 * from the home controller's current state. When a page closes, the home data is refreshed; the
 * projects page's answer is applied as the new filter before that. Unlocking tries the cached key
 * with biometrics, then the password, and marks the vault open on the home controller only after
 * one of them succeeded.
 */
#include "features/home/screens/home_navigation.h"

#include <QTimer>

#include "core/database/pseudo_view_ids.h"
#include "core/widgets/routes.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "core/widgets/vault_password_form.h"
#include "features/home/screens/home_controller.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/audio/player_notifier.h"
#include "core/notes/repositories/projects_repository.h"
#include "l10n/l10n.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {
void log(const QString& line) { Logger::print(QStringLiteral("[HOME] ") + line); }

// Makes a missing step, a refusal and an exception all come back as false, so callers can chain
// vault steps without handling failures themselves.
QCoro::Task<bool> ask(const std::function<QCoro::Task<bool>()>& step) {
    if (!step) co_return false;
    try {
        co_return co_await step();
    } catch (...) {
        log(QStringLiteral("Vault step failed: ") + exceptionText(std::current_exception()));
        co_return false;
    }
}
}  // namespace

HomeNavigation::HomeNavigation(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

// From here on the tokens read false, which is what the checks after the waits look for.
HomeNavigation::~HomeNavigation() { guard_.end(); }

// False means either that no push function was given or that the function itself answered false.
bool HomeNavigation::push(const QString& route, const QVariantMap& arguments) {
    if (!deps_.push) return false;
    return deps_.push(route, arguments);
}

// A failure is logged and goes no further, so a caller awaiting this carries on normally.
QCoro::Task<void> HomeNavigation::reloadNotes() {
    try {
        co_await deps_.home->loadNotes();
    } catch (...) {
        log(QStringLiteral("Reload failed: ") + exceptionText(std::current_exception()));
    }
}

// The note page ------------------------------------------------------------------------

void HomeNavigation::openNote(const QString& noteId) { openNoteAsync(noteId); }

// Playback is stopped first, then the note is read from the store rather than trusted from the
// list. A read that throws leaves the note empty and so ends in a reload too, without opening the
// page.
QCoro::Task<void> HomeNavigation::openNoteAsync(QString noteId) {
    const LifeToken alive = guard_.token();
    if (deps_.player && deps_.player->state().isPlaying) co_await deps_.player->stop();
    if (!alive) co_return;
    std::optional<VoiceNote> fresh;
    try {
        fresh = co_await deps_.notes->getNoteById(noteId);
    } catch (...) {
        log(QStringLiteral("Note not read: ") + exceptionText(std::current_exception()));
    }
    if (!alive) co_return;
    if (!fresh) {
        // Deleted elsewhere since the list was read.
        co_await reloadNotes();
        co_return;
    }
    // Read after the waits, with none between here and the push, so the ids and the index describe
    // the same list. With a, b and c shown, opening b gives index 1, because the size is taken
    // before the id is added. A note that is not in the list keeps -1 and is pushed without an
    // index.
    const HomeState& state = deps_.home->state();
    QStringList ids;
    int index = -1;
    for (const VoiceNote& note : state.notes) {
        if (note.id == noteId) index = int(ids.size());
        ids << note.id;
    }
    QVariantMap arguments{{QStringLiteral("noteId"), noteId}, {QStringLiteral("noteIds"), ids}};
    if (index >= 0) arguments.insert(QStringLiteral("index"), index);
    if (state.currentProjectId) arguments.insert(QStringLiteral("projectId"), *state.currentProjectId);
    push(Routes::noteDetail, arguments);
}

// The other pages ----------------------------------------------------------------------

void HomeNavigation::openProjects() {
    QVariantMap arguments;
    if (const auto& current = deps_.home->state().currentProjectId)
        arguments.insert(QStringLiteral("selectedProjectId"), *current);
    push(Routes::projects, arguments);
}

void HomeNavigation::openTasks() { push(Routes::tasks); }

void HomeNavigation::openSettings(const QString& section) {
    push(Routes::settings, section.isEmpty() ? QVariantMap() : QVariantMap{{QStringLiteral("section"), section}});
}

void HomeNavigation::openDailyDigest() { push(Routes::digest); }

void HomeNavigation::openTranslator() { push(Routes::translator); }

void HomeNavigation::onPageClosed(const QString& route, const QVariant& result) {
    // This answer ends in a refresh of its own, so the general one below is skipped.
    if (route == Routes::projects) {
        applyProjectsResult(result);
        return;
    }
    // Any page may have changed what the header counts (a tag, a task, a note moved or
    // a project locked on the note page, tasks done on the tasks page, keys in the
    // settings): the list, the tags, the badge and the projects are read again, after
    // the next frame, so that the page's own last writes are in the store.
    QTimer::singleShot(0, this, [this] { deps_.home->refresh(); });
}

// Tells three answers apart: none, a request to record, and a project to show. The controller
// pointer is copied because this object may go during a wait.
QCoro::Task<void> HomeNavigation::applyProjectsResult(QVariant result) {
    const LifeToken alive = guard_.token();
    HomeController* home = deps_.home;
    // The projects page may have made, renamed or deleted projects: the menu and the
    // chip need them as they are now, whatever the page answered.
    if (!result.isValid() || result.isNull()) {
        co_await home->refresh();
        co_return;
    }
    const QVariantMap answer = result.toMap();
    if (answer.value(QStringLiteral("action")).toString() == QLatin1String("record")) {
        // Recording starts before the refresh is awaited, and the filter stays as it was.
        if (deps_.startRecording) deps_.startRecording();
        co_await home->refresh();
        co_return;
    }
    // Missing and empty values both become none, so an answer without an id hands none to the
    // filter and stamps no project.
    const auto text = [&answer](const char* key) -> std::optional<QString> {
        const QString value = answer.value(QLatin1String(key)).toString();
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    const std::optional<QString> id = text("id");
    // Pseudo lists are not stored projects, so their use is not stamped. A failed stamp is only
    // logged, and the filter is still applied.
    if (id && !PseudoViewIds::contains(*id) && deps_.projects) {
        try {
            co_await deps_.projects->updateLastUsed(*id);
        } catch (...) {
            log(QStringLiteral("Last use not stamped: ") + exceptionText(std::current_exception()));
        }
        if (!alive) co_return;
    }
    // Set before the refresh, so that the refresh already works with the new choice.
    home->setProjectFilter(id, text("name"), text("icon"));
    co_await home->refresh();
}

// The vault ----------------------------------------------------------------------------

void HomeNavigation::unlockVault() { unlockVaultAsync(); }

// The steps must all answer yes, in this order; the first no, failure or missing step gives false,
// and the caller falls back to the password. Checking the cached key first avoids asking for
// biometrics when there is no key to open with.
QCoro::Task<bool> HomeNavigation::unlockWithoutPassword() {
    const Vault& vault = deps_.vault;
    const bool cached = co_await ask(vault.hasCachedKey);
    if (!cached) co_return false;
    const bool available = co_await ask(vault.biometricAvailable);
    if (!available) co_return false;
    const QString reason = texts().vaultBiometricUnlock();
    std::function<QCoro::Task<bool>()> authenticate;
    // Binds the reason, since the helper takes a step without arguments. Without an authenticate
    // function the step stays empty, which counts as a no.
    if (vault.authenticate) authenticate = [&vault, reason]() { return vault.authenticate(reason); };
    const bool authenticated = co_await ask(authenticate);
    if (!authenticated) co_return false;
    co_return co_await ask(vault.unlockWithBiometric);
}

// Only reports the prompt's answer: the home controller's vault flag is not set here.
QCoro::Task<bool> HomeNavigation::askPassword(VaultPasswordPrompt::Check check) {
    const VaultPasswordPrompt::Unlock unlocked = co_await prompt_->unlock(check);
    co_return unlocked == VaultPasswordPrompt::Unlock::opened;
}

QCoro::Task<bool> HomeNavigation::unlockVaultAsync() {
    const VaultPasswordPrompt::Unlock unlocked = co_await unlockOffering(QString());
    co_return unlocked == VaultPasswordPrompt::Unlock::opened;
}

// Gives the prompt a second choice and hands back its whole answer, not just whether the vault
// opened.
QCoro::Task<VaultPasswordPrompt::Unlock> HomeNavigation::unlockForRecordingAsync() {
    co_return co_await unlockOffering(texts().vaultRecordToInbox());
}

QCoro::Task<VaultPasswordPrompt::Unlock> HomeNavigation::unlockOffering(QString alternative) {
    using Unlock = VaultPasswordPrompt::Unlock;
    const LifeToken alive = guard_.token();
    const bool withoutPassword = co_await unlockWithoutPassword();
    if (!alive) co_return Unlock::cancelled;
    if (!withoutPassword) {
        VaultPasswordPrompt::Check check = deps_.vault.unlock;
        // Without an unlock function the prompt still opens, but whatever password is entered is
        // answered with false.
        if (!check) check = [](QString) -> QCoro::Task<bool> { co_return false; };
        Unlock answer = Unlock::cancelled;
        // A prompt that throws counts as cancelled; the error is logged, and shown when there is a
        // snackbar queue.
        try {
            answer = co_await prompt_->unlock(check, alternative);
        } catch (...) {
            if (!alive) co_return Unlock::cancelled;
            const QString text = texts().error(
                loggedErrorText(texts(), std::current_exception(), QStringLiteral("[HOME] Vault unlock")));
            if (deps_.snackbars) deps_.snackbars->show({text, QStringLiteral("error"), 4000, {}, {}, {}});
            co_return Unlock::cancelled;
        }
        // If this object went meanwhile, the answer is cancelled whatever the prompt said, even
        // opened, because the flag below can no longer be set.
        if (!alive || answer != Unlock::opened) co_return alive ? answer : Unlock::cancelled;
    }
    // Biometrics and password meet here, so the flag is raised in one place for both.
    deps_.home->setVaultUnlocked(true);
    co_return Unlock::opened;
}

}  // namespace quillora
