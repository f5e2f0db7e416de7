#pragma once

namespace quillora {

// What the tray shows.
enum class DesktopState { ready, recording, processing };

enum class DesktopHotkey { capsLock };

}  // namespace quillora
