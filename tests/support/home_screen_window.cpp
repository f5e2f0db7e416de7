/*
 * Loads the home page's QML into a QQuickView, hands it the rigs' controllers as root properties,
 * and turns what the window draws into lists of findings. The constructor only prepares the
 * engine: QML types, import path and translations have to be in place before a page is compiled.
 * The first `show` loads the page and waits for exposure; later calls resize the window and let it
 * settle. `picture` inspects whatever the view holds at that moment, so it belongs after a
 * successful `show`.
 */
#include "support/home_screen_window.h"

#include <QQmlEngine>
#include <QTest>

#include "core/widgets/shared_widgets.h"
#include "features/home/widgets/empty_state_tips.h"
#include "support/foreign_text_audit.h"
#include "support/home_page_parts_rig.h"
#include "support/message_bar_overlay.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"

namespace quillora::test {

HomeScreenWindow::HomeScreenWindow(HomePagePartsRig& parts) : parts_(parts) {
    SharedWidgets::registerQmlTypes();
    EmptyStateTips::registerQmlType();
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    parts.rig.l10n.attachTo(view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
}

QQuickItem* HomeScreenWindow::show(QSize size, int settleMs) {
    view.resize(size);
    if (!view.rootObject()) {
        HomeTestRig& rig = parts_.rig;
        QVariantMap properties{{"controller", QVariant::fromValue<QObject*>(&rig.home())},
                               {"screen", QVariant::fromValue<QObject*>(&rig.screen())},
                               {"parts", QVariant::fromValue<QObject*>(&parts_.parts())}};
        if (coachMark) properties.insert(QStringLiteral("coachMark"), QVariant::fromValue(coachMark));
        // Initial properties are applied while the root object is created, so they have to be set
        // before `setSource`; set later, they would not reach this page.
        view.setInitialProperties(properties);
        view.setSource(QUrl(QStringLiteral("qrc:/features/home/screens/home_screen.qml")));
        if (view.status() != QQuickView::Ready) {
            error = view.errors().isEmpty() ? QStringLiteral("not ready") : view.errors().first().toString();
            return nullptr;
        }
        if (withMessageBar && !addMessageBar(view, rig.snackbars, &error)) return nullptr;
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) {
            error = QStringLiteral("the window was never exposed");
            return nullptr;
        }
    }
    QTest::qWait(settleMs);
    return view.rootObject();
}

QStringList HomeScreenWindow::picture(const QString& name) {
    // Without a saved picture the text checks are skipped and this one line is the whole result.
    if (!saveScreenshot(view, name)) return {QStringLiteral("no picture saved for ") + name};
    return ScreenTextAudit::missingGlyphs(view.contentItem()) + ScreenTextAudit::clippedTexts(view.contentItem());
}

QStringList HomeScreenWindow::picture(const QString& name, const QString& language, const QStringList& userData) {
    return picture(name) + ForeignTextAudit::foreignTexts(view.contentItem(), language, userData);
}

}  // namespace quillora::test
