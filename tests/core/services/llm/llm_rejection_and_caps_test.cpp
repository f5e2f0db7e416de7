/*
 * Covers two ways callLlm recovers from a refused request. When a provider refuses the model, the
 * service reads the provider's model list, asks one replacement and publishes one rejection
 * through the notifier. When a provider states a lower output limit, the request is sent again
 * with that limit, which LLMTokenCaps keeps for later calls. The notifier and the caps are shared
 * beyond a single service, so the tests listen with a fresh spy, and the cap tests use model ids
 * of their own.
 */
#include <QSignalSpy>

#include "core/services/llm/llm_models.h"
#include "core/services/llm/llm_token_caps.h"
#include "llm_service_fixture.h"
#include "qt_print.h"

using namespace quillora;
using namespace quillora::test;
using Response = LoopbackHttpServer::Response;

namespace {

class LlmRejection : public LlmServiceTest {
protected:
    // Connected when the fixture is built, before a request can emit the signal. A new fixture for
    // each test starts the count at 0.
    QSignalSpy spy{LLMService::modelRejected(), &ModelRejectionNotifier::modelRejected};

    // The first chat request is rejected with `rejection`; the model list offers
    // `offered`; the replacement answers `replacementAnswer`.
    void serve(LLMProvider provider, const Response& rejection, const QStringList& offered,
               const Response& replacementAnswer) {
        // [=] copies the replies, which arrive as references to temporaries and would be gone when
        // the server answers. Model list requests are not counted, so one fetched in between does
        // not shift which chat is the first.
        server.setHandler([=, chats = 0](const LoopbackHttpServer::Request& r) mutable {
            if (LlmProviderReplies::isModelList(r)) return LlmProviderReplies::modelList(provider, offered);
            return ++chats == 1 ? rejection : replacementAnswer;
        });
    }

