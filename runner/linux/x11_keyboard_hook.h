#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "keyboard_hook.h"

typedef struct _XDisplay Display;

namespace quillora {

// Watches XInput2 raw key events on the root window from a thread with its own display
// connection, so every key of the session is seen whichever window has the focus and
// nothing is grabbed. Simulation goes through XTest, the lock state through XKB, on a
// second connection owned by the UI thread; a paste waits and types on a thread and a
// connection of its own, so a busy UI thread does not stretch its pause.
class X11KeyboardHook : public QObject, public KeyboardHook {
    Q_OBJECT
public:
    explicit X11KeyboardHook(QObject* parent = nullptr);
    ~X11KeyboardHook() override;

    bool start(KeyHandler handler) override;
    bool stop() override;
    bool isRunning() const override { return running_.load(); }
    bool capsLockState() override;
    void simulateCapsLockPress(std::function<void()> done) override;
    void simulatePaste(std::function<void()> done) override;

private:
    void hookThreadMain(Display* display);
    void handleRawKey(Display* display, int keycode, bool down);
    // Ends the simulated presses under way and tells their callers; `seen` when the hook saw
    // their keys go by, else the lock is read anew.
    void finishSimulatedPresses(bool seen);
    Display* controlDisplay();
    bool lockedNow(Display* display);

    void pasteThreadMain(std::function<void()> done);

    std::thread hookThread_;
    // The paste under way, if any; joined before the next one and on destruction.
    std::thread pasteThread_;
    int wakeFd_ = -1;
    std::atomic_bool running_{false};
    // CapsLock events still expected from our own simulated press; the hook skips them.
    std::atomic_int injectedCapsEvents_{0};
    // Written by the hook thread only, read by the UI thread.
    std::atomic_bool capsLockDown_{false};
    std::atomic_bool pauseDown_{false};
    // The lock state while CapsLock was last up: X turns the lock off only at the release,
    // so the state during a press says nothing about the state before it.
    std::atomic_bool lockBeforePress_{false};
    // The lock our simulated presses lead to, known before they are sent: a press and release
    // of a key that is up toggles the lock either way.
    std::atomic_bool lockAfterInjection_{false};
    int capsKeycode_ = 66;
    int pauseKeycode_ = 127;
    KeyHandler handler_;
    Display* control_ = nullptr;
    // UI thread only: the callers of simulated presses whose events the hook has yet to see.
    std::vector<std::function<void()>> pressesUnderWay_;
    QTimer* pressLimit_ = nullptr;
};

}  // namespace quillora
