#pragma once

#include "paste_chord.h"

typedef struct _XDisplay Display;

namespace quillora {

// The paste keystroke on X11: the keys the focused window takes, told by its WM_CLASS,
// typed through XTest with every key released again.
class X11PasteKeys {
public:
    // The keys of the window that has the keyboard focus (or of the nearest of its
    // ancestors that names a class); Ctrl+V when none does.
    static PasteChord::Keys forFocusedWindow(Display* display);
    static void type(Display* display, PasteChord::Keys keys);
};

}  // namespace quillora
