/*
 * Tests calls between the app and the runner in both directions over one in-process messenger. A
 * call is encoded, handed to the handler at the other end, and its reply decoded into success,
 * error or not implemented. App calls are awaited as coroutines; runner calls answer through a
 * callback, so those tests process events until the reply is there.
 */
#include "core/platform/method_channel.h"

#include <QCoroTimer>
#include <QCoroTask>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

#include "core/platform/codec/standard_method_codec.h"
#include "host_messenger.h"
#include "native_method_channel.h"

namespace quillora::test {
namespace {

// Both ends must be given the same name, or a call finds no handler.
const char* kChannel = "com.quillora/test_channel";

// The app's MethodChannel and the runner's NativeMethodChannel on one HostMessenger:
// the same wiring as the program, with nothing but bytes between the two ends.
class MethodChannelTest : public ::testing::Test {
protected:
    // The order matters: the messenger comes first because the other members are built from it,
    // and it is destroyed after them.
    HostMessenger messenger;
    QuilloraMessenger appMessenger = messenger.appMessenger();
    MethodChannel appChannel{appMessenger, kChannel};
    NativeMethodChannel runnerChannel{messenger, kChannel};
};

TEST_F(MethodChannelTest, AppCallReachesTheRunnerHandlerWithItsArguments) {
    MethodCall received;
    runnerChannel.setMethodCallHandler([&](const MethodCall& call, auto respond) {
        // Copied out so that the checks can read the call after the handler has returned.
        received = call;
        respond(MethodResponse::success(EncodableValue("done")));
    });
    const EncodableValue args(EncodableMap{{EncodableValue("path"), EncodableValue("/tmp/a.wav")},
                                           {EncodableValue("rate"), EncodableValue(int32_t{16000})}});
    // waitFor runs an event loop until the coroutine ends, so the test can stay an ordinary
    // function.
    const auto response = QCoro::waitFor(appChannel.invokeMethod("convert", args));
    EXPECT_EQ(received.method, "convert");
    EXPECT_EQ(received.arguments, args);
    ASSERT_TRUE(response.isSuccess());
    EXPECT_EQ(response.value(), EncodableValue("done"));
}

TEST_F(MethodChannelTest, RunnerErrorArrivesTyped) {
    runnerChannel.setMethodCallHandler([](const MethodCall&, auto respond) {
        respond(MethodResponse::error("HOOK_FAILED", std::string("Failed to start keyboard hook")));
    });
    const auto response = QCoro::waitFor(appChannel.invokeMethod("startHotkeyListener"));
    ASSERT_TRUE(response.isError());
    EXPECT_EQ(response.errorCode(), "HOOK_FAILED");
    EXPECT_EQ(response.errorMessage(), "Failed to start keyboard hook");
    // The runner gave only a code and a message; the missing details arrive as null.
    EXPECT_TRUE(response.errorDetails().isNull());
}

TEST_F(MethodChannelTest, UnknownMethodAndMissingHandlerAreNotImplemented) {
    runnerChannel.setMethodCallHandler(
        [](const MethodCall&, auto respond) { respond(MethodResponse::notImplemented()); });
    EXPECT_TRUE(QCoro::waitFor(appChannel.invokeMethod("mergeAudioFiles")).isNotImplemented());
    // An empty handler removes the one set before. The app gets the same answer whether the
    // handler declines or there is none.
    runnerChannel.setMethodCallHandler({});
    EXPECT_TRUE(QCoro::waitFor(appChannel.invokeMethod("anything")).isNotImplemented());
}

TEST_F(MethodChannelTest, RunnerCallIsAnsweredByAnAsynchronousAppHandler) {
    // The call is taken by value: the coroutine is suspended at co_await and reads call.method
    // afterwards, when a reference might no longer be valid.
    appChannel.setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodResponse> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(10);
        co_await timer;
        // Answering with the comparison shows that the method name arrived, not just that some
        // reply did.
        co_return MethodResponse::success(EncodableValue(call.method == "onHotkeyDown"));
    });
    std::optional<MethodResponse> response;
    runnerChannel.invokeMethod("onHotkeyDown", {}, [&](const MethodResponse& r) { response = r; });
    // Events are processed until the reply is stored, for at most 5 seconds. The assertion stops
    // the test before an empty optional would be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 5000));
    ASSERT_TRUE(response->isSuccess());
    EXPECT_EQ(response->value(), EncodableValue(true));
}

TEST_F(MethodChannelTest, ThrowingAppHandlerAnswersWithAnError) {
    appChannel.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodResponse> {
        throw std::runtime_error("boom");
        // Never reached, but needed: without a co_ keyword the lambda would be no coroutine, and
        // the exception would leave the call itself instead of being kept in the task.
        co_return MethodResponse::success();
    });
    std::optional<MethodResponse> response;
    runnerChannel.invokeMethod("onHotkeyUp", {}, [&](const MethodResponse& r) { response = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 5000));
    ASSERT_TRUE(response->isError());
    // The exception becomes an ordinary error reply carrying its text, so the runner is not left
    // waiting.
    EXPECT_EQ(response->errorCode(), "HANDLER_FAILED");
    EXPECT_EQ(response->errorMessage(), "boom");
}

TEST_F(MethodChannelTest, RunnerCallWithoutAppHandlerIsNotImplemented) {
    std::optional<MethodResponse> response;
    runnerChannel.invokeMethod("onPauseDown", {}, [&](const MethodResponse& r) { response = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 5000));
    EXPECT_TRUE(response->isNotImplemented());
}

TEST_F(MethodChannelTest, RemovedAppHandlerNoLongerAnswers) {
    appChannel.setMethodCallHandler(
        [](MethodCall) -> QCoro::Task<MethodResponse> { co_return MethodResponse::success(); });
    // The first handler would answer with success, so a reply of not implemented proves that it is
    // gone.
    appChannel.setMethodCallHandler({});
    std::optional<MethodResponse> response;
    runnerChannel.invokeMethod("onHotkeyDown", {}, [&](const MethodResponse& r) { response = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 5000));
    EXPECT_TRUE(response->isNotImplemented());
}

}  // namespace
}  // namespace quillora::test
