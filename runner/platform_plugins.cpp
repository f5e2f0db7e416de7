/*
 * Attaches the platform's facilities in list order, requesting a registrar even for one without a
 * registration function.
 */
#include "platform_plugins.h"

namespace quillora {

void registerPlatformPlugins(PluginRegistry& registry) {
    for (const PlatformPlugin& plugin : platformPlugins()) {
        PluginRegistrar& registrar = registry.registrarForPlugin(plugin.registrarName);
        if (plugin.registerWith) plugin.registerWith(registrar);
    }
}

}  // namespace quillora
