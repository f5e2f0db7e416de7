#include "core/services/desktop/qt_timer_scheduler.h"

#include <QPointer>
#include <QTimer>

namespace quillora {
namespace {

class QtTimerHandle : public TimerHandle {
public:
    explicit QtTimerHandle(QTimer* timer) : timer_(timer) {}
    void cancel() override {
        if (timer_) {
            // A timer due in this turn of the loop would still fire before its deletion.
            timer_->stop();
            timer_->deleteLater();
        }
        timer_ = nullptr;
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

}  // namespace

QtTimerScheduler::QtTimerScheduler() = default;
QtTimerScheduler::~QtTimerScheduler() = default;

std::shared_ptr<TimerHandle> QtTimerScheduler::start(int milliseconds, std::function<void()> callback) {
    auto* timer = new QTimer(&owner_);
    timer->setSingleShot(true);
    // The desktop's waits are short ones the user feels (the hold time, the pause before
    // the paste): a coarse timer may end them 5% early or late.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, callback = std::move(callback)] {
        timer->deleteLater();
        callback();
    });
    timer->start(milliseconds);
    return std::make_shared<QtTimerHandle>(timer);
}

}  // namespace quillora
