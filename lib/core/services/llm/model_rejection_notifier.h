#pragma once

#include <QObject>

#include "core/services/llm/model_rejection.h"

namespace quillora {

// The process-wide stream of model rejections, shared by every LLMService.
// Events reach the listeners from the event loop, never inside the request that
// caused them; events sent while nobody listens are lost.
class ModelRejectionNotifier : public QObject {
    Q_OBJECT
public:
    static ModelRejectionNotifier* instance();

    void publish(const ModelRejection& rejection);

signals:
    void modelRejected(const quillora::ModelRejection& rejection);

private:
    ModelRejectionNotifier();
};

}  // namespace quillora
