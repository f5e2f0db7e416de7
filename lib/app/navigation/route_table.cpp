/*
 * Ties route names to QML pages. A row holds the route name, the page's qrc address, the arguments
 * the page accepts with their meta types, and the recipe function that belongs to its properties.
 * The table is plain data without lookup logic, so whoever navigates searches the list for itself.
 */
#include "app/navigation/route_table.h"

#include "app/navigation/route_recipes.h"

namespace quillora {

// The list is built on the first call and shared by later ones; C++ guarantees that a
// function-local static is initialised once, even when threads race for it. For noteDetail the
// table marks noteId as required with an explicit true, while its four other arguments leave that
// field out.
const QList<RouteDefinition>& RouteTable::standard() {
    using T = QMetaType;
    // name, page (empty: not built yet), arguments {name, type, required}, property recipe
    static const QList<RouteDefinition> routes = {
        {Routes::home, QStringLiteral("qrc:/features/home/screens/home_screen.qml"), {}, RouteRecipes::home},
        {Routes::noteDetail, QStringLiteral("qrc:/features/note_detail/screens/note_detail_screen.qml"), {{"noteId", T::QString, true}, {"noteIds", T::QStringList}, {"index", T::Int}, {"projectId", T::QString}, {"slideFrom", T::Int}}, RouteRecipes::noteDetail},
        {Routes::projects, QStringLiteral("qrc:/features/projects/screens/projects_screen.qml"), {{"selectedProjectId", T::QString}}, RouteRecipes::projects},
        {Routes::tasks, QStringLiteral("qrc:/features/tasks/screens/tasks_screen.qml"), {}, RouteRecipes::tasks},
        {Routes::digest, QStringLiteral("qrc:/features/tasks/screens/digest_screen.qml"), {}, RouteRecipes::digest},
        {Routes::settings, QStringLiteral("qrc:/features/settings/screens/settings_screen.qml"), {{"section", T::QString}}, RouteRecipes::settings},
        {Routes::translator, QStringLiteral("qrc:/features/translator/screens/translator_screen.qml"), {}, RouteRecipes::translator},
        {Routes::conversationHistory, QStringLiteral("qrc:/features/translator/screens/conversation_history_screen.qml"), {}, RouteRecipes::conversationHistory},
        {Routes::help, QStringLiteral("qrc:/features/help/screens/help_screen.qml"), {}, RouteRecipes::help},
        {Routes::helpAssistant, QStringLiteral("qrc:/features/help/screens/help_assistant_screen.qml"), {}, RouteRecipes::helpAssistant},
        {Routes::login, QStringLiteral("qrc:/features/auth/login_screen.qml"), {}, RouteRecipes::login},
        {Routes::syncSettings, QStringLiteral("qrc:/features/settings/sections/sync_settings_page.qml"), {}, RouteRecipes::syncSettings},
        {Routes::activeDevices, QStringLiteral("qrc:/features/settings/screens/active_devices_screen.qml"), {}, RouteRecipes::activeDevices},
    };
    // Callers get a reference to the static itself, so it stays valid until the statics are
    // destroyed at program exit.
    return routes;
}

}  // namespace quillora
