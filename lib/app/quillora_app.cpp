/*
 * Joins the container's services to the root view and decides what that view shows first. The
 * constructor builds the controllers and hands shared services their texts; start then attaches
 * the window, and _loadLocale reads the stored language and the first-run status and announces
 * both through applyLocale. A later setLocale takes the same path, while the lifecycle signals
 * lead to onResumed and onPaused. The tray hint provider, the share sheet and g_current are global
 * to the process, so the destructor clears them.
 */
#include "app/quillora_app.h"
#include "app/providers/llm_clients.h"

#include <QLocale>
#include <QPointer>

#include "app/app_lifecycle_observer.h"
#include "app/navigation/navigator.h"
#include "core/services/security/app_lock_service.h"
#include "app/lock/app_lock_wrapper_controller.h"
#include "app/navigation/route_table.h"
#include "app/llm_summary_client.h"
#include "app/summary_catch_up.h"
#include "core/database/app_database.h"
#include "core/helpers/share_utils.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/settings_providers.h"
#include "app/providers/service_endpoints.h"
#include "core/services/sync/sync_scheduler.h"
#include "core/services/audio/audio_cleanup_service.h"
#include "core/services/cleanup/trash_cleanup_service.h"
#include "core/utils/exception_text.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/desktop/tray_hint_strings.h"
#include "core/services/llm/settings_service_llm_settings.h"
#include "core/services/llm_service.h"
#include "core/services/notifications/notification_service.h"
#include "core/services/export/project_export_service.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/logger.h"
#include "core/widgets/desktop_title_bar_controller.h"
#include "core/services/notes/note_model_work.h"
#include "app/providers/note_model_work_provider.h"
#include "core/services/notes/notes_repository.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics.h"
#include "features/settings/widgets/model_rejected_listener_controller.h"
#include "features/onboarding/screens/onboarding_screen_controller.h"
#include "app/onboarding_screen_factory.h"
#include "features/onboarding/services/onboarding_service.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"

namespace quillora {

namespace {
// Points to the instance constructed last, and turns null by itself if that object is destroyed.
QPointer<QuilloraApp> g_current;

// A free function rather than a coroutine lambda: its pointer parameter is copied into the
// coroutine's frame, whereas captures would be gone once the lambda object is destroyed.
QCoro::Task<OnboardingDecision> checkStatus(OnboardingService* service) {
    const OnboardingStatus status = co_await service->checkOnboardingStatus();
    co_return OnboardingDecision{onboardingStatusText(status), status == OnboardingStatus::needsOnboarding};
}

QString languageOf(const QString& tag) { return L10nLocale::parse(tag).language; }
}  // namespace

QuilloraApp::QuilloraApp(ProviderContainer& container, L10nScope& l10n, OnboardingCheck onboarding, QObject* parent)
    : QObject(parent),
      container_(container),
      l10n_(l10n),
      onboarding_(std::move(onboarding)),
      lifecycle_(std::make_unique<AppLifecycleObserver>()) {
    // The closures below hold the container, not this object, and read from it when called. The
    // auto-summarize setting is therefore current at each run, and the client is built anew for
    // each run that gets as far as needing one.
    ProviderContainer* c = &container_;
    summaries_ = std::make_unique<SummaryCatchUp>(
        container_.read(notesRepositoryProvider), [c] { return c->read(settingsServiceProvider).getAutoSummarize(); },
        [c]() -> std::unique_ptr<SummaryClient> { return std::make_unique<LlmSummaryClient>(LlmClients::make(*c)); });
    titleBar_ = std::make_unique<DesktopTitleBarController>(container_.read(desktopWindowProvider));
    OnboardingService* service = &container_.read(onboardingServiceProvider);
    if (!onboarding_) onboarding_ = [service] { return checkStatus(service); };
    onboardingNavigator_ = std::make_unique<Navigator>(container_, onboardingRoutes());
    modelRejected_ = std::make_unique<ModelRejectedListenerController>();
    navigator_ = std::make_unique<Navigator>(container_, RouteTable::standard());
    appLock_ = std::make_unique<AppLockWrapperController>(AppLockService::instance(),
                                                          AppLockWrapperController::storedSettings(), &l10n_);
    connect(lifecycle_.get(), &AppLifecycleObserver::resumed, this, &QuilloraApp::onResumed);
    connect(lifecycle_.get(), &AppLifecycleObserver::paused, this, &QuilloraApp::onPaused);
    // Covers a language set directly on the scope: this path renews the texts only, while
    // applyLocale also updates locale_ and emits changed().
    connect(&l10n_, &L10nScope::languageChanged, this, &QuilloraApp::applyTexts);
    // Reminders, project archive failures and the outcomes of note work that outlived its
    // page speak the interface's language of the moment.
    QPointer<L10nScope> scope(&l10n_);
    // The services that keep this closure may outlive the scope, so it is held weakly and English
    // stands in once it is gone.
    auto texts = [scope] { return scope ? scope->current() : lookupL10n(QStringLiteral("en")); };
    container_.read(notificationServiceProvider).setTexts(texts);
    container_.read(projectExportServiceProvider).setTexts(texts);
    container_.read(noteModelWorkProvider).setTexts(texts);
    container_.read(noteModelWorkProvider).setMessageHost(&navigator_->snackbars());
    g_current = this;
    // Every share of the screens goes through the one sheet of this container, so a save
    // dialog given to the container is the one every export asks.
    ShareUtils::setShareSheet(std::shared_ptr<ShareSheet>(&container_.read(shareSheetProvider), [](ShareSheet*) {}));
}

QuilloraApp::~QuilloraApp() {
    // A newer instance may have taken the place already; clearing it unconditionally would cut
    // that one off from setLocale.
    if (g_current == this) g_current = nullptr;
    // The global closure holds a bare pointer to the scope, so it must not stay behind when this
    // object goes.
    trayHintLocalizationProvider() = {};
    ShareUtils::setShareSheet(nullptr);
}

QObject* QuilloraApp::titleBar() const { return titleBar_.get(); }

QObject* QuilloraApp::onboarding() const { return onboardingNavigator_.get(); }

QList<RouteDefinition> QuilloraApp::onboardingRoutes() {
    QList<RouteDefinition> routes = RouteTable::standard();
    // The guard is the last member, but members are complete before the constructor's body runs,
    // so a token can be taken while the navigators are being built.
    const LifeToken alive = guard_.token();
    QuilloraApp* const self = this;
    routes.append({onboardingRoute, QStringLiteral("qrc:/features/onboarding/screens/onboarding_screen.qml"), {},
                   [alive, self](RouteContext& context) -> QVariantMap {
                       auto* screen = OnboardingScreenFactory::createScreen(context.container, context.navigator,
                                                                            context.view, context.pageScope);
                       // The route can be opened at any time the navigator still has it, so the
                       // token is asked before `self` is used as a receiver. Once connected, Qt
                       // drops the connection itself when either side is destroyed.
                       if (alive)
                           QObject::connect(screen, &OnboardingScreenController::finished, self,
                                            &QuilloraApp::onOnboardingComplete);
                       return {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(screen)}};
                   }});
    return routes;
}

