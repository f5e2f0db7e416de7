#pragma once

#include <QString>

namespace quillora {

// A transcript handed to the desktop: on the clipboard, and where the windowing system has
// one, in the primary selection too, which some terminals paste (Shift+Insert, the middle
// button) instead of the clipboard.
class ClipboardText {
public:
    static void copy(const QString& text);
};

}  // namespace quillora
