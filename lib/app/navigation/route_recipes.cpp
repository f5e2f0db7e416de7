#include "app/navigation/route_recipes.h"

#include "core/providers/provider_container.h"
#include "features/auth/account_screens.h"
#include "features/auth/login_controller.h"
#include "features/settings/screens/active_devices_controller.h"
#include "features/settings/sections/sync_section_controller.h"
#include "features/settings/sections/sync_views.h"
#include "features/notes/screens/home_controller.h"
#include "features/notes/screens/home_provider.h"

namespace quillora {

QVariantMap RouteRecipes::home(RouteContext& context) {
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(&context.container.read(homeProvider))}};
}

QVariantMap RouteRecipes::login(RouteContext& context) {
    return {{QStringLiteral("controller"),
             QVariant::fromValue<QObject*>(AccountScreens::login(context.container, context.pageScope))}};
}

QVariantMap RouteRecipes::syncSettings(RouteContext& context) {
    SyncViews::registerQmlTypes();
    return {{QStringLiteral("controller"),
             QVariant::fromValue<QObject*>(AccountScreens::syncSection(context.container, context.pageScope))}};
}

QVariantMap RouteRecipes::activeDevices(RouteContext& context) {
    return {{QStringLiteral("controller"),
             QVariant::fromValue<QObject*>(AccountScreens::activeDevices(context.container, context.pageScope))}};
}

}  // namespace quillora
