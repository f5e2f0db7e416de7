#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/utils/life_guard.h"
#include "core/utils/timer_waits.h"

namespace quillora {

class TimerHandle;
class TimerScheduler;

// The state of a one-time hint bubble beside a control: once `show` holds and the hint
// was never seen, it waits half a second, becomes visible and dismisses itself after
// `secondsShown`. A dismissal (a tap or the time running out) remembers the hint as seen;
// `show` turning false while visible only hides it, so it can come back on a later run.
// It decides once per instance.
class CoachMarkOverlayController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString coachMarkId READ coachMarkId CONSTANT)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool show READ show WRITE setShow NOTIFY showChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool below READ below CONSTANT)
    Q_PROPERTY(int fadeMs READ fadeMs CONSTANT)
    Q_PROPERTY(int offset READ offset CONSTANT)
public:
    static constexpr int delayMs = 500;
    static constexpr int fadeDurationMs = 300;

    // `below`: the bubble sits below the child (bottom centre), else above it.
    CoachMarkOverlayController(QString id, QString message, bool below, int secondsShown, TimerScheduler& timers,
                               QObject* parent = nullptr);
    ~CoachMarkOverlayController() override;

    QString coachMarkId() const { return id_; }
    QString message() const { return message_; }
    void setMessage(const QString& message);
    bool show() const { return show_; }
    void setShow(bool show);
    bool isVisible() const { return visible_; }
    bool isDecided() const { return decided_; }
    bool below() const { return below_; }
    int fadeMs() const { return fadeDurationMs; }
    // How far the bubble's far edge reaches beyond the child's edge.
    int offset() const { return 60; }

    // A tap on the bubble.
    Q_INVOKABLE void dismiss();

signals:
    void messageChanged();
    void showChanged();
    void visibleChanged();

private:
    QCoro::Task<void> _checkShouldShow();
    QCoro::Task<void> _dismiss();
    void _hide();
    void setVisible(bool visible);

    QString id_;
    QString message_;
    bool below_;
    int secondsShown_;
    TimerScheduler& timers_;
    bool show_ = false;
    bool decided_ = false;
    bool visible_ = false;
    std::shared_ptr<TimerHandle> dismissTimer_;
    TimerWaits waits_;
    LifeGuard guard_;
};

}  // namespace quillora
