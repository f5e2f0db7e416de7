#pragma once

#include <vector>

#include "plugin_registrar.h"

namespace quillora {

struct PlatformPlugin {
    const char* registrarName;
    // Null for a facility whose registrar is only requested (nothing registers with it).
    void (*registerWith)(PluginRegistrar& registrar);
};

// The native halves of the platform facilities, in the order they must be attached:
// deep links, connectivity, secure storage, time zone, text-to-speech, WebRTC media,
// global hotkeys, audio player, WebRTC rooms, local authentication, permissions, audio
// recorder, screen information, crash reports (registrar only), share sheet, SQLite,
// tray, URL launcher, window manager. Each platform defines the list.
const std::vector<PlatformPlugin>& platformPlugins();

// Attaches every facility of platformPlugins() to `registry`, once, before the runner's
// own channels exist, so the application's first call finds them.
void registerPlatformPlugins(PluginRegistry& registry);

}  // namespace quillora
