/*
 * Gathers paths in one optional list that a reader takes whole. The swap hands it over and leaves
 * none behind, so paths added later start a new list.
 */
#include "core/helpers/share_intent_service.h"

namespace quillora {

ShareIntentService& ShareIntentService::instance() {
    static ShareIntentService service;
    return service;
}

std::optional<QStringList> ShareIntentService::getPendingFiles() {
    std::optional<QStringList> files;
    files.swap(pending_);
    return files;
}

void ShareIntentService::addPendingFiles(const QStringList& paths) {
    if (!pending_) pending_ = QStringList();
    pending_->append(paths);
}

void ShareIntentService::dispose() {
    mediaListener_ = nullptr;
    textListener_ = nullptr;
}

}  // namespace quillora
