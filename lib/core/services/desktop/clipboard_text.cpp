#include "core/services/desktop/clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quillora {

void ClipboardText::copy(const QString& text) {
    auto* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // The queue and then the desktop service copy each dictation: a second claim of the
    // same text changes nothing but costs a round trip to the display server before the
    // paste can start.
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (mode == QClipboard::Selection && !clipboard->supportsSelection()) continue;
        const bool owned = mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
        if (owned && clipboard->text(mode) == text) continue;
        clipboard->setText(text, mode);
    }
}

}  // namespace quillora
