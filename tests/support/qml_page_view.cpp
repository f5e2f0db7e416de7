/*
 * Prepares a Quick view for one QML page and drives it from a test. The constructor sets up types,
 * import path and texts first, because a page needs them while it loads; show then loads the page,
 * and item and click work on the result.
 */
#include "support/qml_page_view.h"

#include <QQmlEngine>
#include <QTest>

#include "core/theme/app_theme.h"
#include "core/widgets/shared_widgets.h"

namespace quillora::test {

QmlPageView::QmlPageView(int width, int height) {
    SharedWidgets::registerQmlTypes();
    view_.engine()->addImportPath(QStringLiteral("qrc:/"));
    scope_.attachTo(view_.engine());
    view_.setResizeMode(QQuickView::SizeRootObjectToView);
    view_.resize(width, height);
}

QString QmlPageView::show(const QUrl& url, const QVariantMap& properties) {
    // Must come before setSource: required properties have to be set while the root object is
    // being created, or loading fails.
    view_.setInitialProperties(properties);
    view_.setSource(url);
    if (view_.status() != QQuickView::Ready)
        return view_.errors().isEmpty() ? QStringLiteral("not ready") : view_.errors().first().toString();
    view_.show();
    if (!QTest::qWaitForWindowExposed(&view_)) return QStringLiteral("the window was never exposed");
    return QString();
}

QQuickItem* QmlPageView::item(const QString& objectName) const {
    return view_.rootObject() ? view_.rootObject()->findChild<QQuickItem*>(objectName) : nullptr;
}

void QmlPageView::click(QQuickItem* target) {
    // Scene coordinates match the window's: an unscaled 100 by 40 item at (20, 10) is clicked at
    // (70, 30).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&view_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

}  // namespace quillora::test
