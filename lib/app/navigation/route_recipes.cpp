/*
 * Builds the initial properties a page starts with when its route opens. A recipe takes services
 * from the container and borrows them as raw pointers or references, so the container's objects
 * must outlive the page. What is made for one page gets `context.pageScope` as its parent or is
 * handed that scope, which ties its life to the page. The result goes back as a `QObject*` under
 * the name of the page's property. Arguments arrive checked by the navigator, so recipes only
 * convert them, and an absent optional one reads as an empty value.
 */
#include "app/navigation/route_recipes.h"
#include "app/providers/llm_clients.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/navigation/navigator.h"
#include "app/quillora_app.h"
#include "app/app_lifecycle_observer.h"
#include "app/onboarding_screen_factory.h"
#include "features/home/screens/home_startup_checks.h"
#include "features/onboarding/widgets/onboarding_widgets.h"
#include "core/helpers/share_utils.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/overlay/floating_bubble_service.h"
#include "core/services/settings/settings_service.h"
#include "features/tasks/screens/digest_screen_controller.h"
#include "features/projects/screens/projects_screen_controller.h"
#include "app/bootstrap/app_version.h"
#include "core/services/llm/settings_service_llm_settings.h"
#include "core/services/llm_service.h"
#include "features/tasks/screens/tasks_screen_controller.h"
#include "features/auth/account_screens.h"
#include "features/help/screens/help_assistant_controller.h"
#include "features/help/screens/help_screen_content.h"
#include "core/database/app_database.h"
#include "core/services/translation/translation_pipeline_service.h"
#include "core/services/tts/tts_service.h"
#include "core/services/audio/audio_recorder_service.h"
#include "features/translator/screens/conversation_history_controller.h"
#include "features/translator/screens/translator_controller.h"
#include "features/translator/widgets/translator_views.h"
#include "features/auth/login_controller.h"
#include "features/settings/screens/active_devices_controller.h"
#include "features/settings/sections/sync_section_controller.h"
#include "features/settings/sections/sync_views.h"
#include "features/home/screens/home_controller.h"
#include "features/home/screens/home_controller_list_hooks.h"
#include "features/home/screens/home_provider.h"
#include "features/home/screens/home_screen_controller.h"
#include "features/note_detail/screens/note_detail_page_factory.h"
#include "app/providers/player_notifier_provider.h"
#include "features/note_detail/widgets/note_detail_views.h"
#include "features/settings/screens/settings_screen_controller.h"
#include "features/settings/widgets/settings_widgets.h"
#include "core/utils/logger.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/recorder_failure_text.h"

namespace quillora {

namespace {

}  // namespace

// The scope is looked up once, here, but its texts are asked for at each call, so a page that
// keeps the returned function follows a later change of language. The QPointer turns null if the
// scope is destroyed first, and the function then answers with the English texts. That fallback is
// static because a reference is returned: a local one would be gone before the caller could read
// it.
std::function<const L10n&()> RouteRecipes::pageTexts(RouteContext& context) {
    QPointer<L10nScope> scope = L10nScope::find(context.view);
    return [scope]() -> const L10n& {
        static const L10nScope fallback(QStringLiteral("en"));
        return scope ? scope->current() : fallback.current();
    };
}

// Gathers the controller's services and callbacks in one struct, which is then moved into it, so
// `d` must not be used after that. Unlike `tasks` and `digest`, which look for the language scope
// from the page's view, this takes the application's own scope, or null while there is no
// application object.
QVariantMap RouteRecipes::projects(RouteContext& context) {
    ProviderContainer& c = context.container;
    ProjectsScreenController::Dependencies d;
    d.projects = &c.read(projectsRepositoryProvider);
    d.database = &c.read(appDatabaseProvider);
    d.notes = &c.read(notesRepositoryProvider);
    d.trash = &c.read(trashCleanupServiceProvider);
    d.vault = &c.read(vaultServiceProvider);
    d.exports = &c.read(projectExportServiceProvider);
    d.messages = &context.navigator.snackbars();
    d.l10n = QuilloraApp::current() ? &QuilloraApp::current()->l10n() : nullptr;
    HomeController* home = &c.read(homeProvider);
    // The callbacks copy the `home` pointer, not the local variable, so they stay usable after
    // this recipe has returned, for as long as the container keeps that object.
    d.synthesize = [home](QString id) { return home->synthesizeProject(id); };
    d.vaultUnlocked = [home](bool unlocked) { home->setVaultUnlocked(unlocked); };
    SettingsService* settings = &c.read(settingsServiceProvider);
    // Read at the moment of the export rather than copied now, so a setting changed while the page
    // is open still counts.
    d.exportContentType = [settings]() { return settings->getExportContentType(); };
    d.shareText = [](QString text, QString subject) { return ShareUtils::shareText(text, subject); };
    d.shareFile = [](QString path, QString text) { return ShareUtils::shareFile(path, text); };
    d.lockedExports = LockedExportRegistry::system();
    // Without the argument this is an empty string, and the controller is created all the same.
    const QString selected = context.arguments.value(QStringLiteral("selectedProjectId")).toString();
    // The page scope is the QObject parent and deletes the controller, so nothing here or in the
    // page may delete it as well.
    auto* controller = new ProjectsScreenController(std::move(d), selected, context.pageScope);
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}};
}

