// On Linux every facility's platform half is Qt inside the application library, so there
// is no native library to attach: the registrars are still handed out in the common order,
// and a facility that gains a native half here registers on its own registrar.
#include "platform_plugins.h"

namespace quillora {

const std::vector<PlatformPlugin>& platformPlugins() {
    static const std::vector<PlatformPlugin> plugins{
        {"DeepLinkPlugin", nullptr},       {"ConnectivityPlugin", nullptr},  {"SecureStoragePlugin", nullptr},
        {"TimeZonePlugin", nullptr},       {"TextToSpeechPlugin", nullptr},  {"WebRtcMediaPlugin", nullptr},
        {"GlobalHotkeyPlugin", nullptr},   {"AudioPlayerPlugin", nullptr},   {"WebRtcRoomsPlugin", nullptr},
        {"LocalAuthPlugin", nullptr},      {"PermissionsPlugin", nullptr},   {"AudioRecorderPlugin", nullptr},
        {"ScreenInfoPlugin", nullptr},     {"CrashReportPlugin", nullptr},   {"ShareSheetPlugin", nullptr},
        {"SqlitePlugin", nullptr},         {"TrayPlugin", nullptr},          {"UrlLauncherPlugin", nullptr},
        {"WindowManagerPlugin", nullptr},
    };
    return plugins;
}

}  // namespace quillora
