#include "core/services/llm/llm_model_discovery.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "core/services/llm/llm_models.h"
#include "core/utils/whole_number.h"

namespace quillora {

namespace {

// Plain, case-sensitive substring test, so short words also match inside longer ones.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return text.contains(QLatin1String(w)); });
}

}  // namespace

// Hyphens become spaces first, because the date pattern expects two digit pairs parted by a space.
// For "gemini-2.5-flash-preview-05-20" the word preview goes, then "05 20", and trimming and
// capitals leave "Gemini 2.5 Flash".
QString LLMModelDiscovery::formatModelName(const QString& id) {
    static const QRegularExpression dateTail(QStringLiteral("\\d{2} \\d{2}$"));
    QString text = id;
    text.replace(QLatin1Char('-'), QLatin1Char(' '));
    text.remove(QStringLiteral("preview"));
    text.remove(dateTail);
    text = text.trimmed();
    QStringList pieces = text.split(QLatin1Char(' '));
    for (QString& piece : pieces) {
        // Removing a word from the middle leaves two spaces in a row and so an empty piece, on
        // which piece[0] would be out of range.
        if (piece.isEmpty()) continue;
        if (piece.compare(QLatin1String("gpt"), Qt::CaseInsensitive) == 0) {
            piece = QStringLiteral("GPT");
        } else if (piece.compare(QLatin1String("gemini"), Qt::CaseInsensitive) == 0) {
            piece = QStringLiteral("Gemini");
        } else {
            piece[0] = piece[0].toUpper();
        }
    }
    return pieces.join(QLatin1Char(' ')).trimmed();
}

// The tests run in order, so an id with "pro" is 1 whatever else it holds; "gemini-2.5-flash-lite"
// fails the second test and gets 3.
int LLMModelDiscovery::geminiPriority(const QString& id) {
    if (id.contains(QLatin1String("pro"))) return 1;
    if (id.contains(QLatin1String("flash")) && !id.contains(QLatin1String("lite"))) return 2;
    if (id.contains(QLatin1String("lite"))) return 3;
    return 4;
}

