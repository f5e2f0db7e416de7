#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/navigation/route_definition.h"
#include "app/onboarding_gate.h"

class QWindow;

namespace quillora {

class AppLifecycleObserver;
class AppLockWrapperController;
class DesktopTitleBarController;
class L10nScope;
class ModelRejectedListenerController;
class Navigator;
class ProviderContainer;
class SummaryCatchUp;

// The root view's state: the interface language (the stored choice, else the best match
// of the system's languages), the onboarding gate in front of the home screen, the
// title bar, and what runs when the application comes back to the foreground (clean-ups,
// summary catch-up, a sync) or goes to the background (a WAL checkpoint).
class QuilloraApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool showOnboarding READ showOnboarding NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)
    Q_PROPERTY(QObject* titleBar READ titleBar CONSTANT)
    Q_PROPERTY(QObject* onboarding READ onboarding CONSTANT)
    Q_PROPERTY(QObject* modelRejected READ modelRejected CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigatorObject CONSTANT)
    Q_PROPERTY(QObject* appLock READ appLockObject CONSTANT)

public:
    // The catalogue's languages: "cs", "de", "en", "es", "fr", "hu", "it", "ja", "pl", "pt",
    // "ru", "sk", "uk", "zh"; "en" is the fallback.
    static const QStringList& supportedLanguages();
    // The first page of the onboarding navigator.
    static inline const QString onboardingRoute = QStringLiteral("onboarding");

    // Without a check, the first-run status of the container's onboarding service decides.
    QuilloraApp(ProviderContainer& container, L10nScope& l10n, OnboardingCheck onboarding = {},
                QObject* parent = nullptr);
    ~QuilloraApp() override;

    // Starts observing the lifecycle of `window` (may be null) and loads language and gate.
    void start(QWindow* window);

    bool loading() const { return loading_; }
    bool showOnboarding() const { return showOnboarding_; }
    QString localeName() const { return locale_; }
    QObject* titleBar() const;
    // The navigator of the first-run pages (the settings open above them).
    QObject* onboarding() const;
    Navigator& onboardingNavigator() { return *onboardingNavigator_; }
    // The listener for rejected models around the home screen.
    QObject* modelRejected() const;
    // The window's navigator, with the home screen as its first page.
    Navigator& navigator() { return *navigator_; }
    AppLifecycleObserver& lifecycle() { return *lifecycle_; }
    L10nScope& l10n() { return l10n_; }
    SummaryCatchUp& summaryCatchUp() { return *summaries_; }

    // Switches the running view's language; nothing means the system's best match.
    // Stores nothing: the settings screens store `app_language` themselves.
    static void setLocale(const std::optional<QString>& locale);
    // The live root view, if one exists.
    static QuilloraApp* current();

    // The first-run pages' completion: shows the home chain.
    Q_INVOKABLE void onOnboardingComplete();

    // The first supported language among `preferred` (system order first); "en" when none.
    static QString resolveDeviceLocale(const QStringList& preferred);
    // The same choice with the diagnostic lines of a locale-list resolution.
    static QString resolveLocaleList(const QStringList& preferred);

    // The lifecycle reactions (also driven by tests).
    void onResumed();
    void onPaused(const QString& stateName);

signals:
    void changed();
    void loaded();

private:
    QObject* navigatorObject() const;
    // The standard routes and the first-run pages as the first page.
    QList<RouteDefinition> onboardingRoutes();
    // Whether the home chain or the lock screen shows.
    QObject* appLockObject() const;
    QCoro::Task<void> _loadLocale();
    void applyLocale(const QString& code);
    void applyTexts();
    QCoro::Task<void> _checkpoint(QString stateName);

    ProviderContainer& container_;
    L10nScope& l10n_;
    OnboardingCheck onboarding_;
    std::unique_ptr<AppLifecycleObserver> lifecycle_;
    std::unique_ptr<SummaryCatchUp> summaries_;
    std::unique_ptr<DesktopTitleBarController> titleBar_;
    std::unique_ptr<Navigator> onboardingNavigator_;
    std::unique_ptr<ModelRejectedListenerController> modelRejected_;
    std::unique_ptr<Navigator> navigator_;
    std::unique_ptr<AppLockWrapperController> appLock_;
    QString locale_;
    bool loading_ = true;
    bool showOnboarding_ = false;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
