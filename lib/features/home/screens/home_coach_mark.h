#pragma once

#include <QObject>

namespace quillora {

class CoachMarkOverlayController;
class HomeController;
class TimerScheduler;

// The home screen's one coach mark: the microphone hint in a bubble below the recording
// panel, the first time the notes list has loaded empty. It follows the list: a first
// note (or a list that hides the panel) takes the bubble away without remembering it.
class HomeCoachMark {
public:
    static constexpr int secondsShown = 6;

    // A hint that `home`'s state shows and hides, owned by `parent`.
    static CoachMarkOverlayController* create(HomeController& home, const QString& message, TimerScheduler& timers,
                                              QObject* parent);
    // The list has loaded, holds no note, and the recording panel is on screen.
    static bool wanted(const HomeController& home);
};

}  // namespace quillora
