#include "core/services/llm/model_rejection_notifier.h"

namespace quillora {

ModelRejectionNotifier::ModelRejectionNotifier() { qRegisterMetaType<ModelRejection>(); }

ModelRejectionNotifier* ModelRejectionNotifier::instance() {
    // Lives until the process ends, like the listeners that subscribe once.
    static ModelRejectionNotifier* notifier = new ModelRejectionNotifier();
    return notifier;
}

void ModelRejectionNotifier::publish(const ModelRejection& rejection) {
    QMetaObject::invokeMethod(
        this, [this, rejection] { emit modelRejected(rejection); }, Qt::QueuedConnection);
}

}  // namespace quillora
