// The recorder's "com.quillora/recording" channel, called from the runner's side of the
// real messenger as a native recorder would.
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/platform/method_channel.h"
#include "fakes/fake_audio_recorder_platform.h"
#include "fakes/fake_realtime_transcription_session.h"
#include "fakes/fake_recorder_settings.h"
#include "core/services/audio/audio_recorder_service.h"
#include "host_messenger.h"
#include "native_method_channel.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

struct StoppedCall {
    std::optional<QString> path;
    int duration = -1;
};

// Joins both ends of one channel name through a single messenger: the service listens on the
// application's side, and the tests call from the runner's side. The callback only collects what
// it is given.
class AudioRecorderChannelTest : public ::testing::Test {
protected:
    AudioRecorderChannelTest() {
        auto platform = std::make_unique<FakeAudioRecorderPlatform>();
        // Taken before the move, because the service owns the platform from then on. The pointer
        // is valid only as long as the service is.
        mic = platform.get();
        service = std::make_unique<AudioRecorderService>(std::move(platform), &realtime, &settings,
                                                         [this]() -> QCoro::Task<QString> { co_return dir.path(); });
        service->setRecordingChannel(&channel);
        service->recordingStoppedCallback = [this](std::optional<QString> path, int duration) {
            stopped.push_back({std::move(path), duration});
        };
    }

    // Sends one call from the runner's side and waits for the application's answer.
    MethodResponse send(const std::string& method, EncodableValue arguments) {
        // Stays empty until the reply callback runs inside the event loop, which the wait keeps
        // turning for up to five seconds. If no reply comes, the test fails there and the caller
        // gets a NO_ANSWER error, not an exception from an empty optional.
        std::optional<MethodResponse> answer;
        runner.invokeMethod(method, std::move(arguments), [&](const MethodResponse& r) { answer = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
        return answer.value_or(MethodResponse::error("NO_ANSWER"));
    }

    QTemporaryDir dir;
    FakeRealtimeTranscriptionSession realtime;
    FakeRecorderSettings settings;
    FakeAudioRecorderPlatform* mic = nullptr;
    HostMessenger messenger;
    // Built from the messenger, so it has to be declared after it.
    MethodChannel channel{messenger.appMessenger(), AudioRecorderService::recordingChannelName};
    NativeMethodChannel runner{messenger, AudioRecorderService::recordingChannelName};
    // Declared after the fakes and the channel it was given pointers to, so it is destroyed while
    // they still exist.
    std::unique_ptr<AudioRecorderService> service;
    std::vector<StoppedCall> stopped;
};

TEST_F(AudioRecorderChannelTest, OnRecordingStoppedHandsPathAndDurationToTheCallback) {
    struct Case {
        const char* name;
        EncodableValue arguments;
        std::optional<QString> path;
        int duration;
    };
    // The duration is accepted as a 32-bit or a 64-bit integer. Null values, absent keys and
    // arguments that are no map at all still reach the callback, as an empty path and a duration
    // of 0.
    const Case cases[] = {
        {"path and duration",
         EncodableMap{{EncodableValue("path"), EncodableValue("/rec/quillora_a.m4a")},
                      {EncodableValue("duration"), EncodableValue(int32_t{42})}},
         QString("/rec/quillora_a.m4a"), 42},
        {"64-bit duration",
         EncodableMap{{EncodableValue("path"), EncodableValue("/rec/b.m4a")},
                      {EncodableValue("duration"), EncodableValue(int64_t{7})}},
         QString("/rec/b.m4a"), 7},
        {"null path and duration",
         EncodableMap{{EncodableValue("path"), EncodableValue()}, {EncodableValue("duration"), EncodableValue()}},
         std::nullopt, 0},
        {"keys absent", EncodableMap{}, std::nullopt, 0},
        {"no map at all", EncodableValue(), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the size check below counts this call's callback alone.
        stopped.clear();
        const MethodResponse answer = send("onRecordingStopped", c.arguments);
        EXPECT_TRUE(answer.isSuccess());
        // The runner gets a successful reply with a null value; the path and duration go only to
        // the callback.
        EXPECT_TRUE(answer.value().isNull());
        ASSERT_EQ(stopped.size(), 1u);
        EXPECT_EQ(stopped[0].path, c.path);
        EXPECT_EQ(stopped[0].duration, c.duration);
    }
}

TEST_F(AudioRecorderChannelTest, OnRecordingStoppedForgetsTheRunningRecording) {
    ASSERT_TRUE(TaskWaiter::wait(service->startRecording()).has_value());
    ASSERT_TRUE(mic->recording);
    EXPECT_FALSE(TaskWaiter::wait(service->startRecording()).has_value()) << "refused while it records";

    // Nobody calls stopRecording here: this message alone has to clear the service's running
    // state. Without that, the next start would be refused like the second one above.
    send("onRecordingStopped", EncodableMap{{EncodableValue("path"), EncodableValue("/rec/x.m4a")}});

    EXPECT_TRUE(TaskWaiter::wait(service->startRecording()).has_value())
        << "the native recorder ended it: a new start is not refused";
}

TEST_F(AudioRecorderChannelTest, OtherMethodsAndAMissingCallbackAnswerNothing) {
    // An unknown method is answered with success and null, not with an error or a not-implemented
    // reply, and it must not reach the callback.
    const MethodResponse other = send("somethingElse", EncodableValue("x"));
    EXPECT_TRUE(other.isSuccess());
    EXPECT_TRUE(other.value().isNull());
    EXPECT_TRUE(stopped.empty());

    // Calling an empty std::function throws, so the service has to check for it before it reports
    // the stop.
    service->recordingStoppedCallback = nullptr;
    EXPECT_TRUE(send("onRecordingStopped", EncodableMap{}).isSuccess());

    // The channel belongs to the fixture and outlives the service. A successful answer, not
    // NO_ANSWER, shows that a late native call is still replied to. From here on mic dangles and
    // must not be used.
    service.reset();
    EXPECT_TRUE(send("onRecordingStopped", EncodableMap{}).isSuccess()) << "a call after the service is gone";
}

}  // namespace
}  // namespace quillora::test
