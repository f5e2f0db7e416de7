#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/services/llm/llm_model.h"
#include "l10n/l10n.h"

namespace quillora {

struct SettingsState;

// One provider the main model selector offers.
struct LlmProviderEntry {
    QString id;  // "groq", "anthropic", "openai", "gemini"
    QString label;
    QString emoji;
    bool operator==(const LlmProviderEntry&) const = default;
};

// The four language-model keys as the user has them typed, saved or not; only whether a
// key is empty matters.
struct LlmKeys {
    QString anthropic;
    QString openai;
    QString gemini;
    QString groq;

    static LlmKeys of(const SettingsState& state);
    bool any() const;
    bool has(const QString& providerId) const;
};

// Where a model editor takes its list from.
struct LlmModelListSource {
    std::optional<LLMProvider> provider;  // none: the built-in list of `listId` at once
    QString listId;
};

// The rules of the language-model selectors: which providers are offered, which one is in
// effect, which model each selector shows and which list its editor starts from.
class LlmModelSelection {
public:
    // Groq, Anthropic, OpenAI, Google Gemini: those whose key is not empty, in this order.
    static QList<LlmProviderEntry> offeredProviders(const LlmKeys& keys, const L10n& l10n);
    // The offered entry of the stored id; else the first offered; none when none is.
    static std::optional<LlmProviderEntry> effectiveProvider(const QList<LlmProviderEntry>& offered,
                                                            const std::optional<QString>& storedId);
    // The stored main model, else the effective provider's default.
    static QString shownMainModel(const std::optional<QString>& storedModel, const QString& effectiveId);

    // The main default of a provider id; "" for any other id.
    static QString getDefaultModelId(const QString& providerId);
    // The strong selector's default; "" for any other id.
    static QString strongDefaultModelId(const QString& providerId);

    // The strong and rewrite selectors' provider: the stored id even without a key, else
    // the first of Groq, Anthropic, OpenAI with a key, else Gemini.
    static QString sectionProviderId(const std::optional<QString>& storedId, const LlmKeys& keys);
    static QString shownStrongModel(const std::optional<QString>& storedStrong, const QString& providerId);

    // By exact, case-sensitive name.
    static std::optional<LLMProvider> providerFromId(const QString& id);
    // The built-in list of a provider id; empty for any other id.
    static QList<LLMModel> builtInModels(const QString& providerId);
    // A stored model's own provider wins over the section's provider.
    static LlmModelListSource listSource(const QString& model, const QString& sectionProviderId);
};

}  // namespace quillora
