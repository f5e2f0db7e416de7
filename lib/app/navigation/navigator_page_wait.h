#pragma once

#include <QString>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

namespace quillora {

class Navigator;

// Opening a screen and carrying on once the user has left it again.
class NavigatorPageWait {
public:
    // Opens `route` on top and completes when that page has been closed; false at once
    // when it did not open.
    static QCoro::Task<bool> pushAndAwaitClose(Navigator& navigator, QString route, QVariantMap arguments = {});
    // Completes once the page whose route recipe was given `pageScope` is the top page:
    // true then, false when that page (or the navigator) went first.
    static QCoro::Task<bool> untilOnTop(Navigator& navigator, const QObject* pageScope);
};

}  // namespace quillora
