#pragma once

#include <QHash>
#include <QPointF>
#include <QString>
#include <optional>

namespace quillora {

// Tells a press from a drag: a pointer that went down with the primary button alone and
// came up no farther than 18 logical pixels from where it went down (at any moment in
// between) was a press on the control it went down on.
class OnboardingPressTracker {
public:
    static constexpr double maximumTravel = 18.0;

    // `primaryOnly`: exactly the primary button was pressed.
    void down(int pointerId, const QString& action, QPointF position, bool primaryOnly);
    void move(int pointerId, QPointF position);
    // The action the press was on, or none for a drag or an unknown pointer.
    std::optional<QString> up(int pointerId);
    void cancel(int pointerId) { tracks_.remove(pointerId); }
    void clear() { tracks_.clear(); }
    int trackedCount() const { return static_cast<int>(tracks_.size()); }

private:
    struct Track {
        QString action;
        QPointF down;
        QPointF farthest;
    };
    static double distance(QPointF a, QPointF b);

    QHash<int, Track> tracks_;
};

}  // namespace quillora
