/*
 * Wires the first-run pages, the provider picker and the home page's checks to the container's
 * services. The builders fill a struct with service pointers and callbacks and move it into a new
 * controller, which is given a QObject parent. Callbacks hold services as plain pointers, so the
 * container must outlive the controllers, while the navigator is held through a QPointer and
 * tested before use. Key validation and the wait for the settings screen are shared helpers, and
 * the home checks create their picker on demand.
 */
#include "app/onboarding_screen_factory.h"

#include <QPointer>

#include "app/app_lifecycle_observer.h"
#include "app/navigation/navigator.h"
#include "app/navigation/navigator_page_wait.h"
#include "app/navigation/route_table.h"
#include "app/quillora_app.h"
#include "core/database/app_database.h"
#include "app/providers/app_host.h"
#include "app/providers/app_providers.h"
#include "app/providers/app_restart.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/llm_service.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/whisper/whisper_model_presence.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/utils/logger.h"
#include "features/settings/widgets/whisper_model_download_controller.h"
#include "features/home/screens/home_controller.h"
#include "features/home/screens/home_provider.h"
#include "features/home/screens/home_startup_checks.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics.h"
#include "features/onboarding/screens/onboarding_screen_controller.h"
#include "features/onboarding/services/demo_database_import.h"
#include "features/onboarding/services/groq_key_validator.h"
#include "features/onboarding/services/groq_set_up.h"
#include "features/onboarding/services/onboarding_service.h"
#include "features/onboarding/widgets/groq_provider_picker_controller.h"
#include "features/onboarding/widgets/onboarding_widgets.h"
#include "l10n/l10n.h"
#include "l10n/l10n_scope.h"

