#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/services/llm/llm_model.h"

namespace quillora {

// The built-in catalogue of chat models, the default model of each provider and
// the replacement of retired model ids.
class LLMModels {
public:
    static const QList<LLMModel>& anthropic();
    static const QList<LLMModel>& openai();
    static const QList<LLMModel>& gemini();
    static const QList<LLMModel>& groq();
    static const QList<LLMModel>& forProvider(LLMProvider provider);

    static QString defaultModelId(LLMProvider provider);

    // The first catalogue model (anthropic, openai, gemini, groq) with exactly this id.
    static std::optional<LLMModel> findById(const QString& id);
    // The provider a model id belongs to, by its prefix; none for unknown ids.
    static std::optional<LLMProvider> inferProviderFromModelId(const QString& id);
    // A retired id of a known provider becomes that provider's default; others stay.
    static QString replaceRetired(const QString& id);
    static bool isRetired(const QString& id);
};

}  // namespace quillora
