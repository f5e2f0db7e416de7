#include "app/navigation/navigator_page_wait.h"

#include <QPointer>

#include "app/navigation/navigator.h"
#include "core/utils/signal_wait.h"

namespace quillora {

QCoro::Task<bool> NavigatorPageWait::pushAndAwaitClose(Navigator& navigator, QString route, QVariantMap arguments) {
    QPointer<Navigator> guard(&navigator);
    if (!navigator.push(route, arguments)) co_return false;
    const int opened = navigator.depth();
    // Pages opened from that page close first; it is left once the stack is below it.
    while (guard && guard->depth() >= opened) co_await SignalWait(guard.data(), &Navigator::pageClosed);
    co_return true;
}

QCoro::Task<bool> NavigatorPageWait::untilOnTop(Navigator& navigator, const QObject* pageScope) {
    QPointer<Navigator> guard(&navigator);
    while (guard && guard->isOnStack(pageScope) && !guard->isOnTop(pageScope))
        co_await SignalWait(guard.data(), &Navigator::stackChanged);
    co_return (guard && guard->isOnTop(pageScope));
}

}  // namespace quillora
