#include "features/settings/widgets/api_key_provider.h"

#include <QRegularExpression>

namespace quillora {

const QList<ApiKeyProvider>& ApiKeyProvider::all() {
    static const QList<ApiKeyProvider> providers{
        {ApiKeyService::groq, QStringLiteral("groq"), QStringLiteral("Groq"), QStringLiteral("console.groq.com"),
         QStringLiteral("https://console.groq.com/keys"), QStringLiteral("gsk_"), LLMProvider::groq},
        {ApiKeyService::openai, QStringLiteral("openai"), QStringLiteral("OpenAI"),
         QStringLiteral("platform.openai.com"), QStringLiteral("https://platform.openai.com/api-keys"),
         QStringLiteral("sk-"), LLMProvider::openai},
        {ApiKeyService::elevenLabs, QStringLiteral("elevenLabs"), QStringLiteral("ElevenLabs"),
         QStringLiteral("elevenlabs.io"), QStringLiteral("https://elevenlabs.io/app/settings/api-keys"),
         QStringLiteral("sk_"), std::nullopt},
        {ApiKeyService::anthropic, QStringLiteral("anthropic"), QStringLiteral("Anthropic (Claude)"),
         QStringLiteral("console.anthropic.com"), QStringLiteral("https://console.anthropic.com/settings/keys"),
         QStringLiteral("sk-ant-"), LLMProvider::anthropic},
        {ApiKeyService::gemini, QStringLiteral("gemini"), QStringLiteral("Google Gemini"),
         QStringLiteral("aistudio.google.com"), QStringLiteral("https://aistudio.google.com/app/apikey"),
         QStringLiteral("AIza"), LLMProvider::gemini},
        {ApiKeyService::firecrawl, QStringLiteral("firecrawl"), QStringLiteral("Firecrawl"),
         QStringLiteral("firecrawl.dev"), QStringLiteral("https://www.firecrawl.dev/app/api-keys"),
         QStringLiteral("fc-"), std::nullopt},
    };
    return providers;
}

const ApiKeyProvider& ApiKeyProvider::of(ApiKeyService service) {
    for (const ApiKeyProvider& p : all())
        if (p.service == service) return p;
    return all().first();
}

std::optional<ApiKeyService> ApiKeyProvider::serviceFromId(const QString& id) {
    for (const ApiKeyProvider& p : all())
        if (p.id == id) return p.service;
    return std::nullopt;
}

QString ApiKeyProvider::label(const L10n& l10n) const {
    switch (service) {
    case ApiKeyService::groq: return l10n.groqApiKey();
    case ApiKeyService::openai: return l10n.openAIApiKey();
    case ApiKeyService::elevenLabs: return l10n.elevenLabsApiKey();
    case ApiKeyService::anthropic: return l10n.anthropicApiKey();
    case ApiKeyService::gemini: return l10n.geminiApiKey();
    case ApiKeyService::firecrawl: return l10n.firecrawlApiKey();
    }
    return QString();
}

QString ApiKeyProvider::subtitle(const L10n& l10n) const {
    switch (service) {
    case ApiKeyService::groq: return l10n.groqApiKeySubtitle();
    case ApiKeyService::anthropic: return l10n.anthropicApiKeySubtitle();
    case ApiKeyService::gemini: return l10n.geminiApiKeySubtitle();
    default: return QString();
    }
}

QStringList ApiKeyProvider::instructions(const L10n& l10n, bool fromTranscription) const {
    const QString goTo = l10n.apiWizardStepGoTo(consoleHost);
    const QString copy = l10n.apiWizardStepCopyKey(keyPrefix);
    switch (service) {
    case ApiKeyService::openai:
        return {goTo, l10n.apiWizardStepSignUp(), l10n.apiWizardStepGoToSection(),
                fromTranscription ? l10n.apiWizardStepCreateKey() : l10n.apiWizardStepCreateSecretKey(), copy};
    case ApiKeyService::elevenLabs:
        return {goTo, l10n.apiWizardStepSignUp(), l10n.apiWizardStepElevenDevelopers(), l10n.apiWizardStepCreateKey(),
                copy};
    case ApiKeyService::gemini:
        return {goTo, l10n.apiWizardStepSignInGoogle(), l10n.apiWizardStepClickGetApiKey(),
                l10n.apiWizardStepSelectProject(), copy};
    default:
        return {goTo, l10n.apiWizardStepSignUp(), l10n.apiWizardStepGoToSection(), l10n.apiWizardStepCreateKey(), copy};
    }
}

QString ApiKeyProvider::maskedPreview(const QString& key) {
    static const QString bullets = QStringLiteral("••••");
    if (key.isEmpty()) return QString();
    // Below this length the visible characters would give away too much of the key.
    constexpr int minimumForHint = 16;
    if (key.size() < minimumForHint) return bullets;
    const int dash = key.indexOf(QRegularExpression(QStringLiteral("[-_]")), 1);
    const QString prefix = (dash > 0 && dash <= 7) ? key.left(dash + 1) : key.left(3);
    return prefix + bullets + key.right(4);
}

}  // namespace quillora
