#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

#include "core/services/llm/llm_provider.h"

namespace quillora {

// A provider rejected a model; `replacementModelId` names the model that answered
// instead, none when no replacement was found or it failed too.
struct ModelRejection {
    LLMProvider provider = LLMProvider::anthropic;
    QString rejectedModelId;
    std::optional<QString> replacementModelId;
    QString message;
};

}  // namespace quillora

Q_DECLARE_METATYPE(quillora::ModelRejection)
