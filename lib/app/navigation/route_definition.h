#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace quillora {

class Navigator;
class ProviderContainer;

// One argument a route takes: its name, its type and whether the route needs it.
struct RouteArgument {
    QString name;
    QMetaType::Type type = QMetaType::QString;
    bool required = false;
};

// What a route's recipe is given when its page is made.
struct RouteContext {
    ProviderContainer& container;
    Navigator& navigator;
    // The page's arguments, checked against the route's list and converted to its types.
    const QVariantMap& arguments;
    // Parent of the objects that live exactly as long as the page (a per-page controller).
    QObject* pageScope;
    // The stack view the page will be shown in (its engine, its `l10n`).
    QObject* view;
};

// The initial properties of a route's page beyond `navigator` and `routeArgs`, which
// every page may declare. Properties the page does not declare are left out.
using RouteProperties = std::function<QVariantMap(RouteContext&)>;

// A named screen: the QML file of its page (empty while the screen is not built: the
// navigator shows an empty page and logs), its arguments and its property recipe.
struct RouteDefinition {
    QString name;
    QString url;
    QList<RouteArgument> arguments;
    RouteProperties properties;
};

}  // namespace quillora
