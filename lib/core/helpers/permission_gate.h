#pragma once

#include <QFuture>
#include <QMap>
#include <QPromise>
#include <memory>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

#include "core/helpers/permission_status.h"

namespace quillora {

class TimerScheduler;

// Serialises the requests for the microphone permission and bounds each by a time-out:
// concurrent callers share one request, at most one system request runs at a time, and
// a request that outlasts the time-out answers denied (the system request still runs to
// its end, and callers meanwhile get that same denied answer).
class PermissionGate {
public:
    enum class Permission { microphone };
    using SystemRequest = std::function<QCoro::Task<PermissionStatus>()>;

    static constexpr std::chrono::milliseconds timeout{60'000};

    // The microphone permission status; a failure of the system request reaches the
    // callers of that request.
    static QFuture<PermissionStatus> request();

    // The system side and the clock; by default the system's microphone permission and
    // Qt's timers. Meant to be set before the first request.
    static void setSystemRequest(SystemRequest request);
    static void setTimers(TimerScheduler* timers);

private:
    static QCoro::Task<void> askSystem(QFuture<void> previous, std::shared_ptr<bool> timedOut,
                                       std::shared_ptr<QPromise<PermissionStatus>> answer);
    static QCoro::Task<void> forward(QFuture<PermissionStatus> system,
                                     std::shared_ptr<QPromise<PermissionStatus>> caller,
                                     std::shared_ptr<bool> settled, std::function<void()> cancelTimer);
    static QCoro::Task<void> release(QFuture<PermissionStatus> system, std::shared_ptr<QPromise<void>> done);
    static TimerScheduler& timers();

    static inline QMap<Permission, QFuture<PermissionStatus>> _inFlight;
    static QFuture<void> _pending;
    static inline SystemRequest systemRequest_;
    static inline TimerScheduler* timers_ = nullptr;
};

}  // namespace quillora
