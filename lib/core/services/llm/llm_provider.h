#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace quillora {

// The chat-model providers, in their declaration order.
enum class LLMProvider { anthropic, openai, gemini, groq };

// "anthropic", "openai", "gemini", "groq": the stored setting and the cap-key prefix.
QString llmProviderName(LLMProvider provider);
// "LLMProvider." and the name.
QString llmProviderText(LLMProvider provider);
// The provider whose name equals `text` regardless of case; none otherwise.
std::optional<LLMProvider> parseLlmProvider(const QString& text);
// All providers in declaration order.
QList<LLMProvider> allLlmProviders();

}  // namespace quillora
