#pragma once

namespace quillora {

// Makes the shared views of lib/core/widgets, the theme, the fixed keys and the
// navigator's types known to QML as the module "Quillora" (`import Quillora`).
// Idempotent; every engine that shows the app's pages relies on it.
class SharedWidgets {
public:
    static void registerQmlTypes();
};

}  // namespace quillora
