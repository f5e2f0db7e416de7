/*
 * Checks that a client built on the real settings service uses what is stored there. Provider,
 * model and key are written through the service, read back by LLMService through the adapter and
 * then seen in the request that reaches a loopback server.
 */
#include "core/services/llm/settings_service_llm_settings.h"
#include "core/services/settings/settings_test_fixture.h"
#include "core/services/llm_service.h"
#include "qt_print.h"
#include "servers/llm_provider_replies.h"
#include "support/task_waiter.h"

using namespace quillora;
using namespace quillora::test;

namespace {

class LlmSettingsStore : public SettingsTest {};

TEST_F(LlmSettingsStore, ClientReadsProviderModelAndDecryptedKeyFromTheStore) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::groq, "ok"));
    const QString key = "gsk_" + QString(40, 'k');
    TaskWaiter::wait(settings->setGroqApiKey(key));
    TaskWaiter::wait(settings->setLlmProvider("groq"));
    TaskWaiter::wait(settings->setLlmModel("llama-3.3-70b-versatile"));  // retired

    LLMServiceOptions options;
    options.endpoints = LLMEndpoints::allAt(server.baseUrl());
    LLMService service(std::make_shared<SettingsServiceLlmSettings>(*settings), options);
    // The stored model is retired, so the client answers with its replacement instead of the
    // stored id.
    const auto model = TaskWaiter::wait(service.getCurrentModel());
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->id, "openai/gpt-oss-120b");
    EXPECT_EQ(TaskWaiter::wait(service.callLlm("p", *model)).content(), QString("ok"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer " + key.toUtf8());

    // An empty text counts as no key, and the existing client notices without being rebuilt.
    TaskWaiter::wait(settings->setGroqApiKey(""));
    EXPECT_FALSE(TaskWaiter::wait(service.hasAnyApiKey()));
}

}  // namespace
