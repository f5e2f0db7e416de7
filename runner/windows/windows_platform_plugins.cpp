// The native halves of the platform facilities, linked to the program; each library
// exports one registration entry point taking its registrar.
#include "platform_plugins.h"

namespace quillora {

// These are declared by hand, so a name or parameter type that differs from the definition shows
// up as a link error, not a compile error: the table below takes the address of each function. A
// new plugin needs both a declaration here and a row in the table; a declaration alone registers
// nothing.
void RegisterDeepLinkPlugin(PluginRegistrar& registrar);
void RegisterConnectivityPlugin(PluginRegistrar& registrar);
void RegisterSecureStoragePlugin(PluginRegistrar& registrar);
void RegisterTimeZonePlugin(PluginRegistrar& registrar);
void RegisterTextToSpeechPlugin(PluginRegistrar& registrar);
void RegisterWebRtcMediaPlugin(PluginRegistrar& registrar);
void RegisterGlobalHotkeyPlugin(PluginRegistrar& registrar);
void RegisterAudioPlayerPlugin(PluginRegistrar& registrar);
void RegisterWebRtcRoomsPlugin(PluginRegistrar& registrar);
void RegisterLocalAuthPlugin(PluginRegistrar& registrar);
void RegisterPermissionsPlugin(PluginRegistrar& registrar);
void RegisterAudioRecorderPlugin(PluginRegistrar& registrar);
void RegisterScreenInfoPlugin(PluginRegistrar& registrar);
void RegisterShareSheetPlugin(PluginRegistrar& registrar);
void RegisterSqlitePlugin(PluginRegistrar& registrar);
void RegisterTrayPlugin(PluginRegistrar& registrar);
void RegisterUrlLauncherPlugin(PluginRegistrar& registrar);
void RegisterWindowManagerPlugin(PluginRegistrar& registrar);

// Pairs a plugin name with the function that registers it: nineteen rows for the eighteen
// functions above. The extra row, CrashReportPlugin, holds a null pointer, so code that walks the
// list must test the function before calling it. The vector is built on the first call, once even
// if threads race for it.
const std::vector<PlatformPlugin>& platformPlugins() {
    static const std::vector<PlatformPlugin> plugins{
        {"DeepLinkPlugin", &RegisterDeepLinkPlugin},
        {"ConnectivityPlugin", &RegisterConnectivityPlugin},
        {"SecureStoragePlugin", &RegisterSecureStoragePlugin},
        {"TimeZonePlugin", &RegisterTimeZonePlugin},
        {"TextToSpeechPlugin", &RegisterTextToSpeechPlugin},
        {"WebRtcMediaPlugin", &RegisterWebRtcMediaPlugin},
        {"GlobalHotkeyPlugin", &RegisterGlobalHotkeyPlugin},
        {"AudioPlayerPlugin", &RegisterAudioPlayerPlugin},
        {"WebRtcRoomsPlugin", &RegisterWebRtcRoomsPlugin},
        {"LocalAuthPlugin", &RegisterLocalAuthPlugin},
        {"PermissionsPlugin", &RegisterPermissionsPlugin},
        {"AudioRecorderPlugin", &RegisterAudioRecorderPlugin},
        {"ScreenInfoPlugin", &RegisterScreenInfoPlugin},
        // The crash-report client needs its registrar to exist but registers nothing with it.
        {"CrashReportPlugin", nullptr},
        {"ShareSheetPlugin", &RegisterShareSheetPlugin},
        {"SqlitePlugin", &RegisterSqlitePlugin},
        {"TrayPlugin", &RegisterTrayPlugin},
        {"UrlLauncherPlugin", &RegisterUrlLauncherPlugin},
        {"WindowManagerPlugin", &RegisterWindowManagerPlugin},
    };
    // Later calls return the same object, so a caller can keep the reference without copying the
    // list.
    return plugins;
}

}  // namespace quillora
