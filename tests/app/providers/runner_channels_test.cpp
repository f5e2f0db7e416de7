// The container attaches the app's services to the runner's channels: the same wiring as the
// program, over one HostMessenger with nothing but bytes between the two ends.
#include <QCoroTask>
#include <gtest/gtest.h>

#include "core/platform/method_channel.h"
#include "app/providers/app_host.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/audio/audio_converter_service.h"
#include "host_messenger.h"
#include "native_method_channel.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// The test plays the runner at one end of a messenger while the container's services use the
// other. SetUp gives the container an AppHost with the app's end and answers converter calls on
// the runner's end, recording each one. A test then reads the channel provider, which attaches the
// channel, and calls the converter service through its static methods. The channel is shared by
// the whole process, so it has to be gone again once the provider is.
class RunnerChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto host = std::make_shared<AppHost>();
        host->messenger = messenger.appMessenger();
        container.overrideWithValue(appHostProvider, host);
        runnerConverter.setMethodCallHandler([this](const MethodCall& call, auto respond) {
            calls.push_back(call);
            // The answer repeats the requested output path, or is null if the call has none, so
            // the test can tell that the arguments crossed intact.
            const EncodableValue* output = call.arguments.find("outputPath");
            respond(MethodResponse::success(output ? *output : EncodableValue()));
        });
    }
    void TearDown() override { container.dispose(); }

    HostMessenger messenger;
    NativeMethodChannel runnerConverter{messenger, AudioConverterService::channelName};
    std::vector<MethodCall> calls;
    ProviderContainer container;
};

TEST_F(RunnerChannelsTest, ConverterChannelIsAttachedWhileItsProviderLives) {
    // The value is not used: reading the provider is what attaches the channel that the static
    // call below needs.
    container.read(audioConverterMethodChannelProvider);
    const auto path = TaskWaiter::wait(AudioConverterService::convertToWav(QStringLiteral("/tmp/in.m4a"),
                                                                           QStringLiteral("/tmp/out.wav")));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, QStringLiteral("/tmp/out.wav"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().method, "convertToWav");

    // Invalidating the provider disposes it, and that must clear the static pointer too.
    container.invalidate(audioConverterMethodChannelProvider);
    EXPECT_EQ(AudioConverterService::channel(), nullptr);
}

TEST(RunnerChannelsWithoutHost, ConverterChannelNeedsTheMessenger) {
    ProviderContainer container;
    // This host has no messenger, so the provider throws and leaves no half-attached channel
    // behind.
    container.overrideWithValue(appHostProvider, std::make_shared<AppHost>());
    EXPECT_THROW(container.read(audioConverterMethodChannelProvider), ProviderError);
    EXPECT_EQ(AudioConverterService::channel(), nullptr);
    container.dispose();
}

}  // namespace
}  // namespace quillora::test