QVariantMap RouteRecipes::tasks(RouteContext& context) {
    ProviderContainer& c = context.container;
    TasksScreenController::Dependencies d;
    d.tasks = &c.read(tasksRepositoryProvider);
    d.notes = &c.read(notesRepositoryProvider);
    d.projects = &c.read(projectsRepositoryProvider);
    d.messages = &context.navigator.snackbars();
    d.l10n = L10nScope::find(context.view);
    auto* controller = new TasksScreenController(std::move(d), context.pageScope);
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}};
}

QVariantMap RouteRecipes::digest(RouteContext& context) {
    ProviderContainer& c = context.container;
    DigestScreenController::Dependencies d;
    d.notes = &c.read(notesRepositoryProvider);
    d.tasks = &c.read(tasksRepositoryProvider);
    d.l10n = L10nScope::find(context.view);
    auto* controller = new DigestScreenController(std::move(d), context.pageScope);
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}};
}

QVariantMap RouteRecipes::login(RouteContext& context) {
    return {{QStringLiteral("controller"),
             QVariant::fromValue<QObject*>(AccountScreens::login(context.container, context.pageScope))}};
}

// The registration runs at every opening, and `settings` calls the same function too, so it has to
// tolerate being repeated.
QVariantMap RouteRecipes::syncSettings(RouteContext& context) {
    SyncViews::registerQmlTypes();
    return {{QStringLiteral("controller"),
             QVariant::fromValue<QObject*>(AccountScreens::syncSection(context.container, context.pageScope))}};
}

QVariantMap RouteRecipes::activeDevices(RouteContext& context) {
    return {{QStringLiteral("controller"),
             QVariant::fromValue<QObject*>(AccountScreens::activeDevices(context.container, context.pageScope))}};
}

namespace {
// The home list's hooks, kept as long as the page.
class PageHomeHooks : public QObject, public HomeControllerListHooks {
public:
    // The QObject base gives the hooks an owner: the parent deletes them, which is why
    // `noteDetail` can pass them on as a plain pointer without keeping it.
    PageHomeHooks(HomeController& home, QObject* parent) : QObject(parent), HomeControllerListHooks(home) {}
};
}  // namespace

QVariantMap RouteRecipes::noteDetail(RouteContext& context) {
    NoteDetailViews::registerQmlTypes();
    NoteDetailPageController::Route route;
    route.noteId = context.arguments.value(QStringLiteral("noteId")).toString();
    const QStringList ids = context.arguments.value(QStringLiteral("noteIds")).toStringList();
    // A position counts only together with its list. With five `noteIds` and `index` 2,
    // `noteIndex` is 2 and `listLength` 5; with an index but no ids, both keep their defaults.
    // Presence is tested with `contains` because 0, the first note, is a valid index and also what
    // a missing value would convert to.
    if (context.arguments.contains(QStringLiteral("index")) && !ids.isEmpty()) {
        route.noteIndex = context.arguments.value(QStringLiteral("index")).toInt();
        route.listLength = int(ids.size());
    }
    const QString filter = context.arguments.value(QStringLiteral("projectId")).toString();
    // An absent or empty id leaves the filter at its default instead of setting it to an empty
    // string.
    if (!filter.isEmpty()) route.projectFilter = filter;
    auto* hooks = new PageHomeHooks(context.container.read(homeProvider), context.pageScope);
    NoteDetailPageController* page =
        NoteDetailPageFactory::create(context.container, route, hooks, &context.navigator.snackbars(), context.pageScope);
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(page)}};
}

