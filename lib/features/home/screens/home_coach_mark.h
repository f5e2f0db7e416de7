#pragma once

#include <QObject>

class QWindow;

namespace quillora {

class CoachMarkOverlayController;
class HomeController;
class TimerScheduler;

// The home screen's one coach mark: the microphone hint in a bubble below the recording
// panel, the first time the notes list has loaded empty. It follows the list: a first
// note (or a list that hides the panel) takes the bubble away without remembering it, and
// so does a window that is not on screen (started in the tray, or hidden to it): a hint
// that timed out unseen would count as seen.
class HomeCoachMark {
public:
    static constexpr int secondsShown = 6;

    // A hint that `home`'s state and the visibility of `window` (when given) show and hide,
    // owned by `parent`.
    static CoachMarkOverlayController* create(HomeController& home, const QString& message, TimerScheduler& timers,
                                              QObject* parent, QWindow* window = nullptr);
    // The list has loaded, holds no note, and the recording panel is on screen.
    static bool wanted(const HomeController& home);
};

}  // namespace quillora
