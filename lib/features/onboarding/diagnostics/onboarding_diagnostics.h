#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <qcoro/qcorotask.h>

#include "core/utils/life_guard.h"
#include "features/onboarding/diagnostics/onboarding_action.h"
#include "features/onboarding/diagnostics/onboarding_async_operation.h"

namespace quillora {

class OnboardingDiagnosticsSink;
class TimerHandle;
class TimerScheduler;

// Watches the first-run pages for a user who is stuck: the same button pressed again and
// again without the page reacting (a rage click), an operation over its time limit, and
// an operation that fails. Each kind is reported at most once per subject and process
// run. Reporting never disturbs the pages: every failure of the sink is swallowed.
class OnboardingDiagnostics {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int rageClickCount = 3;
    static constexpr qint64 rageClickWindowMicros = 2'000'000;
    static constexpr int responseGraceMs = 750;
    static constexpr std::chrono::milliseconds defaultTimeLimit{5000};

    // The process-wide instance, reporting to the crash-report client.
    static OnboardingDiagnostics& instance();

    OnboardingDiagnostics(OnboardingDiagnosticsSink& sink, TimerScheduler& timers, Clock clock = {});
    ~OnboardingDiagnostics();
    OnboardingDiagnostics(const OnboardingDiagnostics&) = delete;
    OnboardingDiagnostics& operator=(const OnboardingDiagnostics&) = delete;

    // A tap on a tracked button: leaves a breadcrumb and arms the rage-click check.
    void recordInteraction(OnboardingAction action, int pageIndex);
    // The page reacted to that button.
    void recordResponse(OnboardingAction action);
    // The page changed or went away: every pending check is dropped.
    void recordPageResponse();

    // Runs `task` and passes its result or error on unchanged, reporting a time-out once it
    // runs past `timeLimit` and a failure when it fails.
    template <typename T>
    QCoro::Task<T> monitor(OnboardingAsyncOperation operation, QCoro::Task<T> task, int pageIndex,
                           std::chrono::milliseconds timeLimit = defaultTimeLimit);

    // The reported keys ("rage_click:skip"), for inspection.
    const QSet<QString>& reportedKeys() const { return reportedKeys_; }
    int pendingInteractionCount() const { return static_cast<int>(pending_.size()); }

private:
    struct PendingInteraction {
        int page = 0;
        QList<QDateTime> presses;  // oldest first
        std::shared_ptr<TimerHandle> timer;
    };

    // One watched operation; it may finish after the watcher is gone.
    struct Watch {
        std::shared_ptr<TimerHandle> timer;
        OnboardingDiagnostics* watcher;
        LifeToken watcherAlive;
        OnboardingAsyncOperation operation;
        int pageIndex;
    };

    Watch startWatch(OnboardingAsyncOperation operation, int pageIndex, std::chrono::milliseconds timeLimit);
    // Cancels the time limit and reports a failure, if any.
    static void endWatch(const Watch& watch, std::exception_ptr failure);
    void reportFailure(OnboardingAsyncOperation operation, int pageIndex, std::exception_ptr error);
    void _reportRageClick(OnboardingAction action);
    void _captureOnce(const QString& kind, const QString& subject, int pageIndex, const QVariantMap& data);
    QDateTime now() const;

    OnboardingDiagnosticsSink& sink_;
    TimerScheduler& timers_;
    Clock clock_;
    QMap<OnboardingAction, PendingInteraction> pending_;
    QSet<QString> reportedKeys_;
    // Timer callbacks and watched work ask its tokens, so what outlives the object does nothing.
    LifeGuard guard_;
};

template <typename T>
QCoro::Task<T> OnboardingDiagnostics::monitor(OnboardingAsyncOperation operation, QCoro::Task<T> task,
                                              int pageIndex, std::chrono::milliseconds timeLimit) {
    const Watch watch = startWatch(operation, pageIndex, timeLimit);
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        endWatch(watch, failure);
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            failure = std::current_exception();
        }
        endWatch(watch, failure);
        if (failure) std::rethrow_exception(failure);
        co_return std::move(*result);
    }
}

}  // namespace quillora
