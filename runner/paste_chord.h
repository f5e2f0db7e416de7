#pragma once

#include <string>

namespace quillora {

// The keys that paste the clipboard into a window. Ctrl+V reaches most programs, but a
// terminal passes it to the shell as a control character (bash then waits to insert the
// next key literally): terminals paste with Ctrl+Shift+V, and the older ones only with
// Shift+Insert, which pastes the primary selection.
class PasteChord {
public:
    enum class Keys { ctrlV, ctrlShiftV, shiftInsert };

    // By the window's class (on X11 the two parts of WM_CLASS, instance and class), in any
    // case of letters; a window of no known terminal gets Ctrl+V.
    static Keys forWindowClass(const std::string& instance, const std::string& className);
    // "Ctrl+V", "Ctrl+Shift+V" or "Shift+Insert", for the log.
    static const char* name(Keys keys);
};

}  // namespace quillora
