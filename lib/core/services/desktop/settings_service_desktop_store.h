#pragma once

#include "core/services/desktop/desktop_settings_store.h"

namespace quillora {

class SettingsService;

// The desktop switches over the application's settings service, which keeps its rows in
// memory: writing to the table behind its back would leave it stale. Every desktop key is
// a boolean; copying and pasting read with their on-when-absent defaults.
class SettingsServiceDesktopStore : public DesktopSettingsStore {
public:
    explicit SettingsServiceDesktopStore(SettingsService& settings) : settings_(settings) {}
    QCoro::Task<std::optional<QString>> readSetting(QString key) override;
    QCoro::Task<void> writeSetting(QString key, QString value) override;

private:
    SettingsService& settings_;
};

}  // namespace quillora
