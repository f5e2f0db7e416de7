#pragma once

#include <functional>
#include <memory>

namespace quillora {

// The system-wide watch on CapsLock and Pause/Break, with the key simulation the
// dictation needs. One implementation per platform, chosen at build time by `create`.
class KeyboardHook {
public:
    enum class Key { capsLock, pause };
    // Called on the thread that called start, once per edge: auto-repeats and a release
    // whose press came before the hook are not reported; injected CapsLock presses of
    // simulateCapsLockPress are not reported either. Keys are never swallowed.
    using KeyHandler = std::function<void(Key key, bool down)>;

    virtual ~KeyboardHook() = default;

    // Installs the hook (a running one is reinstalled); false when it cannot be installed.
    virtual bool start(KeyHandler handler) = 0;
    // Removes the hook; answers whether it was running.
    virtual bool stop() = 0;
    virtual bool isRunning() const = 0;

    // The CapsLock lock state as the application expects it: toggled at the press, so
    // while CapsLock is held this is the state the press leads to.
    virtual bool capsLockState() = 0;
    // Presses and releases CapsLock; `done` runs on the UI thread once the lock has
    // settled. The UI thread is not held meanwhile.
    virtual void simulateCapsLockPress(std::function<void()> done) = 0;
    // Ctrl+V into whichever window has the keyboard focus, a settling pause after the
    // call (the user's own keys are up by then); `done` runs on the UI thread once sent.
    virtual void simulatePaste(std::function<void()> done) = 0;

    static std::unique_ptr<KeyboardHook> create();
};

}  // namespace quillora
