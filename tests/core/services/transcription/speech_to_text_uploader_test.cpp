/*
 * Checks that a recording is uploaded by the network thread without help from the thread that
 * asked for it, and that a stopped network thread or a missing file ends in a transport error. The
 * server runs on a thread of its own and signals each request through a condition variable, so a
 * test can block its own thread, with no event loop running, and still see what was sent. Only
 * afterwards does `TaskWaiter` run the loop to bring the outcome back to the caller.
 */
#include "core/network/network_thread.h"
#include "core/services/transcription/speech_to_text_uploader.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace quillora::test {
namespace {

using Response = LoopbackHttpServer::Response;

// A loopback server on a thread of its own, which answers and records requests while the
// test's thread is blocked and runs no events.
class ServerOnItsOwnThread {
public:
    // The server is created inside the blocking call so that it belongs to `thread_`, whose loop
    // serves its sockets. When the constructor returns, `server_` and `listening_` are set and the
    // test may read them without a lock.
    explicit ServerOnItsOwnThread(Response response) {
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &context_,
            [this, response] {
                server_ = new LoopbackHttpServer();
                listening_ = server_->listen();
                server_->setHandler([this, response](const LoopbackHttpServer::Request& request) {
                    {
                        // The handler runs on the server's thread while the test reads `bodies_`
                        // on another. The lock ends before the notification, so the woken thread
                        // need not wait for it.
                        const std::lock_guard lock(mutex_);
                        bodies_.append(request.body);
                    }
                    received_.notify_all();
                    return response;
                });
            },
            Qt::BlockingQueuedConnection);
    }
    // The server is deleted on its own thread, and before `quit`: once that loop has ended, the
    // blocking call would wait for ever.
    ~ServerOnItsOwnThread() {
        QMetaObject::invokeMethod(&context_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        // A `QThread` must have finished before it is destroyed.
        thread_.wait();
    }

    bool listening() const { return listening_; }
    QUrl baseUrl() const { return server_->baseUrl(); }

    // Blocks this thread until a whole request was read; its body, none on time-out.
    std::optional<QByteArray> waitForRequest(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        // The predicate covers a request that came before the wait began as well as a wake-up
        // without one.
        if (!received_.wait_for(lock, limit, [this] { return !bodies_.isEmpty(); })) return std::nullopt;
        // The body is not removed, so a second call returns the same first request.
        return bodies_.first();
    }

private:
    QThread thread_;
    QObject context_;  // lives on thread_
    LoopbackHttpServer* server_ = nullptr;
    bool listening_ = false;
    std::mutex mutex_;
    std::condition_variable received_;
    QList<QByteArray> bodies_;
};

// The content need not be real audio, as the tests only compare bytes. The file is closed on
// return, before the upload opens it.
QString writeRecording(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("dictation.m4a"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

const SpeechToTextUploader::Fields kHeaders{{"Authorization", "Bearer sk-test-0123456789"}};
const SpeechToTextUploader::Fields kFields{{"model", "whisper-1"}};

// The upload after a dictation is sent while the UI thread is still busy with the stop:
// the recording must reach the engine without a turn of that thread's loop.
TEST(SpeechToTextUploader, TheRecordingReachesTheEngineWhileTheCallersThreadIsBusy) {
    ServerOnItsOwnThread server(Response::json(200, R"({"text":"hello"})"));
    ASSERT_TRUE(server.listening());
    QTemporaryDir dir;
    // Larger than one chunk of the network layer, so the body takes several reads.
    const QByteArray audio = QByteArray("RIFF") + QByteArray(200 * 1024, '\x5a');
    const QString path = writeRecording(dir, audio);

    NetworkThread network;
    const SpeechToTextUploader uploader(&network, 5000, 5000);
    const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/v1/audio/transcriptions")));
    // The upload begins with this call, not when the task is awaited, so the task is only held
    // here.
    QCoro::Task<SpeechToTextUploader::Response> posting = uploader.post(url, kHeaders, kFields, path);

    // No events run on this thread while waiting.
    const std::optional<QByteArray> body = server.waitForRequest(std::chrono::seconds(5));
    ASSERT_TRUE(body) << "nothing reached the engine while the caller's thread was blocked";
    // The recording must appear unbroken and unchanged inside the request body, next to the form
    // field.
    EXPECT_TRUE(body->contains(audio));
    EXPECT_TRUE(body->contains("whisper-1"));

    // From here the loop runs again and can deliver the answer to this thread.
    const SpeechToTextUploader::Response response = TaskWaiter::wait(std::move(posting));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"text":"hello"})");
}

TEST(SpeechToTextUploader, AnUploadOutWhenTheNetworkThreadStopsEndsAsCancelled) {
    ServerOnItsOwnThread server(Response::stalled());
    ASSERT_TRUE(server.listening());
    QTemporaryDir dir;
    const QString path = writeRecording(dir, QByteArray("RIFF") + QByteArray(1024, '\x5a'));

    auto network = std::make_unique<NetworkThread>();
    // Limits of 30 seconds, well above the five-second wait below, keep a time-out from being
    // mistaken for the cancellation.
    const SpeechToTextUploader uploader(network.get(), 30000, 30000);
    QCoro::Task<SpeechToTextUploader::Response> posting = uploader.post(server.baseUrl(), kHeaders, kFields, path);
    // Makes sure the request has really gone out, otherwise the stop could hit an upload that had
    // not yet begun.
    ASSERT_TRUE(server.waitForRequest(std::chrono::seconds(5)));
    // Destroys the network thread while the task is pending. `uploader` still holds the pointer,
    // so it must not post again.
    network.reset();
    try {
        TaskWaiter::wait(std::move(posting));
        ADD_FAILURE() << "a stopped upload was answered";
    } catch (const SpeechToTextTransportError& e) {
        EXPECT_STREQ(e.what(), "network error OperationCanceledError");
    }
}

TEST(SpeechToTextUploader, AMissingFileFailsWithoutARequest) {
    ServerOnItsOwnThread server(Response::json(200, R"({"text":"hello"})"));
    ASSERT_TRUE(server.listening());
    NetworkThread network;
    const SpeechToTextUploader uploader(&network, 5000, 5000);
    const QString path = QStringLiteral("/nonexistent/quillora/dictation.m4a");
    try {
        TaskWaiter::wait(uploader.post(server.baseUrl(), kHeaders, kFields, path));
        ADD_FAILURE() << "a missing file was uploaded";
    } catch (const SpeechToTextTransportError& e) {
        EXPECT_STREQ(e.what(), "the audio file could not be opened for reading");
    }
    // That nothing was sent can only be shown by waiting a while, so a passing run spends the full
    // 200 ms here.
    EXPECT_FALSE(server.waitForRequest(std::chrono::milliseconds(200)));
}

}  // namespace
}  // namespace quillora::test
