#pragma once

namespace quillora {

// Turns the key events of one hotkey into press and release edges. A held key repeats its
// key-down, which is no new press; and an event that a program injected (this one when it
// toggles CapsLock or pastes, or any other) is not the user's and changes nothing.
// Plain C++ so that the Windows hook and the tests share it.
class HotkeyEdgeTracker {
public:
    enum class Edge { none, pressed, released };

    Edge onEvent(bool keyDown, bool keyUp, bool injected) {
        if (injected) return Edge::none;
        if (keyDown && !held_) {
            held_ = true;
            return Edge::pressed;
        }
        if (keyUp && held_) {
            held_ = false;
            return Edge::released;
        }
        return Edge::none;
    }
    void reset() { held_ = false; }
    bool held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace quillora
