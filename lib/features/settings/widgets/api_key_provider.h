#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/services/llm/llm_provider.h"
#include "l10n/l10n.h"

namespace quillora {

// The six services whose keys the settings screen keeps, in the order of its fields.
enum class ApiKeyService { groq, openai, elevenLabs, anthropic, gemini, firecrawl };

// What the key field and the key wizard need to know of one service: its texts, where
// its keys are made, what its keys look like and how one is tested.
struct ApiKeyProvider {
    ApiKeyService service = ApiKeyService::groq;
    // "groq", "openai", "elevenLabs", "anthropic", "gemini", "firecrawl": the row's key.
    QString id;
    // The wizard's title names it ("Anthropic (Claude)").
    QString displayName;
    QString consoleHost;
    QString keyPageUrl;
    QString keyPrefix;
    // The language-model provider the key is tested as; none: accepted untested.
    std::optional<LLMProvider> testAs;

    static const QList<ApiKeyProvider>& all();
    static const ApiKeyProvider& of(ApiKeyService service);
    static std::optional<ApiKeyService> serviceFromId(const QString& id);

    // The key prefix and "...", the field's placeholder.
    QString hint() const { return keyPrefix + QStringLiteral("..."); }
    QString label(const L10n& l10n) const;
    // Empty for the services whose field has no subtitle.
    QString subtitle(const L10n& l10n) const;
    // The five steps of the wizard's third page. The transcription settings' OpenAI
    // wizard says "Create API Key" where the key settings' says "Create new secret key".
    QStringList instructions(const L10n& l10n, bool fromTranscription = false) const;
    // A stored key as the field may show it: never whole. The prefix and the last four
    // characters of a long key, bullets for a short one.
    static QString maskedPreview(const QString& key);
};

}  // namespace quillora
