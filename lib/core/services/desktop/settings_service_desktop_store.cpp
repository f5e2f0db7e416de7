/*
 * Translates between the desktop layer's text settings and the boolean settings service.
 */
#include "core/services/desktop/settings_service_desktop_store.h"

#include "core/services/settings/settings_service.h"

namespace quillora {

QCoro::Task<std::optional<QString>> SettingsServiceDesktopStore::readSetting(QString key) {
    bool value = false;
    if (key == QStringLiteral("quick_notes_auto_copy")) value = co_await settings_.getQuickNotesAutoCopy();
    else if (key == QStringLiteral("desktop_auto_paste")) value = co_await settings_.getDesktopAutoPaste();
    else value = co_await settings_.getBoolSetting(key);
    // The answer is never empty, so a caller's own default for an absent key does not apply.
    co_return value ? QStringLiteral("true") : QStringLiteral("false");
}

QCoro::Task<void> SettingsServiceDesktopStore::writeSetting(QString key, QString value) {
    // Only the exact text "true" stores true; "TRUE" or "1" stores false.
    co_await settings_.setBoolSetting(key, value == QStringLiteral("true"));
}

}  // namespace quillora
