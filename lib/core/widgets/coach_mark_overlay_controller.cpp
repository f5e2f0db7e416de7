#include "core/widgets/coach_mark_overlay_controller.h"

#include <QDebug>

#include "core/helpers/coach_marks_service.h"
#include "core/utils/timer_scheduler.h"

namespace quillora {

CoachMarkOverlayController::CoachMarkOverlayController(QString id, QString message, bool below, int secondsShown,
                                                       TimerScheduler& timers, QObject* parent)
    : QObject(parent),
      id_(std::move(id)),
      message_(std::move(message)),
      below_(below),
      secondsShown_(secondsShown),
      timers_(timers),
      waits_(&timers) {}

CoachMarkOverlayController::~CoachMarkOverlayController() {
    guard_.end();
    if (dismissTimer_) dismissTimer_->cancel();
    waits_.end();
}

void CoachMarkOverlayController::setMessage(const QString& message) {
    if (message == message_) return;
    message_ = message;
    emit messageChanged();
}

void CoachMarkOverlayController::setShow(bool show) {
    if (show == show_) return;
    show_ = show;
    emit showChanged();
    if (show_ && !decided_) {
        auto deciding = _checkShouldShow();
        Q_UNUSED(deciding);
    } else if (!show_ && visible_) {
        _hide();
    }
}

void CoachMarkOverlayController::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    emit visibleChanged();
}

QCoro::Task<void> CoachMarkOverlayController::_checkShouldShow() {
    decided_ = true;
    const LifeToken alive = guard_.token();
    const QString id = id_;
    bool wanted = false;
    try {
        wanted = co_await CoachMarksService::shouldShow(id);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("[COACH_MARK] Could not read whether the hint was seen: ") + e.what();
        co_return;
    }
    if (!wanted || !alive || !show_) co_return;
    const bool timeUp = co_await waits_.delay(delayMs);
    if (!timeUp || !alive || !show_) co_return;
    setVisible(true);
    dismissTimer_ = timers_.start(secondsShown_ * 1000, [this, alive] {
        if (alive && visible_) dismiss();
    });
}

void CoachMarkOverlayController::dismiss() {
    if (!visible_) return;
    auto dismissing = _dismiss();
    Q_UNUSED(dismissing);
}

QCoro::Task<void> CoachMarkOverlayController::_dismiss() {
    if (dismissTimer_) dismissTimer_->cancel();
    const LifeToken alive = guard_.token();
    const QString id = id_;
    try {
        co_await CoachMarksService::markAsShown(id);
    } catch (const std::exception& e) {
        // The bubble still goes away; it may come back on a later run.
        qDebug().noquote() << QStringLiteral("[COACH_MARK] Could not remember the hint as seen: ") + e.what();
    }
    if (alive) setVisible(false);
}

void CoachMarkOverlayController::_hide() {
    if (dismissTimer_) dismissTimer_->cancel();
    setVisible(false);
}

}  // namespace quillora
