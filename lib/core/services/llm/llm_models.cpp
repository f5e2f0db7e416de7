/*
 * Supplies the fixed model lists and resolves model ids against them. Each provider's list is a
 * function-local static, built at the first call and handed out by reference afterwards. Lookup by
 * id walks those lists through forProvider, while the provider of an id is guessed from its prefix
 * alone, so ids outside the catalogue can be placed too. Replacing a retired id chains three
 * steps: the retired set, the prefix guess and that provider's default id.
 */
#include "core/services/llm/llm_models.h"

#include <QSet>

namespace quillora {

namespace {

// A null description must become nullopt here: passing it to QString::fromUtf8 would give an
// optional that holds a null string, which callers would see as a description that exists.
LLMModel model(const char* id, const char* name, LLMProvider provider, bool vision, std::optional<int> context,
               const char* description) {
    return LLMModel{QString::fromUtf8(id), QString::fromUtf8(name), provider, vision, context,
                    description ? std::optional<QString>(QString::fromUtf8(description)) : std::nullopt};
}

// The comparison is case-sensitive, so the text must already be lower case, as
// inferProviderFromModelId makes it.
bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes) {
        if (text.startsWith(QLatin1String(p))) return true;
    }
    return false;
}

}  // namespace

const QList<LLMModel>& LLMModels::anthropic() {
    static const QList<LLMModel> list{
        model("claude-haiku-4-5-20251001", "Claude Haiku 4.5", LLMProvider::anthropic, true, 200000, "Fast, cheapest"),
        model("claude-sonnet-4-20250514", "Claude Sonnet 4", LLMProvider::anthropic, true, 200000, "Balanced"),
        model("claude-sonnet-4-5-20250929", "Claude Sonnet 4.5", LLMProvider::anthropic, true, 200000,
              "Best price/performance"),
        model("claude-opus-4-1-20250805", "Claude Opus 4.1", LLMProvider::anthropic, true, 200000, "Agentic tasks"),
        model("claude-opus-4-5-20251101", "Claude Opus 4.5", LLMProvider::anthropic, true, 200000, "Most capable"),
    };
    return list;
}

const QList<LLMModel>& LLMModels::openai() {
    static const QList<LLMModel> list{
        model("gpt-4o-mini", "GPT-4o Mini", LLMProvider::openai, true, std::nullopt, nullptr),
        model("gpt-4o", "GPT-4o", LLMProvider::openai, true, std::nullopt, nullptr),
        model("gpt-4.1-mini", "GPT-4.1 Mini", LLMProvider::openai, true, std::nullopt, nullptr),
        model("gpt-4.1", "GPT-4.1", LLMProvider::openai, true, std::nullopt, nullptr),
    };
    return list;
}

const QList<LLMModel>& LLMModels::gemini() {
    static const QList<LLMModel> list{
        model("gemini-2.5-pro", "Gemini 2.5 Pro", LLMProvider::gemini, true, std::nullopt, "Advanced reasoning"),
        model("gemini-2.5-flash", "Gemini 2.5 Flash", LLMProvider::gemini, true, std::nullopt, "Balanced"),
        model("gemini-2.5-flash-lite", "Gemini 2.5 Flash Lite", LLMProvider::gemini, true, std::nullopt,
              "Fastest, cheapest"),
    };
    return list;
}

const QList<LLMModel>& LLMModels::groq() {
    static const QList<LLMModel> list{
        model("openai/gpt-oss-120b", "GPT-OSS 120B", LLMProvider::groq, false, 131072, "Best quality"),
        model("openai/gpt-oss-20b", "GPT-OSS 20B", LLMProvider::groq, false, 131072, "Fastest, cheapest"),
        model("qwen/qwen3.8-27b", "Qwen 3.8 27B", LLMProvider::groq, false, 131072, "Preview"),
    };
    return list;
}

const QList<LLMModel>& LLMModels::forProvider(LLMProvider provider) {
    switch (provider) {
    case LLMProvider::anthropic: return anthropic();
    case LLMProvider::openai: return openai();
    case LLMProvider::gemini: return gemini();
    case LLMProvider::groq: return groq();
    }
    // Reached only for a value outside the four enumerators. The switch has no default label, so a
    // compiler with switch warnings on can point out an enumerator added later.
    return anthropic();
}

