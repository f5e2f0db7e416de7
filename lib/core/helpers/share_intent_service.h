#pragma once

#include <QStringList>
#include <functional>
#include <optional>

namespace quillora {

// Files that other programs shared into the application. Nothing on the desktop shares
// files into it, so the list stays empty; the home screen still collects it once.
class ShareIntentService {
public:
    static ShareIntentService& instance();

    // The pending list (empty at start), then none until new files arrive: the service
    // hands each list out once.
    std::optional<QStringList> getPendingFiles();
    void dispose();

    // For a platform that delivers shared files.
    void addPendingFiles(const QStringList& paths);

private:
    ShareIntentService() = default;

    std::optional<QStringList> pending_ = QStringList();
    std::function<void()> mediaListener_;
    std::function<void()> textListener_;
};

}  // namespace quillora
