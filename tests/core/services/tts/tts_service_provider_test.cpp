// The container's speech service: made over the settings store, at the configured hosts.
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/settings/settings_test_fixture.h"
#include "core/services/tts/tts_service.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

using namespace quillora;
using namespace quillora::test;

namespace {

class TtsServiceProviderTest : public SettingsTest {};

TEST_F(TtsServiceProviderTest, TheServiceReadsTheStoreAndSpeaksAtTheConfiguredHost) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.respondAlways({200, "not really mp3", {}});
    awaitTask(settings->setElevenLabsApiKey(QStringLiteral("el-stored-key-0123456789")));
    awaitTask(settings->setTtsVoiceId(QStringLiteral("stored-voice")));

    auto hosts = std::make_shared<ServiceEndpoints>();
    // Only the speech-to-text base URL is pointed at the loopback server, yet the read-aloud
    // request below arrives there: speaking takes its ElevenLabs host from that same entry.
    hosts->speechToText.elevenLabsBaseUrl = server.baseUrl();
    ProviderContainer container;
    // The deleter is empty because the fixture's settings pointer keeps ownership. An ordinary
    // shared pointer over settings.get() would delete the service a second time.
    container.overrideWithValue(settingsServiceProvider, std::shared_ptr<SettingsService>(settings.get(), [](auto*) {}));
    container.overrideWithValue(serviceEndpointsProvider, hosts);

    TtsService& tts = container.read(ttsServiceProvider);
    // Comparing addresses shows that a second read hands back the service already made, so its
    // cached engine and its playback state are shared by whoever reads the provider.
    EXPECT_EQ(&container.read(ttsServiceProvider), &tts);
    EXPECT_EQ(TaskWaiter::wait(tts.getProvider()), TtsProvider::elevenlabs);
    // The real player cannot play these bytes; the request is what counts here.
    TaskWaiter::wait(tts.speak(QStringLiteral("Hello")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, "/v1/text-to-speech/stored-voice/stream");
    EXPECT_EQ(server.requests().first().header("xi-api-key"), "el-stored-key-0123456789");

    // The container goes first, while the server and the settings it borrowed are still alive. The
    // reference tts must not be used after this.
    container.dispose();
}

}  // namespace
