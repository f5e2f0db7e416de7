#include "core/services/llm/llm_models.h"

#include <QSet>
#include <QStringList>

namespace quillora {

namespace {

// The current default model of the provider a model id belongs to (by its prefix),
// or an empty text when the id names no known provider.
QString defaultModelForIdOf(const QString& id) {
    const QString lower = id.trimmed().toLower();
    auto startsWithAny = [&lower](std::initializer_list<const char*> prefixes) {
        for (const char* prefix : prefixes)
            if (lower.startsWith(QLatin1String(prefix))) return true;
        return false;
    };
    if (lower.startsWith(QLatin1String("claude-"))) return QStringLiteral("claude-haiku-4-5-20251001");
    if (lower.startsWith(QLatin1String("gemini-"))) return QStringLiteral("gemini-2.5-flash");
    if (startsWithAny({"gpt-", "chatgpt-", "o1-", "o3-", "o4-"}) || lower == QLatin1String("o1") ||
        lower == QLatin1String("o3"))
        return QStringLiteral("gpt-4o-mini");
    if (startsWithAny({"openai/", "qwen/", "moonshotai/", "minimaxai/", "llama-", "llama3", "llama4", "meta-llama/",
                       "deepseek-", "mixtral-", "qwen-", "gemma", "kimi-"}))
        return QStringLiteral("openai/gpt-oss-120b");
    return {};
}

}  // namespace

bool LLMModels::isRetired(const QString& id) {
    static const QSet<QString> retired = {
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

QString LLMModels::replaceRetired(const QString& id) {
    if (!isRetired(id)) return id;
    const QString replacement = defaultModelForIdOf(id);
    return replacement.isEmpty() ? id : replacement;
}

}  // namespace quillora
