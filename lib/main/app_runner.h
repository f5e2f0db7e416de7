#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <vector>
#include <qcoro/qcorotask.h>

#include "app/bootstrap/bootstrap_step.h"
#include "app/onboarding_gate.h"

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace quillora {

class CrashLogService;
class CrashReportClient;
class BootstrapErrorController;
class L10nScope;
class ProviderContainer;
class QuilloraApp;

// Starts the application in the runner's window: crash reporting, crash log, error hooks,
// the start-up sequence, then the root view, or the start-up error screen when it fails.
// The window is shown once one of these fills it, the root view not under --tray.
class AppRunner : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString crashReportDsn;
        std::vector<BootstrapStep> steps;  // the start-up sequence
        // The container the steps and the root view use; the process's one when null.
        ProviderContainer* container = nullptr;
        // Whether the first-run pages come before the home screen; home when empty.
        OnboardingCheck onboarding{};
    };

    AppRunner(QQuickWindow* window, QStringList arguments, Config config, CrashLogService& crashLog,
              CrashReportClient& crashReports, QObject* parent = nullptr);

    // The whole start; completes once the root view or the error screen is shown and the
    // housekeeping after the first frame has run.
    QCoro::Task<void> main();

    QQmlEngine* engine() const { return engine_; }
    // The view now filling the window (root view or error screen).
    QQuickItem* view() const { return view_; }
    bool failed() const { return errorController_ != nullptr; }
    // The root view's state once shown.
    QuilloraApp* app() const { return app_; }

signals:
    void finished(bool ok);

private:
    QCoro::Task<void> _runApp();
    // Completes once the window has drawn the root view, or at once without a shown window.
    QCoro::Task<void> _firstFrame();
    void _chainErrorHooks();
    // Puts the view into the window (which stays as it is: hidden or shown).
    QQuickItem* _show(const QString& url, const QVariantMap& properties);
    // Shows the window, once it holds a view: its first frame is that view.
    void _reveal();
    bool _showRootView();

    QPointer<QQuickWindow> window_;
    QStringList arguments_;
    Config config_;
    CrashLogService& crashLog_;
    CrashReportClient& crashReports_;
    QQmlEngine* engine_ = nullptr;
    QQuickItem* view_ = nullptr;
    BootstrapErrorController* errorController_ = nullptr;
    L10nScope* l10n_ = nullptr;
    QuilloraApp* app_ = nullptr;
};

}  // namespace quillora
