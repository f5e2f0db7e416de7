#include "app/navigation/route_recipes.h"

#include "app/navigation/navigator.h"
#include "app/quillora_app.h"
#include "app/app_lifecycle_observer.h"
#include "core/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/overlay/floating_bubble_service.h"
#include "features/notes/screens/home_controller.h"
#include "features/notes/screens/home_provider.h"
#include "features/notes/screens/home_screen_controller.h"
#include "l10n/l10n_scope.h"

namespace quillora {

QVariantMap RouteRecipes::home(RouteContext& context) {
    ProviderContainer& c = context.container;
    HomeController* home = &c.read(homeProvider);
    HomeScreenController::Dependencies deps;
    deps.home = home;
    deps.notes = &c.read(notesRepositoryProvider);
    deps.recorder = &c.read(audioRecorderServiceProvider);
    deps.settings = &c.read(settingsServiceProvider);
    deps.queue = &c.read(transcriptionQueueProvider);
    deps.snackbars = &context.navigator.snackbars();
    deps.desktop = &c.read(desktopServiceProvider);
    deps.bubble = &c.read(floatingBubbleServiceProvider);
    QPointer<L10nScope> scope = L10nScope::find(context.view);
    deps.texts = [scope]() -> const L10n& {
        static const L10nScope fallback(QStringLiteral("en"));
        return scope ? scope->current() : fallback.current();
    };
    auto* screen = new HomeScreenController(std::move(deps), context.pageScope);
    if (QuilloraApp* app = QuilloraApp::current())
        QObject::connect(&app->lifecycle(), &AppLifecycleObserver::resumed, screen, &HomeScreenController::onResumed);
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(home)},
            {QStringLiteral("screen"), QVariant::fromValue<QObject*>(screen)}};
}

}  // namespace quillora
