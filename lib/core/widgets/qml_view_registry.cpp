/*
 * Registers views from URLs made by plain concatenation, so a folder needs its own trailing slash.
 */
#include "core/widgets/qml_view_registry.h"

#include <QQmlEngine>
#include <QUrl>

namespace quillora {

void QmlViewRegistry::registerViews(const QString& folder, std::span<const QmlView> views) {
    for (const QmlView& view : views) qmlRegisterType(QUrl(folder + QLatin1String(view.file)), "Quillora", 1, 0, view.name);
}

}  // namespace quillora
