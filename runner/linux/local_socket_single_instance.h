#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "single_instance.h"

namespace quillora {

// The claim is an exclusive flock on a file in the user's runtime directory, so it is per
// user session and disappears with the process, even after a crash. The instance listens
// on a local socket beside it; a later start connects and asks it to show its window.
class LocalSocketSingleInstance : public QObject, public SingleInstance {
    Q_OBJECT
public:
    // `directory` empty: the runtime directory of runtimeDirectory().
    explicit LocalSocketSingleInstance(QString directory = {}, QObject* parent = nullptr);
    ~LocalSocketSingleInstance() override;

    Claim claim() override;
    void setActivationHandler(std::function<bool()> handler) override { activationHandler_ = std::move(handler); }
    std::string errorText() const override { return errorText_.toStdString(); }

    // $XDG_RUNTIME_DIR when set, else a private folder of this user in the temporary
    // directory, created with mode 0700. Empty (with `error` set) when that folder exists
    // but is not a directory owned by this user and closed to others.
    static QString runtimeDirectory(QString* error = nullptr);
    static QString lockFileName() { return QStringLiteral("quillora-instance.lock"); }
    static QString socketFileName() { return QStringLiteral("quillora-instance.sock"); }

private:
    Claim askRunningInstance();
    bool listen();
    void onNewConnection();

    QString directory_;
    QString errorText_;
    int lockFd_ = -1;
    QLocalServer server_;
    std::function<bool()> activationHandler_;
};

}  // namespace quillora
