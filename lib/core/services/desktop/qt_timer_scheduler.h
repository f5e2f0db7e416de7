#pragma once

#include <QObject>

#include "core/utils/timer_scheduler.h"

namespace quillora {

// Timers on Qt's event loop; pending timers die with the scheduler.
class QtTimerScheduler : public TimerScheduler {
public:
    QtTimerScheduler();
    ~QtTimerScheduler() override;
    std::shared_ptr<TimerHandle> start(int milliseconds, std::function<void()> callback) override;

private:
    QObject owner_;
};

}  // namespace quillora
