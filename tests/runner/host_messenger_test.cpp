/*
 * Tests message passing between the application's C interface and the runner's handlers, in both
 * directions. A message sent through app is copied and queued, reaches the handler registered for
 * its channel in a later turn of the event loop, and its reply comes back through a C callback on
 * the UI thread. The tests therefore send first, then turn the event loop until the callback has
 * run, and only then look at the bytes. Some put a NativeMethodChannel on top to cover decoding,
 * errors and removal of handlers.
 */
#include "host_messenger.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

#include "core/platform/codec/standard_method_codec.h"
#include "native_method_channel.h"

namespace quillora::test {
namespace {

const char* kChannel = "com.quillora/desktop_hotkeys";

// What the application's raw C side received as a reply.
struct RawReply {
    bool called = false;
    std::vector<uint8_t> bytes;
    static void receive(void* context, const uint8_t* data, size_t size) {
        auto* self = static_cast<RawReply*>(context);
        self->called = true;
        if (data) self->bytes.assign(data, data + size);
    }
};

class HostMessengerTest : public ::testing::Test {
protected:
    // The reply is passed by address as the callback's context, so it must stay alive until the
    // callback has run.
    void appSend(std::vector<uint8_t>& bytes, RawReply& reply) {
        app.send(app.context, kChannel, bytes.data(), bytes.size(), &RawReply::receive, &reply);
    }

    HostMessenger messenger;
    QuilloraMessenger app = messenger.appMessenger();
};

TEST_F(HostMessengerTest, NoHandlerGivesTheEmptyReply) {
    auto bytes = StandardMethodCodec::encodeMethodCall({"showWindow", {}});
    RawReply reply;
    appSend(bytes, reply);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.called; }, 5000));
    // The sender is answered even without a handler: called becomes true with no bytes, so the
    // application is not left waiting.
    EXPECT_TRUE(reply.bytes.empty());
}

TEST_F(HostMessengerTest, DeliversACopyInALaterTurnOfTheEventLoop) {
    std::vector<uint8_t> received;
    messenger.setMessageHandler(kChannel, [&](std::vector<uint8_t> message, NativeMessenger::ReplyHandler reply) {
        received = message;
        reply(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(true)));
    });
    auto bytes = StandardMethodCodec::encodeMethodCall({"getCapsLockState", {}});
    // Kept for comparison, because bytes is overwritten below while the message is still queued.
    const auto original = bytes;
    RawReply reply;
    appSend(bytes, reply);
    // Nothing has turned the event loop since the send, so the handler cannot have run yet.
    EXPECT_TRUE(received.empty()) << "the handler ran inside send";
    std::fill(bytes.begin(), bytes.end(), 0xee);  // the sender may reuse its buffer at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.called; }, 5000));
    // Equality with the saved copy shows that the messenger did not read the overwritten buffer.
    EXPECT_EQ(received, original);
    EXPECT_EQ(reply.bytes, StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(true)));
}

TEST_F(HostMessengerTest, SecondReplyIsDropped) {
    int replies = 0;
    messenger.setMessageHandler(kChannel, [](std::vector<uint8_t>, NativeMessenger::ReplyHandler reply) {
        reply(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(int32_t{1})));
        reply(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(int32_t{2})));
    });
    // Setting an empty handler on another channel must not disturb the one on kChannel.
    messenger.setMessageHandler("other", {});
    RawReply reply;
    auto bytes = StandardMethodCodec::encodeMethodCall({"x", {}});
    app.send(
        app.context, kChannel, bytes.data(), bytes.size(),
        [](void* context, const uint8_t* data, size_t size) {
            ++*static_cast<int*>(context);
        },
        &replies);
    // A fixed wait is needed here: waiting until replies is 1 would stop at the first reply and
    // miss a second one arriving later.
    QTest::qWait(50);
    EXPECT_EQ(replies, 1);
}

TEST_F(HostMessengerTest, ReplyFromAWorkerThreadArrivesOnTheUiThread) {
    std::thread worker;
    messenger.setMessageHandler(kChannel, [&](std::vector<uint8_t>, NativeMessenger::ReplyHandler reply) {
        // The reply handler is captured by value, because the message handler returns before the
        // thread is done with it.
        worker = std::thread([reply] { reply(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue("late"))); });
    });
    struct ThreadReply : RawReply {
        QThread* thread = nullptr;
    } reply;
    auto bytes = StandardMethodCodec::encodeMethodCall({"convertToWav", {}});
    app.send(
        app.context, kChannel, bytes.data(), bytes.size(),
        [](void* context, const uint8_t* data, size_t size) {
            auto* self = static_cast<ThreadReply*>(context);
            // Records the thread the callback runs on, which is what this test is about; the bytes
            // are then stored as usual.
            self->thread = QThread::currentThread();
            RawReply::receive(self, data, size);
        },
        &reply);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.called; }, 5000));
    // Must come before worker goes out of scope, since destroying a joinable std::thread ends the
    // program. The reply has arrived, so the handler has assigned it by now.
    worker.join();
    EXPECT_EQ(reply.thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(reply.bytes, StandardMethodCodec::encodeSuccessEnvelope(EncodableValue("late")));
}

TEST_F(HostMessengerTest, MalformedCallGetsAnErrorEnvelope) {
    NativeMethodChannel channel(messenger, kChannel);
    bool handlerRan = false;
    channel.setMethodCallHandler([&](const MethodCall&, auto respond) {
        handlerRan = true;
        respond(MethodResponse::success());
    });
    // Two bytes that do not decode as a method call. The channel has to answer by itself, without
    // running the handler.
    std::vector<uint8_t> bytes{0x03, 0x01};
    RawReply reply;
    appSend(bytes, reply);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.called; }, 5000));
    EXPECT_FALSE(handlerRan);
    const auto response = StandardMethodCodec::decodeResponse(reply.bytes);
    ASSERT_TRUE(response.isError());
    EXPECT_EQ(response.errorCode(), "INVALID_METHOD_CALL");
}

TEST_F(HostMessengerTest, ChannelDestructionRemovesItsHandler) {
    {
        // The inner block destroys the channel before the message is sent. Its handler must go
        // with it, so the sender gets the same empty reply as on a channel that never had one.
        NativeMethodChannel channel(messenger, kChannel);
        channel.setMethodCallHandler([](const MethodCall&, auto respond) { respond(MethodResponse::success()); });
    }
    auto bytes = StandardMethodCodec::encodeMethodCall({"showWindow", {}});
    RawReply reply;
    appSend(bytes, reply);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.called; }, 5000));
    EXPECT_TRUE(reply.bytes.empty());
}

TEST_F(HostMessengerTest, RunnerSendWithoutReplyHandlerReachesTheApp) {
    std::vector<uint8_t> received;
    // The C interface takes a plain function pointer, so the lambda captures nothing and reaches
    // received through the context.
    app.setMessageHandler(
        app.context, kChannel,
        [](void* context, const uint8_t* data, size_t size, QuilloraReplyFn reply, void* replyContext) {
            static_cast<std::vector<uint8_t>*>(context)->assign(data, data + size);
            // The application side answers with an empty reply although the runner gave no handler
            // for one, so the messenger must accept a reply nobody waits for.
            reply(replyContext, nullptr, 0);
        },
        &received);
    NativeMethodChannel channel(messenger, kChannel);
    channel.invokeMethod("onHotkeyDown");
    // An encoded call is never empty, so received having content is enough to show that it
    // arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 5000));
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(received), (MethodCall{"onHotkeyDown", {}}));
}

}  // namespace
}  // namespace quillora::test
