#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "core/services/llm/llm_provider.h"

namespace quillora {

// The output-token maximums learned from providers' error replies, shared by all
// clients for the life of the process and never raised again.
class LLMTokenCaps {
public:
    // "provider/model", so a Groq model's key begins with "groq/".
    static QString key(LLMProvider provider, const QString& modelId);

    static std::optional<int> get(LLMProvider provider, const QString& modelId);
    static void store(LLMProvider provider, const QString& modelId, int cap);
    // `requested`, or the learned cap where that is smaller.
    static int effective(LLMProvider provider, const QString& modelId, int requested);

private:
    static QHash<QString, int>& caps();
};

}  // namespace quillora
