/*
 * Builds the objects behind the home page and wires them together. Services come from the provider
 * container, the controllers are given the page scope, and small closures let one part reach
 * another without knowing it. The screen controller is made before the page parts although some of
 * its closures need them, so these share a pointer that is filled in later. The result is a map of
 * objects under the property names the page can declare.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/app_lifecycle_observer.h"
#include "app/navigation/navigator.h"
#include "app/onboarding_screen_factory.h"
#include "app/navigation/route_recipes.h"
#include "app/quillora_app.h"
#include "core/helpers/share_utils.h"
#include "app/providers/app_providers.h"
#include "app/providers/llm_clients.h"
#include "core/providers/provider_container.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/llm_service.h"
#include "core/services/overlay/floating_bubble_service.h"
#include "core/services/security/app_lock_service.h"
#include "core/services/security/vault_service.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/timer_scheduler.h"
#include "core/widgets/coach_mark_overlay_controller.h"
#include "features/home/screens/home_coach_mark.h"
#include "features/home/screens/home_controller.h"
#include "features/home/screens/home_page_parts.h"
#include "features/home/screens/home_provider.h"
#include "features/home/screens/home_screen_controller.h"
#include "features/home/screens/home_startup_checks.h"
#include "features/home/widgets/empty_state_tips.h"
#include "features/onboarding/widgets/onboarding_widgets.h"
#include "app/providers/player_notifier_provider.h"
#include "l10n/l10n_scope.h"

namespace quillora {

namespace {

// What every controller of the home page is given alike.
struct HomePageCommons {
    // Borrowed pointers: nothing here is owned, and copies of them go into each set of
    // dependencies.
    HomeController* home = nullptr;
    NotesRepository* notes = nullptr;
    ProjectsRepository* projects = nullptr;
    SnackbarQueue* snackbars = nullptr;
    PlayerNotifier* player = nullptr;
    std::function<const L10n&()> texts;

    // Fits any dependency struct that has these six members by name; one that lacks a member does
    // not compile. What else the struct holds keeps its default until the caller fills it in.
    template <typename Dependencies>
    Dependencies given() const {
        Dependencies deps;
        deps.home = home;
        deps.notes = notes;
        deps.projects = projects;
        deps.snackbars = snackbars;
        deps.player = player;
        deps.texts = texts;
        return deps;
    }
};

}  // namespace

// `Navigator::createPage` prepares the context and calls a route's recipe before it loads the
// page. An exception from a recipe is caught there, and the page then gets only `navigator` and
// `routeArgs`.
QVariantMap RouteRecipes::home(RouteContext& context) {
    ProviderContainer& c = context.container;
    HomeController* home = &c.read(homeProvider);
    SnackbarQueue* snackbars = &context.navigator.snackbars();
    PlayerNotifier* player = &c.read(playerProvider);
    const std::function<const L10n&()> texts = pageTexts(context);
    const auto copyText = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    };
    // Filled by position: the order must follow the members of the struct.
    const HomePageCommons commons{home, &c.read(notesRepositoryProvider), &c.read(projectsRepositoryProvider), snackbars,
                                  player, texts};

    auto deps = commons.given<HomeScreenController::Dependencies>();
    deps.recorder = &c.read(audioRecorderServiceProvider);
    deps.settings = &c.read(settingsServiceProvider);
    deps.queue = &c.read(transcriptionQueueProvider);
    deps.desktop = &c.read(desktopServiceProvider);
    deps.bubble = &c.read(floatingBubbleServiceProvider);
    deps.tags = &c.read(tagsRepositoryProvider);
    deps.audioImport = &c.read(audioImportServiceProvider);
    deps.copyText = copyText;
    // The page's parts (with the unlock flow and its dialog) are made after the screen.
    auto unlocker = std::make_shared<QPointer<HomePageParts>>();
    // The closures share one guarded pointer, so they all see the parts once it is set below, and
    // null again after the parts are deleted.
    deps.openVault = [unlocker]() -> QCoro::Task<bool> {
        // Without the parts nobody can be asked, and the vault counts as not opened. The inner
        // lambda captures nothing, so its coroutine does not depend on the closure, which is a
        // temporary.
        if (!*unlocker) return []() -> QCoro::Task<bool> { co_return false; }();
        return (*unlocker)->navigation().unlockVaultAsync();
    };
    deps.openVaultForRecording = [unlocker]() -> QCoro::Task<VaultPasswordPrompt::Unlock> {
        using Unlock = VaultPasswordPrompt::Unlock;
        // The same refusal in this answer's own type.
        if (!*unlocker) return []() -> QCoro::Task<Unlock> { co_return Unlock::cancelled; }();
        return (*unlocker)->navigation().unlockForRecordingAsync();
    };
    deps.openSettings = [unlocker](const QString& section) {
        if (*unlocker) (*unlocker)->navigation().openSettings(section);
    };
    // Takes the dependencies over by move: what the screen needs has to be in `deps` before this
    // line.
    auto* screen = new HomeScreenController(std::move(deps), context.pageScope);
    // There may be no running app object; the screen then simply hears of no resume. With `screen`
    // as the receiver, the connection ends when the screen does.
    if (QuilloraApp* app = QuilloraApp::current())
        QObject::connect(&app->lifecycle(), &AppLifecycleObserver::resumed, screen, &HomeScreenController::onResumed);

    auto selection = commons.given<HomeSelectionActions::Dependencies>();
    selection.styles = &c.read(writingStyleRepositoryProvider);
    selection.settings = &c.read(settingsServiceProvider);
    // The closure is called long after this function, so it holds the container's address and
    // nothing of `context`, which lives only as long as the page is being made.
    ProviderContainer* container = &c;
    selection.makeLlm = [container] { return LlmClients::make(*container); };
    selection.copyText = copyText;
    selection.shareNotes = [](QList<VoiceNote> notes, QString type, L10n texts) {
        return ShareUtils::shareNotes(notes, type, texts);
    };
    selection.vault = &c.read(vaultServiceProvider);
    // The closures below may be called when the screen is already gone: the guarded pointer is
    // then null and they do nothing.
    QPointer<HomeScreenController> page(screen);
    selection.openMoveSheet = [page] {
        if (page) page->openMoveSheet();
    };

    auto navigation = commons.given<HomeNavigation::Dependencies>();
    Navigator* navigator = &context.navigator;
    navigation.push = [navigator](const QString& route, const QVariantMap& arguments) {
        return navigator->push(route, arguments);
    };
    // `toggleRecording` works both ways, so a request to start must not reach it while a recording
    // runs: it would end that recording.
    navigation.startRecording = [page] {
        if (page && !page->isRecording()) page->toggleRecording();
    };
    // The unlock flow gets its steps as functions: the vault answers for its key and its password,
    // the lock service for the biometric check of the user.
    VaultService* vault = &c.read(vaultServiceProvider);
    navigation.vault.hasCachedKey = [vault] { return vault->hasCachedKey(); };
    navigation.vault.biometricAvailable = [] { return AppLockService::instance().isBiometricAvailable(); };
    navigation.vault.authenticate = [](QString reason) {
        return AppLockService::instance().authenticateWithBiometrics(reason);
    };
    navigation.vault.unlockWithBiometric = [vault] { return vault->unlockWithBiometric(); };
    navigation.vault.unlock = [vault](QString password) { return vault->unlock(password); };

    // Filled by hand, because `given` would also set notes, projects and a player, which are not
    // passed on here.
    HomeProjectActions::Dependencies project;
    project.home = home;
    project.exports = &c.read(projectExportServiceProvider);
    project.database = &c.read(appDatabaseProvider);
    project.snackbars = snackbars;
    SettingsService* settings = &c.read(settingsServiceProvider);
    project.exportContentType = [settings] { return settings->getExportContentType(); };
    project.shareText = [](QString text, QString subject) { return ShareUtils::shareText(text, subject); };
    project.shareFile = [](QString path, QString subject) { return ShareUtils::shareFile(path, subject); };
    project.lockedExports = LockedExportRegistry::system();
    project.texts = texts;
    // Goes through the shared pointer although it belongs to the parts themselves: they are only
    // constructed further down, from this very struct.
    project.askVaultPassword = [unlocker](UnencryptedCopyConsent::Prove prove) -> QCoro::Task<bool> {
        if (!*unlocker) return []() -> QCoro::Task<bool> { co_return false; }();
        return (*unlocker)->navigation().askPassword(std::move(prove));
    };
    project.provePassword = [vault](QString password) { return vault->provesPassword(password); };

    // The menu's imports and synthesis are the page's own.
    HomePageParts::MenuHooks hooks;
    hooks.synthesize = [page] {
        if (page) page->startSynthesis();
    };
    hooks.importAudio = [page] {
        if (page) page->importAudioFiles();
    };
    hooks.importText = [page] {
        if (page) page->importText();
    };
    // Once the shared pointer is set to these parts, the vault and settings closures given to the
    // screen reach them; until then they refuse or do nothing.
    auto* parts = new HomePageParts(std::move(selection), std::move(navigation), std::move(project),
                                    std::move(hooks), context.pageScope);
    *unlocker = parts;
    // `push` only says whether a page opened. What that page returns arrives here later, with its
    // route, when it closes.
    QObject::connect(navigator, &Navigator::pageClosed, &parts->navigation(), &HomeNavigation::onPageClosed);
    QObject::connect(screen, &HomeScreenController::moveTargetChosen, &parts->selection(), &HomeSelectionActions::moveTo);
    // Registered now because the navigator loads the page's QML after this function returns, and
    // that QML can only use types already known.
    OnboardingWidgets::registerQmlTypes();
    EmptyStateTips::registerQmlType();
    HomeStartupChecks* checks = OnboardingScreenFactory::createHomeChecks(c, context.navigator, context.pageScope, texts);
    // The cast gives null when the view is no Qt Quick item; the coach mark is then made without a
    // window.
    auto* stack = qobject_cast<QQuickItem*>(context.view);
    auto* coachMark = HomeCoachMark::create(*home, texts().coachMarkMicrophone(), c.read(timerSchedulerProvider),
                                            context.pageScope, stack ? stack->window() : nullptr);
    // The navigator hands over only those entries that the page declares as properties, so a
    // renamed key is dropped without an error. Each object is stored as a plain `QObject*`.
    return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(home)},
            {QStringLiteral("coachMark"), QVariant::fromValue<QObject*>(coachMark)},
            {QStringLiteral("screen"), QVariant::fromValue<QObject*>(screen)},
            {QStringLiteral("parts"), QVariant::fromValue<QObject*>(parts)},
            {QStringLiteral("startupChecks"), QVariant::fromValue<QObject*>(checks)}};
}

}  // namespace quillora