QObject* QuilloraApp::modelRejected() const { return modelRejected_.get(); }

QObject* QuilloraApp::navigatorObject() const { return navigator_.get(); }

QObject* QuilloraApp::appLockObject() const { return appLock_.get(); }

QuilloraApp* QuilloraApp::current() { return g_current; }

void QuilloraApp::start(QWindow* window) {
    lifecycle_->attach(window);
    appLock_->start(lifecycle_.get());
    // A provisional value for localeName while the stored choice is being read. The texts applied
    // next come from the scope's current language, and loading stays true until _loadLocale has
    // finished.
    locale_ = resolveDeviceLocale(L10nScope::systemLocales());
    Logger::print(QStringLiteral("[L10N] initial device-resolved locale=") + locale_);
    applyTexts();
    _loadLocale();
}

QCoro::Task<void> QuilloraApp::_loadLocale() {
    const LifeToken alive = guard_.token();
    std::optional<QString> stored;
    OnboardingDecision decision;
    // The two reads fail separately in effect: if the language was read and only the onboarding
    // check threw, `stored` keeps its value and still decides the language below, with the default
    // decision for the gate.
    try {
        stored = co_await container_.read(settingsServiceProvider).getAppLanguage();
        if (onboarding_) decision = co_await onboarding_();
        Logger::print(QStringLiteral("[ONBOARD] status=") + decision.status + QStringLiteral(" needsOnboarding=") +
                      (decision.needsOnboarding ? QStringLiteral("true") : QStringLiteral("false")));
    } catch (...) {
        // Reading the stored language or the first-run status failed: the home screen in the
        // system's language is the safe choice; the failure is printed, nothing is lost.
        Logger::print(QStringLiteral("[ONBOARD] status check failed: ") + exceptionText(std::current_exception()));
    }
    // The object may have been destroyed during the waits; from here on its members are written
    // and its signals sent.
    if (!alive) co_return;
    const QString code = stored && !stored->isEmpty() ? languageOf(*stored)
                                                      : resolveLocaleList(L10nScope::systemLocales());
    // Both flags must be set before applyLocale, because its changed() is the signal on which the
    // view reads them again.
    showOnboarding_ = decision.needsOnboarding;
    loading_ = false;
    // A stored language outside the catalogue falls to English, not to the system's choice: with
    // "nl" stored, the system's list is not consulted, "nl" is not found and "en" is applied.
    applyLocale(supportedLanguages().contains(code) ? code : QStringLiteral("en"));
    emit loaded();
    // Told in the chosen language, once the desktop service started up has its tray.
    if (container_.exists(desktopServiceProvider)) {
        const L10n& texts = l10n_.current();
        auto noticing = container_.read(desktopServiceProvider).noticeWaylandSession(texts.waylandLimitTitle(),
                                                                                     texts.waylandLimitBody());
        Q_UNUSED(noticing);
    }
}

