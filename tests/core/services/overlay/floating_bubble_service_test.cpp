#include "core/services/overlay/floating_bubble_service.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/overlay/bubble_recorder.h"
#include "fakes/fake_timer_scheduler.h"
#include "host_messenger.h"
#include "native_method_channel.h"

namespace quillora::test {
namespace {

class FakeBubbleRecorder : public BubbleRecorder {
public:
    bool permission = true;
    bool callMode = false;
    QString file;  // what start and stop answer; empty: no file
    int starts = 0;
    QCoro::Task<bool> hasPermission() override { co_return permission; }
    void setCallRecordingRootMode(bool on) override { callMode = on; }
    QCoro::Task<std::optional<QString>> startRecording() override {
        ++starts;
        if (file.isEmpty()) co_return std::nullopt;
        co_return QString(file);  // a copy: QCoro moves from a returned lvalue
    }
    QCoro::Task<std::optional<QString>> stopRecording() override {
        if (file.isEmpty()) co_return std::nullopt;
        co_return QString(file);  // a copy: QCoro moves from a returned lvalue
    }
};

class FloatingBubbleTest : public ::testing::Test {
protected:
    FakeTimerScheduler timers;
    QDateTime start = QDateTime::currentDateTime();
    HostMessenger messenger;
    QuilloraMessenger appMessenger = messenger.appMessenger();
    MethodChannel appChannel{appMessenger, "com.quillora/floating_bubble"};
    NativeMethodChannel native{messenger, "com.quillora/floating_bubble"};
    FloatingBubbleService bubble{&appChannel, timers, [this] { return start.addMSecs(timers.now()); }};
    FakeBubbleRecorder recorder;
    QTemporaryDir dir;
    QList<QPair<QString, qint64>> saved;
    std::vector<bool> states;
    std::vector<qint64> durations;
    std::optional<MethodResponse> reply;

    void SetUp() override {
        recorder.file = dir.filePath("bubble.m4a");
        QFile f(recorder.file);
        f.open(QIODevice::WriteOnly);
        f.write("aac");
        f.close();
        bubble.init(&recorder, [this](QString path, qint64 ms) -> QCoro::Task<std::optional<QString>> {
            saved.append({path, ms});
            co_return QStringLiteral("bubble-note");
        });
        QObject::connect(&bubble, &FloatingBubbleService::recordingStateChanged, [this](bool on) { states.push_back(on); });
        QObject::connect(&bubble, &FloatingBubbleService::recordingDurationChanged,
                         [this](qint64 ms) { durations.push_back(ms); });
    }
    void call(const std::string& method) {
        reply.reset();
        native.invokeMethod(method, {}, [this](const MethodResponse& r) { reply = r; });
        FakeTimerScheduler::settle();
    }
};

TEST_F(FloatingBubbleTest, RecordingBecomesAQueuedQuickNoteWithTicks) {
    call("startFloatingRecording");
    ASSERT_TRUE(bubble.isRecording());
    timers.advance(2500);
    EXPECT_EQ(bubble.currentRecordingDurationMs(), 2500);
    call("stopFloatingRecording");
    ASSERT_TRUE(reply && reply->isSuccess());
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(durations, (std::vector<qint64>{0, 1000, 2000, 0}));
    // The note is saved once the native side has been told (here: nobody answers).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty(); }, 5000));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].first, recorder.file);
    EXPECT_EQ(saved[0].second, 2500);
    EXPECT_EQ(bubble.lastNoteId(), std::optional<QString>("bubble-note"));
    bubble.onTranscriptionCompleted("bubble-note");
    EXPECT_FALSE(bubble.lastNoteId().has_value());
    EXPECT_EQ(timers.pendingCount(), 0);
}

TEST_F(FloatingBubbleTest, ChannelRepliesWhenIdleOrUnknown) {
    EXPECT_FALSE(FloatingBubbleService::canDrawOverlays());
    call("stopRecording");
    ASSERT_TRUE(reply && reply->isSuccess());
    EXPECT_TRUE(states.empty());
    call("somethingElse");
    ASSERT_TRUE(reply && reply->isError());
    EXPECT_EQ(reply->errorCode(), "NOT_IMPLEMENTED");
}

TEST_F(FloatingBubbleTest, NothingStartsWithoutPermissionOrFile) {
    recorder.permission = false;
    call("startFloatingRecording");
    EXPECT_EQ(recorder.starts, 0);
    recorder.permission = true;
    const QString file = recorder.file;
    recorder.file.clear();
    call("startFloatingRecording");
    EXPECT_EQ(recorder.starts, 1);
    EXPECT_FALSE(bubble.isRecording());
    EXPECT_TRUE(states.empty());
}

TEST_F(FloatingBubbleTest, MissingFileAtStopMakesNoNote) {
    call("startFloatingRecording");
    QFile::remove(recorder.file);
    QCoro::waitFor(bubble.stopRecording());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(bubble.isRecording());
}

}  // namespace
}  // namespace quillora::test
