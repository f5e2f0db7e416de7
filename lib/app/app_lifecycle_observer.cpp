/*
 * Folds three inputs, the application state, the window's visibility and its minimised flag, into
 * one phase. Each setter stores its input and calls update(), which derives the phase afresh and
 * emits only if it changed. attach() reads the starting values and connects Qt's signals to those
 * same setters. quit() bypasses the derivation, and after it no input changes the phase through
 * update().
 */
#include "app/app_lifecycle_observer.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace quillora {

AppLifecycleObserver::AppLifecycleObserver(QObject* parent) : QObject(parent) {}

void AppLifecycleObserver::attach(QWindow* window) {
    window_ = window;
    // Without a QGuiApplication the cast gives null and appState_ keeps its default, active.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        appState_ = app->applicationState();
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppLifecycleObserver::setApplicationState);
        connect(app, &QCoreApplication::aboutToQuit, this, &AppLifecycleObserver::quit);
    }
    if (window) {
        visible_ = window->isVisible();
        minimized_ = window->windowStates().testFlag(Qt::WindowMinimized);
        connect(window, &QWindow::visibleChanged, this, &AppLifecycleObserver::setWindowVisible);
        connect(window, &QWindow::windowStateChanged, this,
                [this](Qt::WindowState state) { setWindowMinimized(state == Qt::WindowMinimized); });
    }
    // Assigned directly, since update() would emit for a starting phase that differs.
    phase_ = derive();
}

void AppLifecycleObserver::setApplicationState(Qt::ApplicationState state) {
    appState_ = state;
    update();
}

void AppLifecycleObserver::setWindowVisible(bool visible) {
    visible_ = visible;
    update();
}

void AppLifecycleObserver::setWindowMinimized(bool minimized) {
    minimized_ = minimized;
    update();
}

void AppLifecycleObserver::quit() {
    if (phase_ == Phase::detached) return;
    phase_ = Phase::detached;
    emit paused(phaseName(Phase::detached));
}

AppLifecycleObserver::Phase AppLifecycleObserver::derive() const {
    // Tested first, so a hidden window means paused even while the application is active.
    if (!visible_ || minimized_ || appState_ == Qt::ApplicationHidden || appState_ == Qt::ApplicationSuspended)
        return Phase::paused;
    return appState_ == Qt::ApplicationActive ? Phase::resumed : Phase::inactive;
}

void AppLifecycleObserver::update() {
    // Windows closing during shutdown may still report changes, which would otherwise emit paused
    // again after detached.
    if (phase_ == Phase::detached) return;
    const Phase next = derive();
    if (next == phase_) return;
    // Stored before emitting, so slots that call phase() see the new value.
    phase_ = next;
    emit phaseChanged(next);
    if (next == Phase::resumed) emit resumed();
    else if (next == Phase::paused) emit paused(phaseName(Phase::paused));
}

QString AppLifecycleObserver::phaseName(Phase phase) {
    switch (phase) {
    case Phase::resumed: return QStringLiteral("resumed");
    case Phase::inactive: return QStringLiteral("inactive");
    case Phase::paused: return QStringLiteral("paused");
    case Phase::detached: return QStringLiteral("detached");
    }
    return QString();
}

}  // namespace quillora
