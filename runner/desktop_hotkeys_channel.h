#pragma once

#include <functional>

#include "keyboard_hook.h"
#include "native_method_channel.h"
#include "sound_player.h"

namespace quillora {

// The runner's end of com.quillora/desktop_hotkeys over a KeyboardHook and a SoundPlayer:
// answers the application's calls and sends it the CapsLock and Pause edges.
class DesktopHotkeysChannel {
public:
    static constexpr const char* kChannelName = "com.quillora/desktop_hotkeys";

    // `showWindow` brings the main window forward and answers whether it could.
    DesktopHotkeysChannel(NativeMessenger& messenger, KeyboardHook& hook, SoundPlayer& sound,
                          std::function<bool()> showWindow);
    ~DesktopHotkeysChannel();

    // Sends the method of one key edge to the application (no answer awaited).
    void dispatchKeyEvent(KeyboardHook::Key key, bool down);

private:
    void handleMethodCall(const MethodCall& call, const NativeMethodChannel::ResponseHandler& respond);

    NativeMethodChannel channel_;
    KeyboardHook& hook_;
    SoundPlayer& sound_;
    std::function<bool()> showWindow_;
};

}  // namespace quillora
