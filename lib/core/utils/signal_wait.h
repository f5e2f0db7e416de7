#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quillora {

namespace signal_wait_detail {
// One argument is handed back as itself, none or several as a tuple.
template <typename>
struct SignalArgs;
template <typename R, typename C, typename... A>
struct SignalArgs<R (C::*)(A...)> {
    using type = std::tuple<std::remove_cvref_t<A>...>;
};
template <typename R, typename C, typename A>
struct SignalArgs<R (C::*)(A)> {
    using type = std::remove_cvref_t<A>;
};
}  // namespace signal_wait_detail

// Waits for the next emission of a signal: `const bool yes = co_await SignalWait(this, &X::answered);`,
// or with a timeout `const auto changed = co_await SignalWait(obj, &X::changed, 2s);`, an optional
// that is empty when the time ran out first. As with a queued connection, the coroutine goes on
// from the event loop, never from inside the emit. The connection's context is an object of the
// wait's own: when the coroutine goes on, the wait is destroyed with its full expression, and so
// is every call the signal queued for it meanwhile (a signal emitted twice before the loop runs
// queues two), so the coroutine is resumed once and nothing runs on a wait that is gone. A sender
// that is gone already does not wait: the result is empty, or the arguments' default value.
template <typename Sender, typename Signal, bool Timed = false>
class SignalWait {
public:
    using Result = typename signal_wait_detail::SignalArgs<Signal>::type;

    SignalWait(Sender* sender, Signal signal) : sender_(sender), signal_(signal) {}
    SignalWait(Sender* sender, Signal signal, std::chrono::milliseconds timeout)
        : sender_(sender), signal_(signal), timeout_(timeout) {}
    // The compiler may move the awaitable before it suspends, when nothing points at it yet.
    SignalWait(SignalWait&&) noexcept = default;
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;

    bool await_ready() const noexcept { return sender_.isNull(); }

    void await_suspend(std::coroutine_handle<> coroutine) {
        coroutine_ = coroutine;
        context_ = std::make_unique<QObject>();
        QObject::connect(
            sender_.data(), signal_, context_.get(),
            [this](auto&&... args) {
                if (!coroutine_) return;
                result_.emplace(std::forward<decltype(args)>(args)...);
                wake();
            },
            Qt::QueuedConnection);
        if constexpr (Timed) {
            timer_ = new QTimer(context_.get());
            timer_->setSingleShot(true);
            QObject::connect(timer_, &QTimer::timeout, context_.get(), [this] { wake(); });
            timer_->start(timeout_);
        }
    }

    auto await_resume() {
        if constexpr (Timed) {
            return std::move(result_);
        } else {
            return result_ ? std::move(*result_) : Result{};
        }
    }

private:
    void wake() {
        const std::coroutine_handle<> coroutine = std::exchange(coroutine_, {});
        if (!coroutine) return;
        if (timer_) timer_->stop();
        // Resuming destroys this wait, its context and the calls still queued for it.
        coroutine.resume();
    }

    QPointer<Sender> sender_;
    Signal signal_;
    std::chrono::milliseconds timeout_{0};
    std::optional<Result> result_;
    std::coroutine_handle<> coroutine_;
    std::unique_ptr<QObject> context_;
    QTimer* timer_ = nullptr;
};

template <typename Sender, typename Signal>
SignalWait(Sender*, Signal) -> SignalWait<Sender, Signal, false>;
template <typename Sender, typename Signal>
SignalWait(Sender*, Signal, std::chrono::milliseconds) -> SignalWait<Sender, Signal, true>;

}  // namespace quillora
