#pragma once

#include <QLibrary>
#include <QObject>
#include <QQuickWindow>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop_hotkeys_channel.h"
#include "host_messenger.h"
#include "core/platform/quillora_host.h"
#include "plugin_registrar.h"

namespace quillora {

// The process's host: the main window, the messenger, the platform plugins and the
// application library it loads and starts.
class HostApplication : public QObject, private PluginRegistry {
    Q_OBJECT
public:
    static constexpr int kInitialX = 10;
    static constexpr int kInitialY = 10;
    static constexpr int kInitialWidth = 1280;
    static constexpr int kInitialHeight = 720;

    // `appLibraryPath`: the application library without its suffix (QLibrary adds it).
    explicit HostApplication(QString appLibraryPath, QObject* parent = nullptr);
    ~HostApplication() override;

    // data/app beside the executable.
    static QString defaultAppLibraryPath();
    // The command line without the program name, in order.
    static std::vector<std::string> entrypointArguments(int argc, char** argv);

    // Creates the window, registers the plugins, loads the application and calls its entry
    // point with `arguments`. The window stays hidden: the application shows it once it has
    // filled it, unless it starts in the tray.
    // Returns 0, or the exit code when the application could not be started (the reason
    // is on standard error).
    int start(const std::vector<std::string>& arguments);

    // Brings the window forward (restored, shown when hidden, raised, activated); before the
    // application has put its view in the window, only once it has.
    bool showWindow();

    // Whether the application asked to be started again once this run has ended.
    bool restartRequested() const { return restartRequested_; }
    // Starts `program` with `arguments` as a process of its own that outlives this one.
    // Called once this process has let go of its single-instance claim, else the new
    // process would only find this one and end.
    static bool startAgain(const QString& program, const std::vector<std::string>& arguments);

    QQuickWindow& window() { return window_; }
    HostMessenger& messenger() { return messenger_; }

private:
    class Registrar;

    PluginRegistrar& registrarForPlugin(const std::string& name) override;
    // Whether the application has put its view in the window.
    bool isFilled() const;

    QString appLibraryPath_;
    QQuickWindow window_;
    HostMessenger messenger_;
    std::map<std::string, std::unique_ptr<Registrar>> registrars_;
    std::unique_ptr<KeyboardHook> keyboardHook_;
    std::unique_ptr<SoundPlayer> soundPlayer_;
    std::unique_ptr<DesktopHotkeysChannel> hotkeysChannel_;
    QLibrary library_;
    QuilloraHost host_{};
    bool started_ = false;
    bool showWhenFilled_ = false;
    QMetaObject::Connection filledWatch_;
    bool restartRequested_ = false;
};

}  // namespace quillora