// "gemini-2.5-flash" gives 2.5. An id with no number right after the word, such as
// "gemini-flash-latest", gives 0 and sorts behind the numbered ones.
double LLMModelDiscovery::extractGeminiVersion(const QString& id) {
    static const QRegularExpression version(QStringLiteral("gemini[- ]?(\\d+\\.?\\d*)"));
    const auto match = version.match(id);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

QList<LLMModel> LLMModelDiscovery::parseOpenAIModels(const QJsonObject& reply) {
    QList<LLMModel> models;
    for (const QJsonValue& element : reply.value(QStringLiteral("data")).toArray()) {
        const QString id = element.toObject().value(QStringLiteral("id")).toString();
        if (id.isEmpty()) continue;
        if (!containsAny(id, {"gpt-4", "gpt-5", "o1", "o3"})) continue;
        // Runs after the family check because such ids can carry a family name too:
        // "gpt-4o-mini-tts" passes the line above and is dropped here.
        if (containsAny(id, {"embedding", "tts", "whisper", "dall-e", "moderation"})) continue;
        const bool vision = containsAny(id, {"4o", "4.1", "4-turbo", "5", "vision"});
        models.append(LLMModel{id, formatModelName(id), LLMProvider::openai, vision, std::nullopt, std::nullopt});
    }
    // Different ids can format to the same name; the stable sort keeps those in the order of the
    // reply.
    std::stable_sort(models.begin(), models.end(), [](const LLMModel& a, const LLMModel& b) { return a.name < b.name; });
    return models;
}

QList<LLMModel> LLMModelDiscovery::parseGroqModels(const QJsonObject& reply) {
    QList<LLMModel> models;
    for (const QJsonValue& value : reply.value(QStringLiteral("data")).toArray()) {
        const QJsonObject element = value.toObject();
        const QString id = element.value(QStringLiteral("id")).toString();
        if (id.isEmpty()) continue;
        // The exclusions outrank the families below: "llama-guard-3-8b" contains "llama" but is
        // dropped for "guard".
        if (containsAny(id, {"whisper", "tts", "orpheus", "guard", "safeguard", "compound", "tool-use", "vision",
                             "speculative"}))
            continue;
        // Only an explicit false drops the model; an entry without the field stays.
        if (element.value(QStringLiteral("active")) == QJsonValue(false)) continue;
        if (!containsAny(id, {"gpt-oss", "llama", "mixtral", "gemma", "deepseek", "qwen", "kimi", "minimax"})) continue;
        const QJsonValue window = element.value(QStringLiteral("context_window"));
        // A window that is no whole number an int holds is no window at all, not a wrapped one.
        const std::optional<qint64> tokens =
            window.isDouble() ? WholeNumber::of(window.toDouble(), 0, std::numeric_limits<int>::max()) : std::nullopt;
        models.append(LLMModel{id, formatModelName(id), LLMProvider::groq, false,
                               tokens ? std::optional<int>(int(*tokens)) : std::nullopt, std::nullopt});
    }
    std::stable_sort(models.begin(), models.end(), [](const LLMModel& a, const LLMModel& b) { return a.id < b.id; });
    return models;
}

QList<LLMModel> LLMModelDiscovery::parseGeminiModels(const QJsonObject& reply) {
    QList<LLMModel> models;
    for (const QJsonValue& value : reply.value(QStringLiteral("models")).toArray()) {
        const QJsonObject element = value.toObject();
        QString id = element.value(QStringLiteral("name")).toString();
        // The reply names models as "models/gemini-2.5-pro"; cutting the seven-character prefix
        // leaves the bare id that the other methods compare.
        if (id.startsWith(QLatin1String("models/"))) id = id.mid(7);
        if (id.isEmpty()) continue;
        const QJsonArray methods = element.value(QStringLiteral("supportedGenerationMethods")).toArray();
        if (!methods.contains(QJsonValue(QStringLiteral("generateContent")))) continue;
        if (containsAny(id, {"embedding", "aqa", "imagen", "image-generation"})) continue;
        // A missing limit reads as 0, so the vision flag then depends on the id alone.
        const int inputLimit = element.value(QStringLiteral("inputTokenLimit")).toInt(0);
        const bool vision = inputLimit > 100000 || containsAny(id, {"pro", "flash", "2"});
        QString description = element.value(QStringLiteral("description")).toString();
        if (description.size() > 80) description = description.left(80) + QStringLiteral("...");
        models.append(LLMModel{id, formatModelName(id), LLMProvider::gemini, vision, inputLimit, description});
    }
    // Newest version first, then pro, flash, lite, then the name: 2.5-pro, 2.5-flash,
    // 2.5-flash-lite, 2.0-flash. Priority counts only between equal versions, so a newer lite
    // model precedes an older pro.
    std::stable_sort(models.begin(), models.end(), [](const LLMModel& a, const LLMModel& b) {
        const double va = extractGeminiVersion(a.id), vb = extractGeminiVersion(b.id);
        if (va != vb) return va > vb;
        const int pa = geminiPriority(a.id), pb = geminiPriority(b.id);
        if (pa != pb) return pa < pb;
        return a.name < b.name;
    });
    return models;
}

// Prefers the provider's default, then a stable small model, then the first stable one. If OpenAI
// offers gpt-4.1, gpt-4o-mini-tts and gpt-4.1-mini and none is the default, the tts id is filtered
// out and gpt-4.1-mini wins.
std::optional<QString> LLMModelDiscovery::pickReplacement(LLMProvider provider, const QStringList& offeredIds,
                                                          const QString& rejectedId) {
    const QString fallback = LLMModels::defaultModelId(provider);
    QStringList ids;
    for (const QString& id : offeredIds) {
        if (id != rejectedId) ids.append(id);
    }
    // With nothing else on offer the default is tried unseen, unless it is the rejected model
    // itself; returning that would repeat the same failure.
    if (ids.isEmpty()) return fallback == rejectedId ? std::nullopt : std::optional<QString>(fallback);
    if (ids.contains(fallback)) return fallback;
    static const QRegularExpression unstable(
        QStringLiteral("preview|exp|live|tts|image|audio|embedding|learnlm|gemma"));
    QStringList candidates;
    for (const QString& id : ids) {
        if (!unstable.match(id).hasMatch()) candidates.append(id);
    }
    // If every id looks unstable, all of them compete again, which also guarantees that first()
    // below has an element.
    if (candidates.isEmpty()) candidates = ids;
    for (const QString& id : candidates) {
        if (containsAny(id, {"flash", "mini", "gpt-oss-120b"})) return id;
    }
    return candidates.first();
}

}  // namespace quillora
