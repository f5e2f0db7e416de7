#include "host_application.h"

#include <QCoreApplication>
#include <QProcess>
#include <QQuickItem>
#include <QStringList>
#include <cstdio>

#include "audio_converter_channel.h"
#include "platform_plugins.h"

namespace quillora {

class HostApplication::Registrar : public PluginRegistrar {
public:
    Registrar(std::string name, NativeMessenger& messenger) : name_(std::move(name)), messenger_(messenger) {}
    const std::string& name() const override { return name_; }
    NativeMessenger& messenger() override { return messenger_; }

private:
    std::string name_;
    NativeMessenger& messenger_;
};

HostApplication::HostApplication(QString appLibraryPath, QObject* parent)
    : QObject(parent), appLibraryPath_(std::move(appLibraryPath)) {
    window_.setTitle(QStringLiteral("quillora"));
    window_.setGeometry(kInitialX, kInitialY, kInitialWidth, kInitialHeight);
    // A request to show the window that came before the application had put anything in
    // it is carried out once it has: the window's first frame is the application's.
    filledWatch_ = connect(window_.contentItem(), &QQuickItem::childrenChanged, this, [this] {
        if (!showWhenFilled_ || !isFilled()) return;
        showWhenFilled_ = false;
        showWindow();
    });
}

// The converter channel talks over this object's messenger; it goes first. The window's
// items go with the window, after this object has stopped watching them.
HostApplication::~HostApplication() {
    disconnect(filledWatch_);
    AudioConverterChannel::shutdown();
}

QString HostApplication::defaultAppLibraryPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/app");
}

std::vector<std::string> HostApplication::entrypointArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

PluginRegistrar& HostApplication::registrarForPlugin(const std::string& name) {
    auto& registrar = registrars_[name];
    if (!registrar) registrar = std::make_unique<Registrar>(name, messenger_);
    return *registrar;
}

int HostApplication::start(const std::vector<std::string>& arguments) {
    registerPlatformPlugins(*this);
    // The runner's own channels, after the plugins and before the application's first call.
    keyboardHook_ = KeyboardHook::create();
    soundPlayer_ = SoundPlayer::create();
    hotkeysChannel_ = std::make_unique<DesktopHotkeysChannel>(messenger_, *keyboardHook_, *soundPlayer_,
                                                              [this] { return showWindow(); });
    AudioConverterChannel::initialize(messenger_);

    library_.setFileName(appLibraryPath_);
    using Entry = decltype(&quillora_app_main);
    auto entry = reinterpret_cast<Entry>(library_.resolve("quillora_app_main"));
    if (!entry) {
        std::fprintf(stderr, "quillora: cannot load the application library: %s\n",
                     qPrintable(library_.errorString()));
        return 1;
    }

    host_.structSize = sizeof(QuilloraHost);
    host_.mainWindow = &window_;
    host_.messenger = messenger_.appMessenger();
    host_.requestRestart = [](void* context) { static_cast<HostApplication*>(context)->restartRequested_ = true; };
    host_.restartContext = this;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int result = entry(&host_, static_cast<int>(copies.size()), argv.data());
    if (result != 0) {
        std::fprintf(stderr, "quillora: the application could not start (code %d)\n", result);
        return 1;
    }
    // The application shows the window once it has filled it, and never under --tray.
    started_ = true;
    return 0;
}

bool HostApplication::startAgain(const QString& program, const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromLocal8Bit(argument.c_str());
    return QProcess::startDetached(program, list);
}

bool HostApplication::isFilled() const {
    const QQuickItem* root = window_.contentItem();
    return root && !root->childItems().isEmpty();
}

bool HostApplication::showWindow() {
    if (!started_ || !isFilled()) {
        showWhenFilled_ = true;
        return true;
    }
    if (window_.windowStates() & Qt::WindowMinimized)
        window_.setWindowStates(window_.windowStates() & ~Qt::WindowMinimized);
    // A window unmapped behind Qt's back (or hidden to the tray) is mapped again.
    if (window_.isVisible() && !window_.isExposed()) window_.hide();
    window_.show();
    window_.raise();
    window_.requestActivate();
    return true;
}

}  // namespace quillora
