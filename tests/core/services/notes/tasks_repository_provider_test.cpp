// The container's tasks repository reaches the language model at the configured hosts,
// like every other client of the application.
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/llm/llm_endpoints.h"
#include "core/services/settings/settings_test_fixture.h"
#include "core/services/notes/tasks_repository.h"
#include "servers/llm_provider_replies.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

using namespace quillora;
using namespace quillora::test;

namespace {

class TasksRepositoryProviderTest : public SettingsTest {};

TEST_F(TasksRepositoryProviderTest, TaskGenerationUsesTheConfiguredServiceAddresses) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::openai, R"({"hasTask": true, "task": "Call the bank"})"));
    awaitTask(settings->setOpenAIApiKey(QStringLiteral("sk-configured-host-0123456789")));

    auto hosts = std::make_shared<ServiceEndpoints>();
    hosts->llm = LLMEndpoints::allAt(server.baseUrl());
    ProviderContainer container;
    container.overrideWithValue(settingsServiceProvider, std::shared_ptr<SettingsService>(settings.get(), [](auto*) {}));
    container.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(database.get(), [](auto*) {}));
    container.overrideWithValue(serviceEndpointsProvider, hosts);

    const ParsedTask task =
        TaskWaiter::wait(container.read(tasksRepositoryProvider).generateTaskFromNote("I must call the bank."));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("authorization"), "Bearer sk-configured-host-0123456789");
    EXPECT_TRUE(task.hasTask);
    EXPECT_EQ(task.title, "Call the bank");
    container.dispose();
}

}  // namespace
