#include "main/quillora_host.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

extern "C" QUILLORA_APP_EXPORT int quillora_app_main(QuilloraHost* host, int argc, char** argv) {
    if (!host || !host->mainWindow) return 1;
    auto* window = static_cast<QQuickWindow*>(host->mainWindow);
    auto* engine = new QQmlEngine(window);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/app/placeholder_page.qml")));
    auto* item = qobject_cast<QQuickItem*>(component.create());
    if (!item) return 2;
    item->setParentItem(window->contentItem());
    item->setParent(window);
    return 0;
}
