/*
 * Runs the app's chain of pages in a real window over a test database, with a navigator built from
 * the routes a test supplies. `show` comes first: it makes the navigator and loads the QML that
 * the finding, clicking and picture methods then work on. Those methods drive the window with
 * synthetic mouse events and poll through `waitFor`, which keeps the event loop running meanwhile.
 * Messages shown by the navigator are collected as "kind: text".
 */
#include "note_pages_rig.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/shared_widgets.h"
#include "core/widgets/snackbar_queue.h"
#include "support/item_finder.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"
#include "support/task_waiter.h"

namespace quillora::test {

NotePagesRig::NotePagesRig(const QString& language)
    : tasks(database.db(), reminders, nullptr, [this]() -> SettingsService& { return settings; }),
      l10n(language),
      language_(language) {
    SharedWidgets::registerQmlTypes();
    TaskWaiter::wait(database.db().initSystemProjects());
    TaskWaiter::wait(settings.initWithDatabase(database.db()));
    l10n.attachTo(view.engine());
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
}

NotePagesRig::~NotePagesRig() {
    // Unloading the QML first destroys the pages while the navigator they were given still exists.
    view.setSource(QUrl());
    navigator.reset();
    // Work the closed pages left waiting on the store ends (and finds its page gone)
    // before the store goes.
    QTest::qWait(200);
}

Navigator& NotePagesRig::show(QList<RouteDefinition> routes, QSize size) {
    // Prepended one after the other, so `home` ends up first, `noteDetail` second and the test's
    // own routes after them.
    routes.prepend({QStringLiteral("noteDetail"), QString(), {{"noteId", QMetaType::QString, true}}, {}});
    routes.prepend({QStringLiteral("home"), QString(), {}, {}});
    navigator = std::make_unique<Navigator>(container, routes);
    QObject::connect(&navigator->snackbars(), &SnackbarQueue::shown,
                     [this](const QString& text, const QString& kind) { shown_ << kind + QStringLiteral(": ") + text; });
    view.resize(size);
    view.setInitialProperties({{"navigator", QVariant::fromValue<QObject*>(navigator.get())},
                               {"rejections", QVariant::fromValue<QObject*>(&rejections)}});
    view.setSource(QUrl(QStringLiteral("qrc:/app/home_chain.qml")));
    EXPECT_EQ(view.status(), QQuickView::Ready)
        << (view.errors().isEmpty() ? "" : view.errors().first().toString().toStdString());
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    return *navigator;
}

// Searches the whole window's visual tree and also returns hidden items; `click` checks visibility
// itself.
QQuickItem* NotePagesRig::find(const QString& objectName) const { return findItem(view.contentItem(), objectName); }

// Searches the QObject children of the current page only, which also reaches objects that are not
// drawn, such as controllers; null before `show`.
QObject* NotePagesRig::findObject(const QString& objectName) const {
    QQuickItem* page = navigator ? navigator->currentPage() : nullptr;
    return page ? page->findChild<QObject*>(objectName) : nullptr;
}

bool NotePagesRig::click(const QString& objectName) {
    QQuickItem* target = nullptr;
    // The item is looked up anew on each round, since the page may still be building it or may
    // replace it.
    waitFor([&] {
        target = find(objectName);
        return target && target->isVisible() && target->width() > 0;
    }, 2000);
    if (!target || !target->isVisible()) return false;
    QTest::qWait(250);  // a sheet or dialog still moving into place
    // Computed after the pause, so the click lands where the item has come to rest.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTest::qWait(50);
    return true;
}

bool NotePagesRig::pullDown(const QString& objectName) {
    QQuickItem* target = find(objectName);
    if (!target || !target->isVisible()) return false;
    // Starts 20 pixels below the item's top and moves 15 times by 15 pixels, 225 in all, over
    // roughly 240 ms. Many small moves look like a finger's drag, where a single jump might not be
    // taken for one.
    QPoint point = target->mapToScene(QPointF(target->width() / 2, 20)).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, point);
    for (int i = 0; i < 15; ++i) {
        point.ry() += 15;
        QTest::mouseMove(&view, point, 16);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, point, 16);
    return true;
}

QStringList NotePagesRig::picture(const QString& name) {
    // Gives page transitions time to end, so the picture does not catch them halfway.
    QTest::qWait(350);
    // The language is part of the file name, so `tags` in `de` is saved as `tags_de` and runs in
    // several languages do not overwrite each other.
    if (!saveScreenshot(view, name + QLatin1Char('_') + language_)) return {QStringLiteral("no picture saved")};
    return ScreenTextAudit::missingGlyphs(view.contentItem()) + ScreenTextAudit::clippedTexts(view.contentItem());
}

bool NotePagesRig::waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the first wait and again after each one, so something already
    // true returns at once and a change during the last wait still counts.
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(20);
    }
    return true;
}

}  // namespace quillora::test
