#include "app/navigation/route_recipes.h"

#include "core/providers/provider_container.h"
#include "features/notes/screens/home_controller.h"
#include "features/notes/screens/home_provider.h"

namespace quillora {

QVariantMap RouteRecipes::home(RouteContext& context) {
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(&context.container.read(homeProvider))}};
}

}  // namespace quillora
