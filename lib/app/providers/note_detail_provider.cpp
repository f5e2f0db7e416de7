/*
 * Wires a note's controller to the repositories, settings and vault of the same container that
 * holds the controller, keyed by note id.
 */
#include "app/providers/note_detail_provider.h"

#include "app/providers/app_providers.h"
#include "core/services/notes/note_detail_controller.h"
#include "core/providers/provider_container.h"
#include "core/services/security/vault_service.h"

namespace quillora {

const ProviderFamily<NoteDetailController> noteDetailProvider(
    QStringLiteral("noteDetailProvider"), [](ProviderContainer& c, const QString& noteId) {
        NoteDetailController::Services services;
        // The controller gets plain addresses and owns none of these services, so each must stay
        // alive for as long as the controller uses it.
        services.notes = &c.read(notesRepositoryProvider);
        services.projects = &c.read(projectsRepositoryProvider);
        services.tags = &c.read(tagsRepositoryProvider);
        services.tasks = &c.read(tasksRepositoryProvider);
        services.settings = &c.read(settingsServiceProvider);
        // The struct is moved into the controller below, so a further service has to be set before
        // that.
        services.vault = &c.read(vaultServiceProvider);
        // Late queued loads must not meet a deleted controller.
        return std::shared_ptr<NoteDetailController>(new NoteDetailController(noteId, std::move(services)),
                                                     [](NoteDetailController* v) { v->deleteLater(); });
    });

}  // namespace quillora
