#pragma once

#include <QString>
#include <optional>

#include "core/services/llm/llm_provider.h"

namespace quillora {

// A chat model a provider serves.
struct LLMModel {
    QString id;    // sent in requests
    QString name;  // display name
    LLMProvider provider = LLMProvider::anthropic;
    bool supportsVision = false;
    std::optional<int> contextWindow;
    std::optional<QString> description;

    // A model outside the catalogue: its id doubles as its name.
    static LLMModel custom(const QString& id, LLMProvider provider) { return LLMModel{id, id, provider, false, {}, {}}; }

    bool operator==(const LLMModel&) const = default;
};

}  // namespace quillora
