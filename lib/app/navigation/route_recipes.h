#pragma once

#include <QVariantMap>
#include <functional>

#include "app/navigation/route_definition.h"

namespace quillora {

class L10n;

// The property recipes of the route table: what each screen's page is handed when it
// opens (its controller, read from the container or made for the page).
class RouteRecipes {
public:
    static QVariantMap home(RouteContext& context);
    // The texts of the window the page opens in, in its language of the moment.
    static std::function<const L10n&()> pageTexts(RouteContext& context);
    static QVariantMap projects(RouteContext& context);
    static QVariantMap tasks(RouteContext& context);
    static QVariantMap digest(RouteContext& context);
    static QVariantMap login(RouteContext& context);
    static QVariantMap syncSettings(RouteContext& context);
    static QVariantMap activeDevices(RouteContext& context);
    // The opened note's page with its own view model; the list and filter it came from
    // decide where walking to a neighbour leads.
    static QVariantMap noteDetail(RouteContext& context);
    // Optional argument "section": "apiKeys", "transcription", "llm" or "writingStyles"
    // opens that group.
    static QVariantMap settings(RouteContext& context);
    static QVariantMap help(RouteContext& context);
    // The interpreter over the shared recorder, the translation pipeline and speech output.
    static QVariantMap translator(RouteContext& context);
    static QVariantMap conversationHistory(RouteContext& context);
    // The assistant's chat with a language-model client of its own.
    static QVariantMap helpAssistant(RouteContext& context);
};

}  // namespace quillora