namespace quillora {

namespace {

// The validator lives in a shared pointer inside the returned function, so copies of the function
// use one validator and it goes with the last copy. The host is read here once; a later change of
// the endpoints does not reach a validator already made.
std::function<QCoro::Task<GroqKeyVerdict>(QString)> groqValidator(ProviderContainer& container, const QString& prefix,
                                                         bool logBody) {
    GroqKeyValidator::Options options;
    options.host = container.read(serviceEndpointsProvider).llm.groq;
    options.logPrefix = prefix;
    options.logBody = logBody;
    auto validator = std::make_shared<GroqKeyValidator>(options);
    return [validator](QString key) { return validator->validate(std::move(key)); };
}

// Finishes when the settings screen has closed, or at once when the navigator is gone. Both
// parameters are taken by value because a coroutine copies them into its frame, where they survive
// the suspension; a reference could dangle by then.
QCoro::Task<void> openSettingsAndWait(QPointer<Navigator> navigator, QString section) {
    if (!navigator) co_return;
    // One settings screen at a time: a question asked while they are open does not stack a second.
    if (navigator->contains(Routes::settings)) {
        Logger::print(QStringLiteral("[HOME] the settings are already open"));
        // This path does not wait for the open settings to close, so a caller that refreshes
        // afterwards does so immediately.
        co_return;
    }
    QVariantMap arguments;
    // With no section the argument is left out altogether instead of being passed as an empty
    // string.
    if (!section.isEmpty()) arguments.insert(QStringLiteral("section"), section);
    auto waiting = NavigatorPageWait::pushAndAwaitClose(*navigator, Routes::settings, arguments);
    co_await waiting;
}

}  // namespace

// Builds the controller in a fixed order: dependencies, controller, download dialogs, lifecycle
// signals and, last, the start.
OnboardingScreenController* OnboardingScreenFactory::createScreen(ProviderContainer& container, Navigator& navigator,
                                                                  QObject* view, QObject* parent) {
    OnboardingWidgets::registerQmlTypes();
    OnboardingScreenController::Dependencies d;
    d.service = &container.read(onboardingServiceProvider);
    d.diagnostics = &OnboardingDiagnostics::instance();
    d.settings = &container.read(settingsServiceProvider);
    d.localModelCheck = WhisperModelPresence::checker(container.read(whisperBridgeProvider));
    d.l10n = L10nScope::find(view);
    d.snackbars = &navigator.snackbars();
    d.validateGroqKey = groqValidator(container, QStringLiteral("[ONBOARD]"), true);
    // Plain pointers are captured so that the question is answered from the services' state each
    // time it is asked, not from their state now.
    OnboardingService* service = d.service;
    AppDatabase* database = &container.read(appDatabaseProvider);
    d.demoOffered = [service, database] { return DemoDatabaseImport::isOffered(*service, *database); };
    // The dependencies are gathered once and copied into the callback; each call then makes a
    // fresh importer that its caller owns.
    const DemoDatabaseImport::Dependencies demo = DemoDatabaseImport::dependenciesFrom(container);
    d.demoImport = [demo] { return std::make_unique<DemoDatabaseImport>(demo); };
    QPointer<Navigator> nav(&navigator);
    d.openSettings = [nav] { return openSettingsAndWait(nav, QString()); };
    d.exitApplication = AppRestart::through(container.read(appHostProvider));
    auto* controller = new OnboardingScreenController(std::move(d), parent);
    // The dialogs take the controller as their parent, so they can be made only after it and are
    // handed over through a setter.
    auto* dialogs = WhisperModelDownloadController::fromContainer(container, L10nScope::find(view), controller);
    controller->setWhisperDialogs(dialogs);
    if (QuilloraApp* app = QuilloraApp::current()) {
        AppLifecycleObserver* lifecycle = &app->lifecycle();
        // The controller is the context object of both connections, so Qt drops them when it is
        // destroyed and the lambdas cannot run on a dead pointer. The resumed signal brings no
        // state, hence the fixed word; paused passes its own.
        QObject::connect(lifecycle, &AppLifecycleObserver::resumed, controller,
                         [controller] { controller->lifecycleChanged(QStringLiteral("resumed")); });
        QObject::connect(lifecycle, &AppLifecycleObserver::paused, controller,
                         [controller](const QString& state) { controller->lifecycleChanged(state); });
    }
    // Started last, since a QCoro task runs at once up to its first suspension and may already
    // need the dialogs. Dropping the task object does not cancel the coroutine.
    auto starting = controller->start();
    Q_UNUSED(starting);
    return controller;
}

GroqProviderPickerController* OnboardingScreenFactory::createHomePicker(ProviderContainer& container,
                                                                        Navigator& navigator,
                                                                        std::function<const L10n&()> texts,
                                                                        QObject* parent) {
    GroqProviderPickerController::Options o;
    o.validateGroqKey = groqValidator(container, QStringLiteral("[GROQ_PICKER]"), false);
    SettingsService* settings = &container.read(settingsServiceProvider);
    HomeController* home = &container.read(homeProvider);
    // The captures live in the function object, not in the coroutine frame, so the function must
    // stay alive until its task has finished. The key is stored before the refresh; if storing
    // throws, the refresh is skipped and the exception reaches whoever awaits.
    o.onSaveGroqKey = [settings, home](QString key) -> QCoro::Task<void> {
        auto storing = GroqSetUp::store(*settings, std::move(key));
        co_await storing;
        auto refreshing = home->refresh();
        co_await refreshing;
    };
    QPointer<Navigator> nav(&navigator);
    // The settings open above the sheet, which closes as soon as they have been closed;
    // the home list refreshes behind it.
    o.onOpenOwnProvider = [nav, home]() -> QCoro::Task<void> {
        auto opening = openSettingsAndWait(nav, QStringLiteral("apiKeys"));
        co_await opening;
        // Not awaited, unlike the refresh after saving a key: the task ends as soon as the
        // settings have closed, and the list reloads on its own.
        auto refreshing = home->refresh();
        Q_UNUSED(refreshing);
    };
    // An empty function would throw when called, so the text is set only if there is one. It is
    // fetched when needed and follows a change of language.
    if (texts) o.unansweredText = [texts] { return texts().onboardingGroqKeyUnanswered(); };
    o.onSkip = []() -> QCoro::Task<void> { co_return; };
    // The language of the current page comes first, then the application's own. With neither, the
    // pointer stays null.
    o.l10n = L10nScope::find(navigator.currentPage());
    if (!o.l10n && QuilloraApp::current()) o.l10n = &QuilloraApp::current()->l10n();
    auto* picker = new GroqProviderPickerController(std::move(o), parent);
    if (QuilloraApp* app = QuilloraApp::current())
        QObject::connect(&app->lifecycle(), &AppLifecycleObserver::resumed, picker, &GroqProviderPickerController::resumed);
    return picker;
}

HomeStartupChecks* OnboardingScreenFactory::createHomeChecks(ProviderContainer& container, Navigator& navigator,
                                                             QObject* pageScope, std::function<const L10n&()> texts) {
    HomeStartupChecks::Dependencies d;
    d.onboarding = &container.read(onboardingServiceProvider);
    LLMService* llm = &container.read(llmServiceProvider);
    d.hasAnyApiKey = [llm] { return llm->hasAnyApiKey(); };
    SettingsService* settings = &container.read(settingsServiceProvider);
    WhisperBridge* bridge = &container.read(whisperBridgeProvider);
    // The local model is checked anew at each call, so a model downloaded or removed in the
    // meantime counts.
    d.isTranscriptionConfigured = [settings, bridge] {
        return settings->isTranscriptionConfigured(WhisperModelPresence::checker(*bridge));
    };
    d.unreadableApiKeys = [settings] { return settings->unreadableApiKeys(); };
    ProviderContainer* c = &container;
    QPointer<Navigator> nav(&navigator);
    // The picker belongs to the owner passed in, not to the page. Once the navigator is gone the
    // result is null, which the caller has to expect.
    d.makePicker = [c, nav, texts](QObject* owner) -> GroqProviderPickerController* {
        return nav ? createHomePicker(*c, *nav, texts, owner) : nullptr;
    };
    // Answers false when the navigator has already gone, so that no check goes on without a window
    // to show it in.
    d.untilOnTop = [nav, pageScope]() -> QCoro::Task<bool> {
        if (!nav) co_return false;
        auto waiting = NavigatorPageWait::untilOnTop(*nav, pageScope);
        co_return co_await waiting;
    };
    d.openSettings = [nav](QString section) { return openSettingsAndWait(nav, section); };
    HomeController* home = &container.read(homeProvider);
    d.refresh = [home] { return home->refresh(); };
    // With the page scope as parent, the checks are destroyed together with the page they serve.
    return new HomeStartupChecks(std::move(d), pageScope);
}

}  // namespace quillora