QVariantMap RouteRecipes::settings(RouteContext& context) {
    SettingsWidgets::registerQmlTypes();
    NoteDetailViews::registerQmlTypes();  // the writing-style editor
    // The language of the window the page opens in; a page opened before any other has
    // none yet to ask, and starts in the system's language.
    L10nScope* l10n = L10nScope::find(context.navigator.currentPage());
    if (!l10n) {
        // Made at most once and shared by every later opening that finds no scope. It has no
        // parent and is not deleted, so the reference handed to the controller below cannot
        // dangle.
        static L10nScope* fallback = new L10nScope();
        l10n = fallback;
    }
    const auto section = settingsSectionFromName(context.arguments.value(QStringLiteral("section")).toString());
    auto controller = SettingsScreenController::fromContainer(
        context.container, *l10n, section, [](const std::optional<QString>& code) { QuilloraApp::setLocale(code); },
        AppVersion::current());
    // The parent is set while the local pointer still owns the controller. If something throws
    // before `release()`, the pointer deletes it and the QObject destructor takes it off the
    // parent's list, so it is not deleted twice.
    controller->setParent(context.pageScope);
    SyncViews::registerQmlTypes();
    // `release()` leaves the page scope as the only owner; passing `get()` instead would have the
    // controller deleted when this function returns. The sync controller goes under a name of its
    // own, since `controller` is taken here, while `syncSettings` uses that name for it.
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller.release())},
            {QStringLiteral("syncController"),
             QVariant::fromValue<QObject*>(AccountScreens::syncSection(context.container, context.pageScope))}};
}

QVariantMap RouteRecipes::help(RouteContext& context) {
    auto* content = new HelpScreenContent(AppVersion::current(), context.pageScope);
    return {{QStringLiteral("content"), QVariant::fromValue<QObject*>(content)}};
}

// The texts are passed as a function rather than as a fixed set, so the chat can follow a change
// of language while it is open.
QVariantMap RouteRecipes::helpAssistant(RouteContext& context) {
    ProviderContainer& c = context.container;
    HelpAssistantController::Dependencies deps;
    deps.llm = LlmClients::make(c);
    deps.texts = pageTexts(context);
    auto* controller = new HelpAssistantController(std::move(deps), context.pageScope);
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}};
}

// Joins the recorder, the pipeline and the speech output to the controller through callbacks, so
// the controller is handed no pointer to these three. The lambdas capture the service pointers by
// value, because the locals end with this function.
QVariantMap RouteRecipes::translator(RouteContext& context) {
    TranslatorViews::registerQmlTypes();
    ProviderContainer& c = context.container;
    AudioRecorderService* recorder = &c.read(audioRecorderServiceProvider);
    TranslationPipelineService* pipeline = &c.read(translationPipelineServiceProvider);
    TtsService* tts = &c.read(ttsServiceProvider);
    TranslatorController::Dependencies deps;
    deps.settings = &c.read(settingsServiceProvider);
    deps.conversations = &c.read(appDatabaseProvider).conversationsDao();
    deps.startRecording = [recorder] { return recorder->startRecording(std::nullopt, false); };
    deps.stopRecording = [recorder] { return recorder->stopRecording(); };
    // The recorder's cause, told in the interface's language; its English text goes to the log.
    deps.recorderError = [recorder, texts = pageTexts(context)]() -> std::optional<QString> {
        // No recorded failure means no message. This test also guards the dereference of
        // `lastFailure` below. `lastError` may be missing on its own, and the log line then ends
        // after its prefix.
        if (!recorder->lastFailure) return std::nullopt;
        Logger::print(QStringLiteral("[Translator] Recording not started: ") + recorder->lastError.value_or(QString()));
        return recorderFailureText(texts(), *recorder->lastFailure);
    };
    // Only forwards the call and returns what the pipeline gives. Should it ever become a
    // coroutine, its capture would live in the lambda object, which would then have to outlast the
    // whole run.
    deps.translateTurn = [pipeline](QString path, TranslationPipelineService::PartialCallback onPartial,
                                    std::optional<QString> source, QString target) {
        return pipeline->translateTurn(std::move(path), std::move(onPartial), std::move(source), std::move(target));
    };
    deps.speak = [tts](QString text, QString language) { return tts->speak(std::move(text), std::move(language)); };
    deps.stopSpeaking = [tts] { tts->stopSpeaking(); };
    deps.setClipboard = [](QString text) {
        // Without a clipboard the text is dropped silently.
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    };
    deps.texts = pageTexts(context);
    auto* controller = new TranslatorController(std::move(deps), context.pageScope);
    // The controller is the receiver, so Qt ends the connection when the page scope deletes it.
    // Without that, the speech service, which is shared and outlives the page, would go on calling
    // a deleted object.
    QObject::connect(tts, &TtsService::speechFailed, controller, &TranslatorController::speechBrokeOff);
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}};
}

// Uses the same conversations DAO of the shared database as `translator`, so both pages work on
// the same stored conversations.
QVariantMap RouteRecipes::conversationHistory(RouteContext& context) {
    auto* controller = new ConversationHistoryController(context.container.read(appDatabaseProvider).conversationsDao(),
                                                         pageTexts(context), context.pageScope);
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}};
}

}  // namespace quillora
