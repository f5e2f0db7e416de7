/*
 * Holds the process-wide hint text provider, which answers nothing until it is replaced.
 */
#include "core/services/desktop/tray_hint_strings.h"

namespace quillora {

TrayHintLocalization& trayHintLocalizationProvider() {
    static TrayHintLocalization provider = [] { return std::optional<TrayHintStrings>(); };
    return provider;
}

}  // namespace quillora
