/*
 * Checks the built-in model catalogue and the pure functions that turn a provider's model list
 * into usable entries, with no server or settings involved. Lookup, provider guess and retired ids
 * work on single id strings. The parsers take JSON in each provider's own form, then filter, sort
 * and describe the models, and the last test picks a substitute from a list of offered ids.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include "qt_print.h"

#include "core/services/llm/llm_model_discovery.h"
#include "core/services/llm/llm_models.h"

using namespace quillora;

namespace {

QStringList ids(const QList<LLMModel>& models) {
    QStringList out;
    for (const auto& m : models) out.append(m.id);
    return out;
}

// Text that does not parse gives an empty object, so a slip in a literal shows up as an empty
// model list, not as a parse error.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

TEST(LLMModels, CatalogueDefaultsAndLookup) {
    EXPECT_EQ(LLMModels::anthropic().size(), 5);
    EXPECT_EQ(LLMModels::groq().size(), 3);
    // A default id has to be in the catalogue and belong to the provider it is the default of. The
    // assertion protects the access to d below.
    for (LLMProvider p : allLlmProviders()) {
        const auto d = LLMModels::findById(LLMModels::defaultModelId(p));
        ASSERT_TRUE(d.has_value()) << llmProviderName(p).toStdString();
        EXPECT_EQ(d->provider, p);
    }
    EXPECT_EQ(LLMModels::findById("claude-haiku-4-5-20251001")->name, "Claude Haiku 4.5");
    // Lookup by id minds upper and lower case, unlike the guess by prefix in the next test.
    EXPECT_FALSE(LLMModels::findById("Claude-Haiku-4-5-20251001").has_value());
}

TEST(LLMModels, ProviderByPrefix) {
    struct Case {
        const char* id;
        std::optional<LLMProvider> provider;
    };
    // Blanks around the id and its case do not matter. A vendor prefix with a slash decides for
    // Groq, even "openai/", and o1, o3 and o4 are recognised while o2 is not. An id that fits
    // nothing gives no provider instead of a default.
    const Case cases[] = {
        {"claude-sonnet-4", LLMProvider::anthropic}, {" Gemini-2.5-pro ", LLMProvider::gemini},
        {"gpt-4o", LLMProvider::openai},           {"chatgpt-4o-latest", LLMProvider::openai},
        {"o1", LLMProvider::openai},               {"o3", LLMProvider::openai},
        {"o4-mini", LLMProvider::openai},          {"o2", std::nullopt},
        {"openai/gpt-oss-120b", LLMProvider::groq}, {"moonshotai/kimi-k2", LLMProvider::groq},
        {"llama3-8b", LLMProvider::groq},          {"gemma2-9b-it", LLMProvider::groq},
        {"my-fine-tune", std::nullopt},            {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(LLMModels::inferProviderFromModelId(c.id), c.provider) << c.id;
}

TEST(LLMModels, RetiredIdsBecomeTheProvidersDefault) {
    EXPECT_EQ(LLMModels::replaceRetired("llama-3.3-70b-versatile"), "openai/gpt-oss-120b");
    EXPECT_EQ(LLMModels::replaceRetired("gemini-2.0-flash"), "gemini-2.5-flash");
    EXPECT_EQ(LLMModels::replaceRetired("claude-3-5-haiku-20241022"), "claude-haiku-4-5-20251001");
    // Ids that are not retired come back unchanged, whether the catalogue knows them or not.
    EXPECT_EQ(LLMModels::replaceRetired("gpt-4o"), "gpt-4o");
    EXPECT_EQ(LLMModels::replaceRetired("custom-model"), "custom-model");
}

TEST(LLMModelDiscovery, FormatsModelNames) {
    // Hyphens become spaces and words get a capital, but "gpt" is written in full capitals and
    // "4o" keeps its small letter. A preview suffix is dropped together with its date.
    EXPECT_EQ(LLMModelDiscovery::formatModelName("llama-3.3-70b-versatile"), "Llama 3.3 70b Versatile");
    EXPECT_EQ(LLMModelDiscovery::formatModelName("gemini-2.5-flash-preview-05-20"), "Gemini 2.5 Flash");
    EXPECT_EQ(LLMModelDiscovery::formatModelName("gpt-4o-mini"), "GPT 4o Mini");
    EXPECT_EQ(LLMModelDiscovery::formatModelName(""), "");
}

TEST(LLMModelDiscovery, OpenAIListKeepsChatModelsSortedByName) {
    // A gpt prefix alone is not enough: the tts model and gpt-3.5-turbo are left out along with
    // the embedding and image models. In the sorted result gpt-4.1 precedes gpt-4o because "1"
    // sorts before "o".
    const auto models = LLMModelDiscovery::parseOpenAIModels(json(
        R"({"data":[{"id":"gpt-4o"},{"id":"text-embedding-3"},{"id":"gpt-4o-mini-tts"},{"id":"o3-mini"},
                    {"id":"dall-e-3"},{"id":"gpt-3.5-turbo"},{"id":"gpt-4.1"}]})"));
    EXPECT_EQ(ids(models), (QStringList{"gpt-4.1", "gpt-4o", "o3-mini"}));
    EXPECT_TRUE(models[0].supportsVision);
    EXPECT_FALSE(models[2].supportsVision);
}

TEST(LLMModelDiscovery, GroqListDropsInactiveAndNonChatModels) {
    // An entry without "active" counts as active, as openai/gpt-oss-120b shows; only an explicit
    // false removes one. whisper, llama-guard and mistral-saba are active and still dropped.
    const auto models = LLMModelDiscovery::parseGroqModels(json(
        R"({"data":[{"id":"whisper-large-v3","active":true},{"id":"qwen/qwen3.8-27b","active":true,"context_window":131072},
                    {"id":"llama-guard-4","active":true},{"id":"openai/gpt-oss-20b","active":false},
                    {"id":"openai/gpt-oss-120b","context_window":65536},{"id":"mistral-saba","active":true}]})"));
    EXPECT_EQ(ids(models), (QStringList{"openai/gpt-oss-120b", "qwen/qwen3.8-27b"}));
    EXPECT_EQ(models[0].contextWindow, 65536);
}

TEST(LLMModelDiscovery, GeminiListOrdersByVersionThenKind) {
    // One character over the limit and exactly at it: 81 are cut to 80 plus "...", while 80 stay
    // whole.
    const QString longDescription(81, QLatin1Char('d'));
    const QString exact(80, QLatin1Char('e'));
    QJsonArray list;
    // Adds an entry as the service lists it, with "models/" before the name, which the parser has
    // to strip. With chat false it offers only embedContent and must be dropped.
    auto add = [&](const QString& id, const QString& description, bool chat = true) {
        list.append(QJsonObject{{"name", "models/" + id},
                                {"description", description},
                                {"supportedGenerationMethods", chat ? QJsonArray{"generateContent"} : QJsonArray{"embedContent"}}});
    };
    add("gemini-2.0-flash", "");
    add("gemini-2.5-flash-lite", longDescription);
    add("gemini-2.5-pro", exact);
    add("gemini-embedding-001", "");
    add("gemini-2.5-flash", "");
    add("gemini-2.5-computer", "");
    add("gemini-2.5-tuned", "", false);
    // Version 2.5 comes before 2.0, and within a version the order is pro, flash, flash-lite, then
    // other kinds, which is why "computer" still precedes the 2.0 flash. The embedding model is
    // dropped by its name, since its entry claims generateContent, and "tuned" by its method.
    const auto models = LLMModelDiscovery::parseGeminiModels(QJsonObject{{"models", list}});
    EXPECT_EQ(ids(models), (QStringList{"gemini-2.5-pro", "gemini-2.5-flash", "gemini-2.5-flash-lite",
                                        "gemini-2.5-computer", "gemini-2.0-flash"}));
    EXPECT_EQ(models[0].description, exact);
    EXPECT_EQ(models[2].description, QString(80, QLatin1Char('d')) + "...");
}

TEST(LLMModelDiscovery, PicksAReplacement) {
    struct Case {
        const char* name;
        LLMProvider provider;
        QStringList offered;
        QString rejected;
        std::optional<QString> expected;
    };
    // The provider's default wins when it is offered and was not the one rejected, even if it is
    // not first. In the second case the preview and exp ids are skipped as unstable and
    // gpt-oss-20b lacks "mini", so kimi-mini is taken. With only unstable ids the same preference
    // for "mini" applies to them. An empty offer still gives the default, but there is no result
    // when the only id offered is the rejected one.
    const Case cases[] = {
        {"default offered", LLMProvider::openai, {"gpt-4.1", "gpt-4o-mini"}, "gpt-9", QString("gpt-4o-mini")},
        {"default rejected: first stable with mini", LLMProvider::groq,
         {"openai/gpt-oss-120b", "qwen/qwen3-preview", "llama-3-mini-exp", "openai/gpt-oss-20b", "kimi-mini"},
         "openai/gpt-oss-120b", QString("kimi-mini")},
        {"no flash or mini: first stable", LLMProvider::groq, {"gemma-x", "qwen/qwen3.8-27b", "deepseek-r2"},
         "openai/gpt-oss-120b", QString("qwen/qwen3.8-27b")},
        {"only unstable ones: all count", LLMProvider::groq, {"qwen-3-preview", "llama-live-mini"},
         "openai/gpt-oss-120b", QString("llama-live-mini")},
        // Every Gemini id holds "mini": the first stable one is taken.
        {"gemini", LLMProvider::gemini, {"gemini-3-pro-preview", "gemini-2.5-pro", "gemini-2.5-flash-lite"},
         "gemini-2.5-flash", QString("gemini-2.5-pro")},
        {"nothing offered", LLMProvider::anthropic, {}, "claude-x", QString("claude-haiku-4-5-20251001")},
        {"nothing offered, default rejected", LLMProvider::anthropic, {"claude-haiku-4-5-20251001"},
         "claude-haiku-4-5-20251001", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LLMModelDiscovery::pickReplacement(c.provider, c.offered, c.rejected), c.expected) << c.name;
}

}  // namespace
