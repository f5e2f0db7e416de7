#pragma once

namespace quillora {

// The sync section's own QML pieces, in the module "Quillora": `SyncSection` (the
// section as the settings screen and its own page show it) and `SyncPassphraseDialog`.
class SyncViews {
public:
    static void registerQmlTypes();
};

}  // namespace quillora
