#pragma once

class QProcessEnvironment;

namespace quillora {

// Whether the program runs in a Wayland session: there the runner's keyboard hook and its
// paste, which work through X11, reach only the windows of X11 programs.
class WaylandSession {
public:
    static bool detect(const QProcessEnvironment& environment);
};

}  // namespace quillora
