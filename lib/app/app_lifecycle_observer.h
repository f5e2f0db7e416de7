#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace quillora {

// The application's lifecycle as the root view reacts to it. Qt knows no "paused" or
// "detached" state, so they are derived from Qt::ApplicationState and the main window:
//   resumed   the window is visible and the application is active (has focus);
//   inactive  the window is visible but another application has the focus;
//   paused    the window is hidden (closed to the tray, minimised) or the application
//             is hidden or suspended by the system;
//   detached  the application is quitting (QCoreApplication::aboutToQuit).
// `resumed` and `paused` are emitted once per transition into that phase (the phase at
// attach time emits nothing); inactive emits nothing; `detached` once, at quit.
class AppLifecycleObserver : public QObject {
    Q_OBJECT
public:
    enum class Phase { resumed, inactive, paused, detached };
    Q_ENUM(Phase)

    explicit AppLifecycleObserver(QObject* parent = nullptr);

    // Follows the application's state and this window's visibility from now on.
    void attach(QWindow* window);

    // The inputs, also driven directly by tests.
    void setApplicationState(Qt::ApplicationState state);
    void setWindowVisible(bool visible);
    void setWindowMinimized(bool minimized);
    void quit();

    Phase phase() const { return phase_; }
    static QString phaseName(Phase phase);

signals:
    void resumed();
    // `stateName` is "paused" or "detached".
    void paused(const QString& stateName);
    // Every transition between resumed, inactive and paused (the app lock follows inactive too).
    void phaseChanged(quillora::AppLifecycleObserver::Phase phase);

private:
    Phase derive() const;
    void update();

    QPointer<QWindow> window_;
    Qt::ApplicationState appState_ = Qt::ApplicationActive;
    bool visible_ = true;
    bool minimized_ = false;
    Phase phase_ = Phase::resumed;
};

}  // namespace quillora
