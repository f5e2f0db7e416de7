#pragma once

namespace quillora {

// Registers the interpreter's panels, picker and side button in the QML module
// "Quillora" (idempotent); its pages and their tests call it before loading a page.
class TranslatorViews {
public:
    static void registerQmlTypes();
};

}  // namespace quillora
