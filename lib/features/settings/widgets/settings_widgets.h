#pragma once

namespace quillora {

// The settings screen's own views (its tiles, sections, sheets and dialogs) as QML types
// of the module "Quillora".
class SettingsWidgets {
public:
    // Idempotent.
    static void registerQmlTypes();
};

}  // namespace quillora
