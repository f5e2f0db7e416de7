/*
 * Runs each new request through three coroutines: askSystem waits for the previous request and
 * asks the system, forward passes the answer on unless the timer came first, and release makes
 * room for the next request. They meet in the `system` future and in two shared flags. No lock
 * guards the static state, so the calls belong on one thread.
 */
#include "core/helpers/permission_gate.h"

#include <QPromise>
#include <qcoro/qcorofuture.h>

#include "core/helpers/microphone_permission.h"
#include "core/services/desktop/qt_timer_scheduler.h"

namespace quillora {

namespace {
// An already finished future, so that the first request does not wait for a predecessor.
QFuture<void> completedFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}
}  // namespace

QFuture<void> PermissionGate::_pending = completedFuture();

void PermissionGate::setSystemRequest(SystemRequest request) { systemRequest_ = std::move(request); }
void PermissionGate::setTimers(TimerScheduler* timers) { timers_ = timers; }

TimerScheduler& PermissionGate::timers() {
    static QtTimerScheduler qtTimers;
    return timers_ ? *timers_ : qtTimers;
}

QFuture<PermissionStatus> PermissionGate::request() {
    if (const auto it = _inFlight.constFind(Permission::microphone); it != _inFlight.constEnd()) return *it;

    auto timedOut = std::make_shared<bool>(false);
    auto answer = std::make_shared<QPromise<PermissionStatus>>();
    answer->start();
    const QFuture<PermissionStatus> system = answer->future();
    askSystem(_pending, timedOut, answer);

    // The callers get a promise of their own because the timer may answer them while the system
    // request is still open. If the system takes 70 seconds, they are told denied at 60, a caller
    // at 65 gets that same future, and a new request can start only after 70.
    auto caller = std::make_shared<QPromise<PermissionStatus>>();
    caller->start();
    auto settled = std::make_shared<bool>(false);
    auto timer = timers().start(static_cast<int>(timeout.count()), [caller, settled, timedOut] {
        if (*settled) return;
        *settled = true;
        *timedOut = true;
        caller->addResult(PermissionStatus::denied);
        caller->finish();
    });
    std::function<void()> cancelTimer = [timer] { timer->cancel(); };
    forward(system, caller, settled, cancelTimer);

    const QFuture<PermissionStatus> result = caller->future();
    // Must come before release: when the system has answered already, release runs through at
    // once, and an entry inserted after it would stay and answer later requests with the old
    // status.
    _inFlight.insert(Permission::microphone, result);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    _pending = done->future();
    release(system, done);
    return result;
}

// The arguments are taken by value, since the coroutine can outlive the call that started it.
QCoro::Task<void> PermissionGate::askSystem(QFuture<void> previous, std::shared_ptr<bool> timedOut,
                                            std::shared_ptr<QPromise<PermissionStatus>> answer) {
    co_await previous;
    try {
        PermissionStatus status = PermissionStatus::denied;
        // A request whose caller already gave up does not bother the user.
        if (!*timedOut) {
            // This copy keeps the function object, and whatever a lambda captured, alive until the
            // answer is in, even if setSystemRequest replaces the original meanwhile.
            SystemRequest ask = systemRequest_;
            if (!ask) {
                auto permission = std::make_shared<MicrophonePermission>();
                ask = [permission] { return permission->request(); };
            }
            auto asking = ask();
            status = co_await asking;
        }
        answer->addResult(status);
    } catch (...) {
        // Nobody awaits this task, so a failure travels through the promise, where both forward
        // and release find it.
        answer->setException(std::current_exception());
    }
    answer->finish();
}

QCoro::Task<void> PermissionGate::forward(QFuture<PermissionStatus> system,
                                          std::shared_ptr<QPromise<PermissionStatus>> caller,
                                          std::shared_ptr<bool> settled, std::function<void()> cancelTimer) {
    std::exception_ptr failure;
    PermissionStatus status = PermissionStatus::denied;
    try {
        status = co_await system;
    } catch (...) {
        failure = std::current_exception();
    }
    // The timer has already finished the callers' promise; a late answer is dropped.
    if (*settled) co_return;
    *settled = true;
    cancelTimer();
    if (failure) {
        caller->setException(failure);
    } else {
        caller->addResult(status);
    }
    caller->finish();
}

QCoro::Task<void> PermissionGate::release(QFuture<PermissionStatus> system, std::shared_ptr<QPromise<void>> done) {
    try {
        co_await system;
    } catch (...) {
        // The callers of this request see the failure; the next request starts afresh.
    }
    _inFlight.remove(Permission::microphone);
    done->finish();
}

}  // namespace quillora
