/*
 * Follows pointers by id from down to up and keeps, for each, the point farthest from its start;
 * up() removes the track and judges by that point.
 */
#include "features/onboarding/widgets/onboarding_press_tracker.h"

#include <QLineF>

namespace quillora {

double OnboardingPressTracker::distance(QPointF a, QPointF b) { return QLineF(a, b).length(); }

void OnboardingPressTracker::down(int pointerId, const QString& action, QPointF position, bool primaryOnly) {
    if (!primaryOnly) return;
    tracks_.insert(pointerId, Track{action, position, position});
}

void OnboardingPressTracker::move(int pointerId, QPointF position) {
    const auto it = tracks_.find(pointerId);
    if (it == tracks_.end()) return;
    // Coming back does not undo a drag: 20 and then 2 pixels from the start keeps 20, which
    // exceeds 18.
    if (distance(it->down, position) > distance(it->down, it->farthest)) it->farthest = position;
}

std::optional<QString> OnboardingPressTracker::up(int pointerId) {
    const auto it = tracks_.find(pointerId);
    if (it == tracks_.end()) return std::nullopt;
    const Track track = *it;
    tracks_.erase(it);
    if (distance(track.down, track.farthest) > maximumTravel) return std::nullopt;
    return track.action;
}

}  // namespace quillora
