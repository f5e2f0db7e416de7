#pragma once

namespace quillora {

// Registers the note page's sections, sheets and dialogs in the QML module "Quillora"
// (idempotent); the page and its tests call it before loading the page.
class NoteDetailViews {
public:
    static void registerQmlTypes();
};

}  // namespace quillora