// Each id here is also in the provider's catalogue list and absent from the retired set. Keep both
// true: replaceRetired returns this id without testing it again.
QString LLMModels::defaultModelId(LLMProvider provider) {
    switch (provider) {
    case LLMProvider::anthropic: return QStringLiteral("claude-haiku-4-5-20251001");
    case LLMProvider::openai: return QStringLiteral("gpt-4o-mini");
    case LLMProvider::gemini: return QStringLiteral("gemini-2.5-flash");
    case LLMProvider::groq: return QStringLiteral("openai/gpt-oss-120b");
    }
    return {};
}

std::optional<LLMModel> LLMModels::findById(const QString& id) {
    for (LLMProvider p : allLlmProviders()) {
        for (const LLMModel& m : forProvider(p)) {
            if (m.id == id) return m;
        }
    }
    return std::nullopt;
}

// Prefixes are compared after trimming and lowering, so " GPT-4o " becomes "gpt-4o" and gives
// openai. findById, by contrast, compares the id exactly as passed.
std::optional<LLMProvider> LLMModels::inferProviderFromModelId(const QString& id) {
    const QString m = id.trimmed().toLower();
    if (m.isEmpty()) return std::nullopt;
    if (m.startsWith(QLatin1String("claude-"))) return LLMProvider::anthropic;
    if (m.startsWith(QLatin1String("gemini-"))) return LLMProvider::gemini;
    // The listed prefixes end in a hyphen, so the bare ids "o1" and "o3" need their own equality
    // tests. A prefix "o1" without the hyphen would also accept something like "o10".
    if (startsWithAny(m, {"gpt-", "chatgpt-", "o1-", "o3-", "o4-"}) || m == QLatin1String("o1") ||
        m == QLatin1String("o3"))
        return LLMProvider::openai;
    // "openai/gpt-oss-120b" belongs here and not to openai: the slash form names a model hosted by
    // groq, and none of the openai prefixes above matches it.
    if (startsWithAny(m, {"openai/", "qwen/", "moonshotai/", "minimaxai/", "llama-", "llama3", "llama4", "meta-llama/",
                          "deepseek-", "mixtral-", "qwen-", "gemma", "kimi-"}))
        return LLMProvider::groq;
    return std::nullopt;
}

bool LLMModels::isRetired(const QString& id) {
    // Matching is exact, including case. Every entry has a prefix that inferProviderFromModelId
    // knows; an entry without one would count as retired but come back unchanged from
    // replaceRetired.
    static const QSet<QString> retired{
        QStringLiteral("llama-3.3-70b-versatile"),
        QStringLiteral("llama-3.1-8b-instant"),
        QStringLiteral("mixtral-8x7b-32768"),
        QStringLiteral("gemma2-9b-it"),
        QStringLiteral("deepseek-r1-distill-llama-70b"),
        QStringLiteral("qwen/qwen3-32b"),
        QStringLiteral("qwen/qwen3.6-27b"),
        QStringLiteral("meta-llama/llama-4-scout-17b-16e-instruct"),
        QStringLiteral("meta-llama/llama-4-maverick-17b-128e-instruct"),
        QStringLiteral("moonshotai/kimi-k2-instruct"),
        QStringLiteral("moonshotai/kimi-k2-instruct-0905"),
        QStringLiteral("gemini-2.0-flash"),
        QStringLiteral("gemini-2.0-flash-lite"),
        QStringLiteral("claude-3-5-haiku-20241022"),
    };
    return retired.contains(id);
}

// For example, "gemma2-9b-it" is retired, its prefix "gemma" gives groq, and the result is
// "openai/gpt-oss-120b". An id that is not in the set returns at once, even if no provider is
// known for it.
QString LLMModels::replaceRetired(const QString& id) {
    if (!isRetired(id)) return id;
    const auto provider = inferProviderFromModelId(id);
    return provider ? defaultModelId(*provider) : id;
}

}  // namespace quillora
