#pragma once

#include <QString>
#include <QStringList>
#include <optional>

typedef struct _XDisplay Display;

namespace quillora::test {

// The X server's keyboard as a user at the desktop works it: keys pressed through XTest
// (what xdotool does), the CapsLock lock read through XKB, the focus set with xdotool.
class XKeyboard {
public:
    XKeyboard();
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    // Presses or releases a key by its X name ("Caps_Lock"); returns once the server has it.
    void key(const char* keysymName, bool down);
    bool capsLocked();
    // Toggles the lock until it reads `locked`.
    void setCapsLock(bool locked);

    // Runs xdotool; its standard output, trimmed, or none when it failed.
    static std::optional<QString> xdotool(const QStringList& arguments);
    // Gives the keyboard focus to the window and checks the server took it.
    static bool focus(unsigned long window);
    static unsigned long focusedWindow();

private:
    Display* display_ = nullptr;
};

}  // namespace quillora::test
