/*
 * Creates the message bar from a line of inline QML in the view's own engine and lays it over the
 * page.
 */
#include "support/message_bar_overlay.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "core/widgets/snackbar_queue.h"

namespace quillora::test {

QQuickItem* addMessageBar(QQuickView& view, SnackbarQueue& queue, QString* error) {
    auto* component = new QQmlComponent(view.engine(), &view);
    component->setData("import Quillora\nSnackbarHost {}", QUrl(QStringLiteral("qrc:/test_message_bar.qml")));
    auto* bar = qobject_cast<QQuickItem*>(component->beginCreate(view.rootContext()));
    if (!bar) {
        if (error) *error = component->errorString();
        return nullptr;
    }
    // Set between `beginCreate` and `completeCreate`, so the bar already has its queue when its
    // completion handlers run.
    bar->setProperty("queue", QVariant::fromValue<QObject*>(&queue));
    bar->setParentItem(view.contentItem());
    // The parent item above makes the bar drawn; this QObject parent makes the view own and delete
    // it.
    bar->setParent(&view);
    component->completeCreate();
    return bar;
}

}  // namespace quillora::test
