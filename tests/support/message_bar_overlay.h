#pragma once

#include <QString>

class QQuickItem;
class QQuickView;

namespace quillora {
class SnackbarQueue;
}

namespace quillora::test {

// Draws `queue` over the view's page the way the application's window does (its
// `SnackbarHost` at the bottom); the bar item, or null with the reason in `error`.
QQuickItem* addMessageBar(QQuickView& view, SnackbarQueue& queue, QString* error = nullptr);

}  // namespace quillora::test
