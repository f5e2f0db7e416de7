/*
 * Assembles the home screen's controller from the container's repositories and services. The
 * factory reads the dependencies out of the container, fills one structure with them and moves it
 * into a shared controller. Locking the vault and making a language model client are passed as
 * functions, so they run when the controller calls them and not while it is built.
 */
#include "features/home/screens/home_provider.h"
#include "app/providers/llm_clients.h"

#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/llm/settings_service_llm_settings.h"
#include "core/services/llm_service.h"
#include "core/services/security/vault_service.h"
#include "features/home/screens/home_controller.h"

namespace quillora {

const Provider<HomeController> homeProvider(QStringLiteral("homeProvider"), [](ProviderContainer& c) {
    HomeController::Dependencies deps;
    deps.notes = &c.read(notesRepositoryProvider);
    deps.projects = &c.read(projectsRepositoryProvider);
    deps.tags = &c.read(tagsRepositoryProvider);
    deps.tasks = &c.read(tasksRepositoryProvider);
    deps.settings = &c.read(settingsServiceProvider);
    deps.merge = &c.read(noteMergeServiceProvider);
    deps.queue = &c.read(transcriptionQueueProvider);
    VaultService* vault = &c.read(vaultServiceProvider);
    deps.vault = vault;
    deps.lockVault = [vault] { vault->lock(); };
    deps.database = &c.read(appDatabaseProvider);
    ProviderContainer* container = &c;
    // Holds the container's address, so it must not be called once the container is gone.
    deps.makeLlm = [container] { return LlmClients::make(*container); };
    return std::make_shared<HomeController>(std::move(deps));
});

}  // namespace quillora
