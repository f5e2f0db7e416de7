#pragma once

namespace quillora {

// What the platform this build runs on offers beyond the window itself. Tips and help
// entries that lead to a facility the platform lacks are not shown: a desktop has no
// bubble drawn over other applications and no share sheet through which another
// application hands a voice message to this one.
struct PlatformFeatures {
    bool floatingBubble = false;
    bool shareIntoApp = false;

    // The platform of this build.
    static PlatformFeatures current();
};

}  // namespace quillora
