/*
 * Connects the application's method calls to the keyboard hook, the sound player and the window
 * callback, and sends key edges the other way over the same channel. The constructor installs the
 * call handler; startHotkeyListener then starts the hook, whose callback leads to
 * dispatchKeyEvent. Both callbacks hold this object, so the destructor detaches the one and stops
 * the other. The hook and the player are borrowed and must outlive this object.
 */
#include "desktop_hotkeys_channel.h"

#include <cstdio>

namespace quillora {

DesktopHotkeysChannel::DesktopHotkeysChannel(NativeMessenger& messenger, KeyboardHook& hook, SoundPlayer& sound,
                                             std::function<bool()> showWindow)
    : channel_(messenger, kChannelName), hook_(hook), sound_(sound), showWindow_(std::move(showWindow)) {
    channel_.setMethodCallHandler(
        [this](const MethodCall& call, NativeMethodChannel::ResponseHandler respond) { handleMethodCall(call, respond); });
    std::printf("[HOTKEY] Method channel initialized\n");
    std::fflush(stdout);
}

DesktopHotkeysChannel::~DesktopHotkeysChannel() {
    // The handler goes first, so no later call can start the hook again once it is stopped.
    channel_.setMethodCallHandler({});
    hook_.stop();
}

void DesktopHotkeysChannel::dispatchKeyEvent(KeyboardHook::Key key, bool down) {
    // Whatever is not CapsLock is reported as Pause, so a further key in the hook would need a
    // case of its own here.
    if (key == KeyboardHook::Key::capsLock) channel_.invokeMethod(down ? "onHotkeyDown" : "onHotkeyUp");
    else channel_.invokeMethod(down ? "onPauseDown" : "onPauseUp");
}

void DesktopHotkeysChannel::handleMethodCall(const MethodCall& call,
                                             const NativeMethodChannel::ResponseHandler& respond) {
    const std::string& method = call.method;
    if (method == "startHotkeyListener") {
        // Both keys are watched whatever "hotkey" asks for.
        const bool started = hook_.start([this](KeyboardHook::Key key, bool down) { dispatchKeyEvent(key, down); });
        if (started) {
            std::printf("[HOTKEY] Keyboard hook installed. Listening for: CapsLock + Pause/Break\n");
            std::fflush(stdout);
            respond(MethodResponse::success(EncodableValue(true)));
        } else {
            respond(MethodResponse::error("HOOK_FAILED", std::string("Failed to start keyboard hook")));
        }
    } else if (method == "stopHotkeyListener") {
        hook_.stop();
        respond(MethodResponse::success(EncodableValue(true)));
    } else if (method == "getCapsLockState") {
        respond(MethodResponse::success(EncodableValue(hook_.capsLockState())));
    } else if (method == "simulateCapsLockPress") {
        std::printf("[HOTKEY] Simulating CapsLock press/release\n");
        std::fflush(stdout);
        // The answer is sent from the hook's completion callback; respond is captured by copy
        // because the reference may be gone by then.
        hook_.simulateCapsLockPress([respond] { respond(MethodResponse::success(EncodableValue(true))); });
    } else if (method == "simulatePaste") {
        std::printf("[HOTKEY] Simulating Ctrl+V paste\n");
        std::fflush(stdout);
        hook_.simulatePaste([respond] { respond(MethodResponse::success(EncodableValue(true))); });
    } else if (method == "showWindow") {
        // An empty callback answers false; calling it would throw.
        respond(MethodResponse::success(EncodableValue(showWindow_ && showWindow_())));
    } else if (method == "playNotificationSound") {
        std::printf("[HOTKEY] Playing notification sound\n");
        std::fflush(stdout);
        // No map, no key or a value that is not a string all count as an empty path.
        const EncodableValue* path = call.arguments.find("path");
        const auto* text = path ? path->getIf<std::string>() : nullptr;
        respond(MethodResponse::success(EncodableValue(sound_.play(text ? *text : std::string()))));
    } else {
        respond(MethodResponse::notImplemented());
    }
}

}  // namespace quillora