// Ends with changed() even when the language stays the same, which _loadLocale relies on to
// publish its flags. The explicit applyTexts serves that case too, since the scope is then not
// touched and has no change to report.
void QuilloraApp::applyLocale(const QString& code) {
    locale_ = code;
    if (l10n_.localeName() != code) l10n_.setLocale(code);
    applyTexts();
    emit changed();
}

void QuilloraApp::applyTexts() {
    const L10n& texts = l10n_.current();
    titleBar_->setTexts(texts.windowMinimize(), texts.windowMaximize(), texts.windowRestore(), texts.windowClose());
    L10nScope* scope = &l10n_;
    // Looks the texts up when the hint is shown, so a hint after a language switch is in the new
    // language.
    trayHintLocalizationProvider() = [scope]() -> std::optional<TrayHintStrings> {
        const L10n& l = scope->current();
        return TrayHintStrings{l.trayHintTitle(), l.trayHintBody()};
    };
    // Asked first so that a mere change of texts does not reach for a desktop service that has not
    // been started.
    if (container_.exists(desktopServiceProvider)) container_.read(desktopServiceProvider).refreshTexts();
}

// Does nothing without a live root view. An empty string counts like no value, and an unsupported
// language becomes "en".
void QuilloraApp::setLocale(const std::optional<QString>& locale) {
    QuilloraApp* app = current();
    if (!app) return;
    const QString code = locale && !locale->isEmpty() ? languageOf(*locale) : resolveDeviceLocale(L10nScope::systemLocales());
    app->applyLocale(supportedLanguages().contains(code) ? code : QStringLiteral("en"));
}

// The early return makes a repeated completion harmless: changed() is emitted only for the switch
// from the first-run pages to the home chain.
void QuilloraApp::onOnboardingComplete() {
    if (!showOnboarding_) return;
    showOnboarding_ = false;
    emit changed();
}

const QStringList& QuilloraApp::supportedLanguages() { return L10nDelegate::supportedLocales(); }

QString QuilloraApp::resolveDeviceLocale(const QStringList& preferred) { return L10nScope::resolveDeviceLocale(preferred); }

QString QuilloraApp::resolveLocaleList(const QStringList& preferred) {
    Logger::print(QStringLiteral("[L10N] device=[") + preferred.join(QStringLiteral(", ")) + QStringLiteral("] supported=[") +
                  supportedLanguages().join(QStringLiteral(", ")) + QStringLiteral("]"));
    // The user's order outranks the catalogue's. For languages "nl", "de", "en" in that order,
    // "nl" has no match, "de" has one and is returned, and "en" is not reached.
    for (const QString& tag : preferred) {
        const QString language = languageOf(tag);
        for (const QString& supported : supportedLanguages()) {
            if (supported != language) continue;
            Logger::print(QStringLiteral("[L10N] matched ") + supported + QStringLiteral(" for device ") + tag);
            return supported;
        }
    }
    Logger::print(QStringLiteral("[L10N] no language match — defaulting to en"));
    return QStringLiteral("en");
}

void QuilloraApp::onResumed() {
    Logger::print(QStringLiteral("[APP] Resumed - spúšťam cleanup služby"));
    // Each stage is guarded apart from the next, so a clean-up that throws does not keep the
    // summaries or the sync from being started. The two clean-ups share one guard: a throw from
    // the first skips the second.
    try {
        container_.read(audioCleanupServiceProvider).performCleanupNow();
        container_.read(trashCleanupServiceProvider).performCleanupNow();
    } catch (...) {
        Logger::print(QStringLiteral("[APP] cleanup failed: ") + exceptionText(std::current_exception()));
    }
    // Needs no guard and is not awaited: the coroutine catches its own failures, and a second
    // resume during a run returns at once.
    summaries_->checkPendingSummarizations();
    try {
        container_.read(syncServiceProvider).requestSync(std::chrono::seconds(2));
    } catch (...) {
        Logger::print(QStringLiteral("[APP] sync requestSync failed: ") + exceptionText(std::current_exception()));
    }
}

void QuilloraApp::onPaused(const QString& stateName) {
    Logger::print(QStringLiteral("[APP] ") + stateName + QStringLiteral(" - checkpoint WAL"));
    _checkpoint(stateName);
}

// Nobody awaits this task, so a failure has to be caught and printed here or it would go
// unnoticed. The checkpoint also syncs the last commits to disk, which the database's NORMAL mode
// does not do at each commit.
QCoro::Task<void> QuilloraApp::_checkpoint(QString) {
    try {
        co_await container_.read(appDatabaseProvider).checkpoint();
    } catch (...) {
        Logger::print(QStringLiteral("[APP] WAL checkpoint failed: ") + exceptionText(std::current_exception()));
    }
}

}  // namespace quillora
