/*
 * Detects rage clicks, time-outs and failures on the first-run pages and reports them through a
 * sink. Presses collect per action in `pending_`; the third within the window arms a timer, and a
 * response from the page removes the entry before it fires. Watched operations get a timer of
 * their own, which `endWatch` cancels. Reports share `reportedKeys_`, which lets each kind and
 * subject through once, and timer callbacks check a life token before using the object.
 */
#include "features/onboarding/diagnostics/onboarding_diagnostics.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include "core/services/desktop/qt_timer_scheduler.h"
#include "core/utils/timer_scheduler.h"
#include "core/services/diagnostics/crash_report_client.h"
#include "features/onboarding/diagnostics/crash_report_onboarding_sink.h"

namespace quillora {

namespace {

QString demangled(const char* name) {
    int status = 0;
    // The returned buffer is allocated with malloc, hence the `free` below, which accepts null as
    // well. "St13runtime_error" becomes "std::runtime_error"; if demangling fails, the raw name is
    // used.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString text = QString::fromLatin1(status == 0 && readable ? readable : name);
    std::free(readable);
    return text;
}

// Only the name of the error's type is reported: its text may carry user data.
QString errorTypeName(std::exception_ptr error) {
    // Rethrowing is the way to get at the object behind an `exception_ptr`; `typeid` on the
    // reference then names the actual class, not `std::exception`.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return demangled(typeid(e).name());
    } catch (...) {
        // For thrown values not derived from `std::exception`: a thrown int is reported as "int".
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? demangled(type->name()) : QStringLiteral("unknown");
    }
}

template <typename F>
void ignoringFailures(F&& send) {
    try {
        send();
    } catch (...) {
        // A broken crash-report client must not disturb the first-run pages.
    }
}

}  // namespace

OnboardingDiagnostics& OnboardingDiagnostics::instance() {
    // Statics are destroyed in reverse order, so the diagnostics go first and can still cancel
    // timers in their destructor.
    static QtTimerScheduler timers;
    static CrashReportOnboardingSink sink(CrashReportClient::instance());
    static OnboardingDiagnostics diagnostics(sink, timers);
    return diagnostics;
}

OnboardingDiagnostics::OnboardingDiagnostics(OnboardingDiagnosticsSink& sink, TimerScheduler& timers, Clock clock)
    : sink_(sink), timers_(timers), clock_(std::move(clock)) {}

OnboardingDiagnostics::~OnboardingDiagnostics() { recordPageResponse(); }

QDateTime OnboardingDiagnostics::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

void OnboardingDiagnostics::recordInteraction(OnboardingAction action, int pageIndex) {
    ignoringFailures([&] { sink_.addActionBreadcrumb(action, pageIndex); });

    const QDateTime at = now();
    PendingInteraction& interaction = pending_[action];
    interaction.page = pageIndex;
    // Drops presses more than 2000 ms before this one; a press exactly 2000 ms old still counts.
    interaction.presses.removeIf(
        [&](const QDateTime& press) { return press.msecsTo(at) * 1000 > rageClickWindowMicros; });
    interaction.presses.append(at);
    if (interaction.presses.size() < rageClickCount) return;

    // A fourth press replaces the timer of the third, so one check at most is pending per action.
    if (interaction.timer) interaction.timer->cancel();
    // The grace runs from the oldest kept press: presses at 0, 300 and 600 ms leave 150 ms to
    // wait. With presses at 0, 500 and 1000 ms it is already over, and the delay is raised from
    // -250 to 0.
    const qint64 due = at.msecsTo(interaction.presses.first().addMSecs(responseGraceMs));
    interaction.timer = timers_.start(static_cast<int>(std::max<qint64>(0, due)), [this, alive = guard_.token(), action] {
        if (alive) _reportRageClick(action);
    });
}

void OnboardingDiagnostics::recordResponse(OnboardingAction action) {
    const auto it = pending_.find(action);
    if (it == pending_.end()) return;
    if (it->timer) it->timer->cancel();
    // The presses go with the entry, so the next press counts as the first again.
    pending_.erase(it);
}

void OnboardingDiagnostics::recordPageResponse() {
    for (const PendingInteraction& interaction : std::as_const(pending_))
        if (interaction.timer) interaction.timer->cancel();
    pending_.clear();
}

void OnboardingDiagnostics::_reportRageClick(OnboardingAction action) {
    const auto it = pending_.find(action);
    if (it == pending_.end()) return;  // the page has reacted meanwhile
    // Copied, because erasing the entry invalidates the iterator.
    const PendingInteraction interaction = *it;
    pending_.erase(it);
    if (interaction.presses.size() < rageClickCount) return;
    // Guards against a timer that fires late: if the first press is 2100 ms old by now, the
    // presses no longer count as a burst.
    if (interaction.presses.first().msecsTo(now()) * 1000 > rageClickWindowMicros) return;
    _captureOnce(QStringLiteral("rage_click"), onboardingActionName(action), interaction.page,
                 {{QStringLiteral("click_count"), static_cast<int>(interaction.presses.size())},
                  {QStringLiteral("window_ms"), static_cast<int>(rageClickWindowMicros / 1000)}});
}

OnboardingDiagnostics::Watch OnboardingDiagnostics::startWatch(OnboardingAsyncOperation operation, int pageIndex,
                                                              std::chrono::milliseconds timeLimit) {
    const LifeToken alive = guard_.token();
    const int limitMs = static_cast<int>(timeLimit.count());
    // Passing the limit only reports; the operation itself runs on. A later failure has a
    // different key and can be reported too.
    auto timer = timers_.start(limitMs, [this, alive, operation, pageIndex, limitMs] {
        if (alive)
            _captureOnce(QStringLiteral("async_timeout"), onboardingAsyncOperationName(operation), pageIndex,
                         {{QStringLiteral("threshold_ms"), limitMs}});
    });
    return Watch{std::move(timer), this, alive, operation, pageIndex};
}

void OnboardingDiagnostics::endWatch(const Watch& watch, std::exception_ptr failure) {
    if (watch.timer) watch.timer->cancel();
    if (!failure) return;
    // The operation may end after the watcher is gone, so the token is checked before the pointer
    // is used; that is also why this method is static.
    if (watch.watcherAlive) watch.watcher->reportFailure(watch.operation, watch.pageIndex, failure);
}

void OnboardingDiagnostics::reportFailure(OnboardingAsyncOperation operation, int pageIndex,
                                          std::exception_ptr error) {
    const QString key = QStringLiteral("async_error:") + onboardingAsyncOperationName(operation);
    if (reportedKeys_.contains(key)) return;
    // Marked before sending, so a report the sink fails to take is not tried again.
    reportedKeys_.insert(key);
    const QString type = errorTypeName(error);
    ignoringFailures([&] { sink_.captureAsyncError(operation, pageIndex, type); });
}

void OnboardingDiagnostics::_captureOnce(const QString& kind, const QString& subject, int pageIndex,
                                         const QVariantMap& data) {
    // The page is not part of the key: after "rage_click:skip" on one page, the same button on
    // another page stays silent.
    const QString key = kind + QLatin1Char(':') + subject;
    if (reportedKeys_.contains(key)) return;
    reportedKeys_.insert(key);
    ignoringFailures([&] { sink_.captureWarning(kind, subject, pageIndex, data); });
}

}  // namespace quillora
