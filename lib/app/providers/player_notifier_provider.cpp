/*
 * Creates the playback state over the container's audio player and leaves its deletion to the
 * event loop.
 */
#include "app/providers/player_notifier_provider.h"

#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/audio/player_notifier.h"

namespace quillora {

const Provider<PlayerNotifier> playerProvider(QStringLiteral("playerProvider"), [](ProviderContainer& c) {
    auto* notifier = new PlayerNotifier(c.watch(audioPlayerServiceProvider));
    // A notifier released inside one of its own signals is thus not destroyed mid-call.
    return std::shared_ptr<PlayerNotifier>(notifier, [](PlayerNotifier* n) { n->deleteLater(); });
});

}  // namespace quillora
