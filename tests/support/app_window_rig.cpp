/*
 * Starts the application's container over a test database and shows the home screen in a
 * `QQuickView`. `start` goes from the bootstrap steps to the caller's hook, then loads the QML and
 * waits for the home route, returning a text at the first check that fails.
 */
#include "support/app_window_rig.h"

#include <QQmlEngine>
#include <QTest>

#include "app/bootstrap/app_bootstrap.h"
#include "app/navigation/route_table.h"
#include "app/providers/app_providers.h"
#include "core/widgets/shared_widgets.h"
#include "support/task_waiter.h"

namespace quillora::test {

// `navigator` is built from `container`, so `container` must stay declared before it.
AppWindowRig::AppWindowRig() : navigator(container, RouteTable::standard()) {}

QString AppWindowRig::start(QSize size, const std::function<void()>& beforeShow) {
    // The deleter does nothing because `database` keeps ownership. The override comes before the
    // bootstrap steps, which work on this container.
    container.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(&database.db(), [](AppDatabase*) {}));
    AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
    TaskWaiter::wait(bootstrap.run());
    if (beforeShow) beforeShow();

    SharedWidgets::registerQmlTypes();
    l10n.attachTo(view.engine());
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    // Must be set before `setSource`, which creates the root object with these values.
    view.setInitialProperties({{"navigator", QVariant::fromValue<QObject*>(&navigator)},
                               {"rejections", QVariant::fromValue<QObject*>(&rejections)}});
    view.setSource(QUrl(QStringLiteral("qrc:/app/home_chain.qml")));
    if (view.status() != QQuickView::Ready)
        return view.errors().isEmpty() ? QStringLiteral("not ready") : view.errors().first().toString();
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) return QStringLiteral("the window was never exposed");
    if (!QTest::qWaitFor([&] { return navigator.currentRoute() == QLatin1String("home"); }, 5000))
        return QStringLiteral("the home screen never came");
    return QString();
}

void AppWindowRig::stop() {
    // An empty source destroys the root object, so no QML is left to reach for services once they
    // are disposed of.
    view.setSource(QUrl());
    container.dispose();
}

}  // namespace quillora::test
