/*
 * Gathers the services a note page works with from the provider container and hands them to a new
 * controller. They are read as references and passed on mostly as plain pointers, so they must
 * outlive the page. The vault unlock and the clipboard are passed as callables. Only a page that
 * comes with a snackbar queue sets the message host of the model work service; without one, the
 * host set earlier stays.
 */
#include "features/note_detail/screens/note_detail_page_factory.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/providers/app_providers.h"
#include "core/services/notes/note_detail_controller.h"
#include "app/providers/note_detail_provider.h"
#include "core/providers/provider_container.h"
#include "core/services/security/vault_service.h"
#include "core/services/notes/note_model_work.h"
#include "app/providers/note_model_work_provider.h"
#include "app/providers/player_notifier_provider.h"

namespace quillora {

NoteDetailPageController* NoteDetailPageFactory::create(ProviderContainer& c, NoteDetailPageController::Route route,
                                                        HomeListHooks* home, SnackbarQueue* snackbars,
                                                        QObject* parent) {
    NoteDetailPageController::Dependencies d;
    // The one provider read with a key: the note's id selects the controller. It has to be read
    // before the route is moved from below.
    d.controller = &c.read(noteDetailProvider, route.noteId);
    d.notes = &c.read(notesRepositoryProvider);
    d.tags = &c.read(tagsRepositoryProvider);
    d.projects = &c.read(projectsRepositoryProvider);
    d.tasks = &c.read(tasksRepositoryProvider);
    d.styles = &c.read(writingStyleRepositoryProvider);
    d.settings = &c.read(settingsServiceProvider);
    VaultService* vault = &c.read(vaultServiceProvider);
    d.vault = vault;
    // Captures the pointer by value, since the local variable is gone by the time the page asks to
    // unlock.
    d.unlockVault = [vault](QString password) { return vault->unlock(password); };
    d.queue = &c.read(transcriptionQueueProvider);
    d.database = &c.read(appDatabaseProvider);
    d.recorder = &c.read(audioRecorderServiceProvider);
    d.player = &c.read(playerProvider);
    d.tts = &c.read(ttsServiceProvider);
    d.home = home;
    d.work = &c.read(noteModelWorkProvider);
    // The window's bar, where work that outlives the page tells how it ended.
    if (snackbars) d.work->setMessageHost(snackbars);
    d.copyText = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    };
    d.snackbars = snackbars;
    // The usual QObject ownership applies: the parent deletes the page, and with a null parent the
    // caller has to.
    return new NoteDetailPageController(std::move(d), std::move(route), parent);
}

}  // namespace quillora
