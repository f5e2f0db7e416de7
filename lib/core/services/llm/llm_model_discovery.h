#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/services/llm/llm_model.h"

namespace quillora {

// Reads the providers' model-list replies into chat models, and picks the model
// that stands in for a rejected one.
class LLMModelDiscovery {
public:
    static QList<LLMModel> parseOpenAIModels(const QJsonObject& reply);
    static QList<LLMModel> parseGroqModels(const QJsonObject& reply);
    static QList<LLMModel> parseGeminiModels(const QJsonObject& reply);

    // "llama-3.3-70b-versatile" -> "Llama 3.3 70b Versatile".
    static QString formatModelName(const QString& id);
    // 1 pro, 2 flash (not lite), 3 lite, 4 others.
    static int geminiPriority(const QString& id);
    // The version number in a Gemini id, 0 without one.
    static double extractGeminiVersion(const QString& id);

    // The replacement among `offeredIds` for a rejected model, or none.
    static std::optional<QString> pickReplacement(LLMProvider provider, const QStringList& offeredIds,
                                                  const QString& rejectedId);
};

}  // namespace quillora
