/*
 * Decides providers, models and list sources for the selectors as pure functions of the stored
 * choices and the typed keys. The main selector goes from the keys to the offered providers, then
 * to the effective one, then to its model. The strong and rewrite selectors take their provider by
 * a looser rule that does not insist on a key. Nothing is stored here, so a fallback shown to the
 * user leaves the stored choice as it was.
 */
#include "features/settings/sections/llm_model_selection.h"

#include "core/services/llm/llm_models.h"
#include "features/settings/state/settings_state.h"

namespace quillora {

LlmKeys LlmKeys::of(const SettingsState& state) {
    // The values are matched by position to the field order in LlmKeys. All are strings, so a
    // swapped pair would still compile and give a key to the wrong provider.
    return LlmKeys{state.anthropicKey, state.openAIKey, state.geminiKey, state.groqKey};
}

bool LlmKeys::any() const { return !anthropic.isEmpty() || !openai.isEmpty() || !gemini.isEmpty() || !groq.isEmpty(); }

bool LlmKeys::has(const QString& providerId) const {
    if (providerId == QLatin1String("anthropic")) return !anthropic.isEmpty();
    if (providerId == QLatin1String("openai")) return !openai.isEmpty();
    if (providerId == QLatin1String("gemini")) return !gemini.isEmpty();
    if (providerId == QLatin1String("groq")) return !groq.isEmpty();
    return false;
}

QList<LlmProviderEntry> LlmModelSelection::offeredProviders(const LlmKeys& keys, const L10n& l10n) {
    // The order is also the order of preference: effectiveProvider() falls back to the first
    // offered entry, so keys for Gemini and Anthropic alone give Anthropic.
    const QList<LlmProviderEntry> table{
        {QStringLiteral("groq"), QStringLiteral("Groq ") + l10n.llmProviderFreeSuffix(), QStringLiteral("⚡")},
        {QStringLiteral("anthropic"), QStringLiteral("Anthropic"), QStringLiteral("🧠")},
        {QStringLiteral("openai"), QStringLiteral("OpenAI"), QStringLiteral("🤖")},
        {QStringLiteral("gemini"), QStringLiteral("Google Gemini"), QStringLiteral("✨")},
    };
    QList<LlmProviderEntry> offered;
    for (const LlmProviderEntry& entry : table)
        if (keys.has(entry.id)) offered.append(entry);
    return offered;
}

std::optional<LlmProviderEntry> LlmModelSelection::effectiveProvider(const QList<LlmProviderEntry>& offered,
                                                                    const std::optional<QString>& storedId) {
    if (offered.isEmpty()) return std::nullopt;
    // A stored provider counts only while it is offered. With "openai" stored but keys for Groq
    // and Gemini only, the loop finds nothing and Groq is returned.
    if (storedId)
        for (const LlmProviderEntry& entry : offered)
            if (entry.id == *storedId) return entry;
    return offered.first();
}

QString LlmModelSelection::shownMainModel(const std::optional<QString>& storedModel, const QString& effectiveId) {
    // A stored model is shown as it is, without a check that it belongs to the provider.
    if (storedModel && !storedModel->isEmpty()) return *storedModel;
    return getDefaultModelId(effectiveId);
}

QString LlmModelSelection::getDefaultModelId(const QString& providerId) {
    const std::optional<LLMProvider> provider = providerFromId(providerId);
    return provider ? LLMModels::defaultModelId(*provider) : QString();
}

QString LlmModelSelection::strongDefaultModelId(const QString& providerId) {
    if (providerId == QLatin1String("anthropic")) return QStringLiteral("claude-sonnet-4-5-20250929");
    if (providerId == QLatin1String("openai")) return QStringLiteral("gpt-4.1");
    if (providerId == QLatin1String("gemini")) return QStringLiteral("gemini-2.5-pro");
    if (providerId == QLatin1String("groq")) return QStringLiteral("deepseek-r1-distill-llama-70b");
    return QString();
}

QString LlmModelSelection::sectionProviderId(const std::optional<QString>& storedId, const LlmKeys& keys) {
    if (storedId && !storedId->isEmpty()) return *storedId;
    if (!keys.groq.isEmpty()) return QStringLiteral("groq");
    if (!keys.anthropic.isEmpty()) return QStringLiteral("anthropic");
    if (!keys.openai.isEmpty()) return QStringLiteral("openai");
    // Reached even when no key is typed, so the result is never empty.
    return QStringLiteral("gemini");
}

QString LlmModelSelection::shownStrongModel(const std::optional<QString>& storedStrong, const QString& providerId) {
    if (storedStrong && !storedStrong->isEmpty()) return *storedStrong;
    return strongDefaultModelId(providerId);
}

std::optional<LLMProvider> LlmModelSelection::providerFromId(const QString& id) {
    for (LLMProvider provider : allLlmProviders())
        if (llmProviderName(provider) == id) return provider;
    return std::nullopt;
}

QList<LLMModel> LlmModelSelection::builtInModels(const QString& providerId) {
    const std::optional<LLMProvider> provider = providerFromId(providerId);
    return provider ? LLMModels::forProvider(*provider) : QList<LLMModel>();
}

LlmModelListSource LlmModelSelection::listSource(const QString& model, const QString& sectionProviderId) {
    // The model id is asked first, so a model recognised as OpenAI's gets OpenAI's list even in a
    // Groq section. An id that is not recognised leaves the choice to the section.
    std::optional<LLMProvider> provider = LLMModels::inferProviderFromModelId(model);
    if (!provider) provider = providerFromId(sectionProviderId);
    // If neither names a known provider, the section id is passed on unchanged and builtInModels()
    // answers it with an empty list.
    return LlmModelListSource{provider, provider ? llmProviderName(*provider) : sectionProviderId};
}

}  // namespace quillora
