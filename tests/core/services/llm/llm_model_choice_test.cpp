/*
 * Checks how the service settles on a provider and a model from the stored settings and keys, and
 * how it obtains a provider's list of models. The tests change the settings step by step, so later
 * checks build on the values left by earlier ones, and the service has to decide anew on each
 * call. The model list cache is shared between service instances, so it must be cleared before a
 * new fetch can be expected.
 */
#include "core/services/llm/llm_model_list_cache.h"
#include "core/services/llm/llm_models.h"
#include "llm_service_fixture.h"
#include "qt_print.h"

using namespace quillora;
using namespace quillora::test;

namespace {

class LlmModelChoice : public LlmServiceTest {};

TEST_F(LlmModelChoice, StoredProviderNeedsAKeyElseTheFallbackOrder) {
    EXPECT_FALSE(run(service().getAvailableProvider()).has_value());
    EXPECT_FALSE(run(service().hasAnyApiKey()));
    EXPECT_FALSE(run(service().getCurrentModel()).has_value());

    settings->provider = "OpenAI";
    settings->openaiKey = "k";
    EXPECT_EQ(run(service().getAvailableProvider()), LLMProvider::openai);

    // The stored provider stays OpenAI but has lost its key, so the fallback order decides.
    // Anthropic wins over Gemini here, and Groq wins over Anthropic once it has a real key below.
    settings->openaiKey.reset();
    settings->geminiKey = "g";
    settings->anthropicKey = "a";
    EXPECT_EQ(run(service().getAvailableProvider()), LLMProvider::anthropic);

    settings->groqKey = "";  // an empty key is no key
    EXPECT_EQ(run(service().getAvailableProvider()), LLMProvider::anthropic);
    settings->groqKey = "q";
    EXPECT_EQ(run(service().getAvailableProvider()), LLMProvider::groq);
    EXPECT_TRUE(run(service().hasAnyApiKey()));
}

TEST_F(LlmModelChoice, StoredModelGoesToItsOwnProviderWhenThatHasAKey) {
    // Groq comes first in the fallback order, yet gpt-4o goes to OpenAI because that provider has
    // a key too.
    settings->groqKey = "q";
    settings->model = "gpt-4o";
    settings->openaiKey = "o";
    auto config = run(service().getCurrentModelConfig());
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->provider, LLMProvider::openai);
    EXPECT_EQ(run(service().getCurrentModel())->name, "GPT-4o");

    // Without the OpenAI key the provider changes but the stored id does not: gpt-4o is now asked
    // of Groq.
    settings->openaiKey.reset();
    config = run(service().getCurrentModelConfig());
    EXPECT_EQ(config->provider, LLMProvider::groq);
    EXPECT_EQ(config->modelId, "gpt-4o");
    // The catalogue's GPT-4o is an OpenAI model: on Groq it is a plain id.
    EXPECT_EQ(run(service().getCurrentModel())->name, "gpt-4o");

    // No provider can be told from this id, so it goes to the available one as a custom model.
    settings->model = "my-fine-tune";
    EXPECT_EQ(run(service().getCurrentModel()).value(), LLMModel::custom("my-fine-tune", LLMProvider::groq));
}

// A rewrite takes the first model that is set: rewrite, strong, standard, then the provider's
// default. The settings are filled from the far end of that chain, so each step overrides the one
// before.
TEST_F(LlmModelChoice, TaskKindsFallBackThroughTheStoredModels) {
    settings->anthropicKey = "a";
    EXPECT_EQ(run(service().getModelForTask(LLMTaskType::rewrite))->id, "claude-haiku-4-5-20251001");
    settings->model = "claude-sonnet-4-20250514";
    EXPECT_EQ(run(service().getModelForTask(LLMTaskType::rewrite))->id, "claude-sonnet-4-20250514");
    settings->modelStrong = "claude-opus-4-5-20251101";
    EXPECT_EQ(run(service().getModelForTask(LLMTaskType::rewrite))->id, "claude-opus-4-5-20251101");
    EXPECT_EQ(run(service().getModelForTask(LLMTaskType::strong))->id, "claude-opus-4-5-20251101");
    // A fast task takes the standard model and passes over the strong one, although that is set.
    EXPECT_EQ(run(service().getModelForTask(LLMTaskType::fast))->id, "claude-sonnet-4-20250514");
    settings->modelRewrite = "claude-3-5-haiku-20241022";  // retired: read as the default
    EXPECT_EQ(run(service().getModelForTask(LLMTaskType::rewrite))->id, "claude-haiku-4-5-20251001");
}

TEST_F(LlmModelChoice, DiscoveryFetchesCachesAndFallsBack) {
    settings->openaiKey = "o";
    // whisper-1 is no chat model and is filtered out, which leaves one entry.
    server.respondAlways(LlmProviderReplies::modelList(LLMProvider::openai, {"gpt-5", "whisper-1"}));
    const auto models = run(service().discoverModels(LLMProvider::openai));
    ASSERT_EQ(models.size(), 1);
    EXPECT_EQ(models[0].id, "gpt-5");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/v1/models");
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer o");

    // Cached for an hour, for every instance.
    auto other = makeService();
    EXPECT_EQ(run(other->discoverModels(LLMProvider::openai)).size(), 1);
    EXPECT_EQ(server.requests().size(), 1);

    // Without clearing, the list fetched above would be returned and the error never met. A failed
    // fetch and an unreadable body both end in the built-in list.
    LLMModelListCache::clear();
    server.respondAlways(LlmProviderReplies::error(500, "down"));
    EXPECT_EQ(run(service().discoverModels(LLMProvider::openai)), LLMModels::openai());
    LLMModelListCache::clear();
    server.respondAlways(LoopbackHttpServer::Response::json(200, "garbage"));
    EXPECT_EQ(run(service().discoverModels(LLMProvider::openai)), LLMModels::openai());
    // No key: no request at all.
    server.clearRequests();
    EXPECT_EQ(run(service().discoverModels(LLMProvider::groq)), LLMModels::groq());
    EXPECT_EQ(run(service().discoverModels(LLMProvider::anthropic)), LLMModels::anthropic());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(LlmModelListCache, OneTimeStampCoversEveryProvider) {
    LLMModelListCache::clear();
    const QDateTime t0 = QDateTime::currentDateTime();
    // Groq is stored at t0 and OpenAI 3000 seconds later, which moves the one shared stamp. Groq's
    // list therefore counts as 3599 seconds old at t0 + 6599 and is still fresh, and is out of
    // date at exactly 3600.
    LLMModelListCache::store(LLMProvider::groq, LLMModels::groq(), t0);
    LLMModelListCache::store(LLMProvider::openai, LLMModels::openai(), t0.addSecs(3000));
    EXPECT_TRUE(LLMModelListCache::fresh(LLMProvider::groq, t0.addSecs(3599 + 3000)).has_value());
    EXPECT_FALSE(LLMModelListCache::fresh(LLMProvider::groq, t0.addSecs(3600 + 3000)).has_value());
    // A fresh stamp is not enough: a provider whose list was not stored has nothing to return.
    EXPECT_FALSE(LLMModelListCache::fresh(LLMProvider::gemini, t0).has_value());
    // The cache outlives the test, so these lists must not be left for the next one.
    LLMModelListCache::clear();
}

}  // namespace