    // EXPECT_EQ lets the function go on and return a value, which ASSERT_EQ cannot do here, so an
    // empty spy needs its own guard before first().
    ModelRejection onlyRejection() {
        EXPECT_EQ(spy.count(), 1);
        return spy.isEmpty() ? ModelRejection{} : spy.first().first().value<ModelRejection>();
    }
};

TEST_F(LlmRejection, ReplacementAnswersAndOneRejectionIsPublished) {
    settings->openaiKey = "k";
    serve(LLMProvider::openai, LlmProviderReplies::error(404, "The model `gpt-9` does not exist"),
          {"gpt-4.1", "gpt-4o-mini"}, LlmProviderReplies::chat(LLMProvider::openai, "from mini"));
    const LLMResponse r = run(service().callLlm("p", LLMModel::custom("gpt-9", LLMProvider::openai)));
    EXPECT_TRUE(r.success());
    EXPECT_EQ(r.content(), QString("from mini"));
    // The response names the model that answered, not the one asked for.
    EXPECT_EQ(r.modelName(), QString("GPT-4o Mini"));
    const auto chats = chatRequests();
    ASSERT_EQ(chats.size(), 2);
    EXPECT_EQ(bodyOf(chats[1])["model"].toString(), "gpt-4o-mini");
    EXPECT_EQ(waits, QList<int>{});  // a rejection is not retried as transient

    const ModelRejection event = onlyRejection();
    EXPECT_EQ(event.provider, LLMProvider::openai);
    EXPECT_EQ(event.rejectedModelId, "gpt-9");
    EXPECT_EQ(event.replacementModelId, QString("gpt-4o-mini"));
    EXPECT_EQ(event.message, "The model `gpt-9` does not exist");
}

// The refused id is still in the offered list and has to be left out, or the same model would be
// asked again.
TEST_F(LlmRejection, GroqDecommissionedModelIsReplacedFromItsList) {
    settings->groqKey = "k";
    serve(LLMProvider::groq,
          LlmProviderReplies::error(400, "The model `openai/gpt-oss-120b` has been decommissioned (model_decommissioned)"),
          {"openai/gpt-oss-120b", "qwen/qwen3.8-27b", "openai/gpt-oss-20b"},
          LlmProviderReplies::chat(LLMProvider::groq, "ok"));
    const LLMResponse r = run(service().callLlm("p", LLMModels::findById("openai/gpt-oss-120b").value()));
    EXPECT_EQ(r.content(), QString("ok"));
    // The list comes sorted by id; neither holds flash, mini or gpt-oss-120b: the first one.
    EXPECT_EQ(bodyOf(chatRequests().last())["model"].toString(), "openai/gpt-oss-20b");
    EXPECT_EQ(onlyRejection().replacementModelId, QString("openai/gpt-oss-20b"));
}

// The model list is empty here, yet a second model is still asked. When that one is refused too,
// the caller gets the text about claude-old, and the published event has no replacement.
TEST_F(LlmRejection, FailedReplacementGivesTheRejectionText) {
    settings->anthropicKey = "k";
    const QString message = "model: claude-old is not found";
    serve(LLMProvider::anthropic, LlmProviderReplies::error(404, message), {},
          LlmProviderReplies::error(404, "model: claude-haiku-4-5-20251001 is not found"));
    const LLMResponse r = run(service().callLlm("p", LLMModel::custom("claude-old", LLMProvider::anthropic)));
    EXPECT_FALSE(r.success());
    EXPECT_EQ(r.errorMessage(), LLMException(LLMErrorType::modelUnavailable, message).userMessage());
    EXPECT_EQ(chatRequests().size(), 2);  // one replacement attempt, never a third model
    const ModelRejection event = onlyRejection();
    EXPECT_EQ(event.rejectedModelId, "claude-old");
    EXPECT_FALSE(event.replacementModelId.has_value());
}

// The status is 200, so the refusal has to be read from the error object in the body. The flash
// model is picked although pro comes first in the list.
TEST_F(LlmRejection, GeminiErrorObjectInA200IsARejection) {
    settings->geminiKey = "k";
    serve(LLMProvider::gemini,
          LlmProviderReplies::geminiErrorObject("models/gemini-1.5-pro is not found for API version v1beta"),
          {"gemini-2.5-pro", "gemini-2.5-flash"}, LlmProviderReplies::chat(LLMProvider::gemini, "g"));
    const LLMResponse r = run(service().callLlm("p", LLMModel::custom("gemini-1.5-pro", LLMProvider::gemini)));
    EXPECT_EQ(r.content(), QString("g"));
    EXPECT_EQ(onlyRejection().replacementModelId, QString("gemini-2.5-flash"));
    const auto list = std::find_if(server.requests().begin(), server.requests().end(), LlmProviderReplies::isModelList);
    ASSERT_NE(list, server.requests().end());
    EXPECT_EQ(list->target, "/v1beta/models");
    EXPECT_EQ(list->header("x-goog-api-key"), "k");
}

TEST_F(LlmRejection, NotFoundWithoutTheWordModelIsAClientError) {
    settings->openaiKey = "k";
    server.respondAlways(LlmProviderReplies::error(404, "Unknown path"));
    const LLMResponse r = run(service().callLlm("p", LLMModels::findById("gpt-4o").value()));
    EXPECT_EQ(r.errorMessage(), QString("Chyba požiadavky: Unknown path"));
    EXPECT_EQ(spy.count(), 0);
}

class LlmTokenCap : public LlmServiceTest {};

// Asking for 32768 tokens is refused with a stated limit of 16384, so the first call takes two
// requests. The cap is stored under provider and model, outside the service, so a second instance
// sends 16384 at once and needs one request.
TEST_F(LlmTokenCap, LearnedCapIsReusedByAnotherInstance) {
    settings->groqKey = "k";
    const LLMModel model = LLMModel::custom("llama-cap-test-1", LLMProvider::groq);
    server.setHandler([](const LoopbackHttpServer::Request& r) {
        if (QJsonDocument::fromJson(r.body).object()["max_tokens"].toInt() > 16384)
            return LlmProviderReplies::error(400, "max_tokens: 32768 > 16384, which is the maximum output tokens");
        return LlmProviderReplies::chat(LLMProvider::groq, "fits");
    });
    LLMCallOptions big;
    big.maxTokens = 32768;
    const LLMResponse first = run(service().callLlm("p", model, big));
    EXPECT_EQ(first.content(), QString("fits"));
    ASSERT_EQ(chatRequests().size(), 2);
    EXPECT_EQ(bodyOf(chatRequests()[1])["max_tokens"].toInt(), 16384);
    EXPECT_EQ(LLMTokenCaps::get(LLMProvider::groq, "llama-cap-test-1"), 16384);
    EXPECT_EQ(LLMTokenCaps::key(LLMProvider::groq, "llama-cap-test-1"), "groq/llama-cap-test-1");

    server.clearRequests();
    auto other = makeService();
    EXPECT_EQ(run(other->callLlm("p", model, big)).content(), QString("fits"));
    ASSERT_EQ(chatRequests().size(), 1);
    EXPECT_EQ(bodyOf(chatRequests()[0])["max_tokens"].toInt(), 16384);

    // A smaller request than the cap goes out unchanged.
    server.clearRequests();
    LLMCallOptions small;
    small.maxTokens = 1000;
    run(other->callLlm("p", model, small));
    EXPECT_EQ(bodyOf(chatRequests()[0])["max_tokens"].toInt(), 1000);
}

// The default request is for 4096 tokens, and the stated limit is 4096 too. Sending it again with
// that limit would change nothing, so the error is reported after one request and no cap is
// stored.
TEST_F(LlmTokenCap, StatedLimitNotBelowTheRequestIsAClientError) {
    settings->openaiKey = "k";
    server.respondAlways(
        LlmProviderReplies::error(400, "max_tokens is too large: must be less than or equal to 4096 tokens"));
    const LLMResponse r = run(service().callLlm("p", LLMModel::custom("gpt-cap-test-2", LLMProvider::openai)));
    EXPECT_FALSE(r.success());
    EXPECT_TRUE(r.errorMessage()->startsWith("Chyba požiadavky: max_tokens is too large"));
    EXPECT_EQ(chatRequests().size(), 1);
    EXPECT_FALSE(LLMTokenCaps::get(LLMProvider::openai, "gpt-cap-test-2").has_value());
}

}  // namespace
