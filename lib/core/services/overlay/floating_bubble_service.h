#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/platform/method_channel.h"
#include "core/utils/logger.h"

namespace quillora {

class BubbleRecorder;
class TimerHandle;
class TimerScheduler;

// The application's side of a recording bubble drawn by native code over other
// applications ("com.quillora/floating_bubble"). Where no native side exists nothing ever
// starts a bubble recording, but the service, its channel and its streams still work.
class FloatingBubbleService : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Saves a Scratchpad note for the file and queues it when automatic transcription is
    // on (skipping AI steps, copying on); answers the queued note's id, none when nothing
    // was queued.
    using SaveQuickNote = std::function<QCoro::Task<std::optional<QString>>(QString path, qint64 durationMs)>;
    using CallRecordingMode = std::function<QCoro::Task<bool>()>;

    FloatingBubbleService(MethodChannel* channel, TimerScheduler& timers, Clock clock = {},
                          QObject* parent = nullptr);
    ~FloatingBubbleService() override;

    // Binds (or rebinds) the recorder and the note saver.
    void init(BubbleRecorder* recorder, SaveQuickNote saveQuickNote, CallRecordingMode callRecordingMode = {});
    static bool canDrawOverlays() { return false; }

    bool isRecording() const { return _isRecording; }
    qint64 currentRecordingDurationMs() const;
    std::optional<QString> lastNoteId() const { return _lastNoteId; }
    // The home screen's stop for a bubble recording; does nothing when none runs.
    QCoro::Task<void> stopRecording() { return _stopRecording(); }
    void onTranscriptionCompleted(const QString& noteId);

signals:
    void recordingStateChanged(bool recording);
    void recordingDurationChanged(qint64 milliseconds);

private:
    QCoro::Task<MethodResponse> handleCall(MethodCall call);
    QCoro::Task<void> _startRecording();
    QCoro::Task<void> _stopRecording();
    QCoro::Task<void> updateNativeState(bool recording);
    void tick();
    QDateTime now() const;

    MethodChannel* channel_;
    TimerScheduler& timers_;
    Clock clock_;
    BubbleRecorder* _recorder = nullptr;
    SaveQuickNote saveQuickNote_;
    CallRecordingMode callRecordingMode_;
    bool _isRecording = false;
    std::optional<QDateTime> _recordingStartTime;
    std::optional<QString> _lastNoteId;
    std::shared_ptr<TimerHandle> _durationTimer;
    Logger log_{QStringLiteral("BUBBLE")};
};

}  // namespace quillora
