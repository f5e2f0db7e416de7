/*
 * Lets a native bubble start and stop a recording over a method channel, and hands the finished
 * file to the note saver bound by init(). A start asks permission, sets the mode and starts the
 * recorder before it marks the state, emits signals and begins the one-second tick. A stop ends
 * the recorder, resets that state, tells the native side and only then saves. `_isRecording` gates
 * the tick, the stop and the reported duration, and without a recorder from init() no recording
 * begins.
 */
#include "core/services/overlay/floating_bubble_service.h"

#include <QFile>
#include <exception>

#include "core/utils/exception_text.h"

#include "core/utils/timer_scheduler.h"
#include "core/services/overlay/bubble_recorder.h"

namespace quillora {
namespace {

// A failed stop is logged and read as "no file", so _stopRecording() still goes on to reset its
// state.
QCoro::Task<std::optional<QString>> stopRecorder(BubbleRecorder* recorder, Logger log) {
    try {
        co_return co_await recorder->stopRecording();
    } catch (...) {
        log.debug(QStringLiteral("Bubble stop failed: ") + exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}

}  // namespace
FloatingBubbleService::FloatingBubbleService(MethodChannel* channel, TimerScheduler& timers, Clock clock,
                                             QObject* parent)
    : QObject(parent), channel_(channel), timers_(timers), clock_(std::move(clock)) {
    if (channel_) channel_->setMethodCallHandler([this](MethodCall call) { return handleCall(std::move(call)); });
}

FloatingBubbleService::~FloatingBubbleService() {
    // The handler and the timer callback both capture `this`, so both are detached before the
    // object goes.
    if (channel_) channel_->setMethodCallHandler({});
    if (_durationTimer) _durationTimer->cancel();
}

void FloatingBubbleService::init(BubbleRecorder* recorder, SaveQuickNote saveQuickNote,
                                 CallRecordingMode callRecordingMode) {
    _recorder = recorder;
    saveQuickNote_ = std::move(saveQuickNote);
    callRecordingMode_ = std::move(callRecordingMode);
}

QDateTime FloatingBubbleService::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

// Measured from the start time instead of counted in ticks, so late ticks add no error: one that
// runs 3040 ms after the start reports 3040, not 3000.
qint64 FloatingBubbleService::currentRecordingDurationMs() const {
    return _isRecording && _recordingStartTime ? _recordingStartTime->msecsTo(now()) : 0;
}

// The start and stop coroutines are not awaited, so a success reply means that the command was
// recognised, not that recording has begun or ended. The outcome reaches the native side through
// updateNativeState().
QCoro::Task<MethodResponse> FloatingBubbleService::handleCall(MethodCall call) {
    if (call.method == "startFloatingRecording") _startRecording();
    else if (call.method == "stopFloatingRecording" || call.method == "stopRecording") _stopRecording();
    else co_return MethodResponse::error("NOT_IMPLEMENTED", "Unknown method " + call.method);
    co_return MethodResponse::success(EncodableValue(true));
}

QCoro::Task<void> FloatingBubbleService::_startRecording() {
    if (_isRecording) co_return;
    if (!_recorder) {
        log_.debug(QStringLiteral("No recorder bound"));
        co_return;
    }
    try {
        const bool permitted = co_await _recorder->hasPermission();
        if (!permitted) {
            log_.debug(QStringLiteral("No microphone permission"));
            co_return;
        }
        bool callMode = false;
        if (callRecordingMode_) callMode = co_await callRecordingMode_();
        // Set on each start, with false when no mode source is bound, so a mode from an earlier
        // recording does not carry over.
        _recorder->setCallRecordingRootMode(callMode);
        const auto path = co_await _recorder->startRecording();
        if (!path) {
            log_.debug(QStringLiteral("Recorder gave no file"));
            co_return;
        }
        // Marked only once the recorder has given a path; a refusal or a missing file returns
        // above with the state still idle.
        _isRecording = true;
        _recordingStartTime = now();
        emit recordingStateChanged(true);
        if (_durationTimer) _durationTimer->cancel();
        // Listeners get a zero at once, as the first tick comes a second later.
        emit recordingDurationChanged(0);
        _durationTimer = timers_.start(1000, [this] { tick(); });
        co_await updateNativeState(true);
    } catch (...) {
        log_.debug(QStringLiteral("Bubble start failed: ") + exceptionText(std::current_exception()));
        _isRecording = false;
        _recordingStartTime.reset();
    }
}

void FloatingBubbleService::tick() {
    if (!_isRecording) return;
    emit recordingDurationChanged(currentRecordingDurationMs());
    // Each tick arms the next one, so the chain ends by itself when the check above finds no
    // recording.
    _durationTimer = timers_.start(1000, [this] { tick(); });
}

QCoro::Task<void> FloatingBubbleService::_stopRecording() {
    if (!_isRecording || !_recorder) co_return;
    const std::optional<QString> path = co_await stopRecorder(_recorder, log_);
    // Must be read before the start time is reset below; the saver needs it later.
    const qint64 duration = _recordingStartTime ? _recordingStartTime->msecsTo(now()) : 0;
    _isRecording = false;
    _recordingStartTime.reset();
    if (_durationTimer) _durationTimer->cancel();
    _durationTimer.reset();
    emit recordingDurationChanged(0);
    emit recordingStateChanged(false);
    co_await updateNativeState(false);
    // The state is already idle here, so a slow or failing save does not hold up the signals or
    // the native update. Saving needs a path, an existing file and a bound saver.
    if (!path || !QFile::exists(*path) || !saveQuickNote_) co_return;
    std::optional<QString> queued;
    try {
        queued = co_await saveQuickNote_(*path, duration);
    } catch (...) {
        log_.debug(QStringLiteral("Saving the bubble note failed: ") + exceptionText(std::current_exception()));
    }
    // When nothing was queued or the save threw, the earlier id stays.
    if (queued) _lastNoteId = queued;
}

// With no channel this does nothing, and an unsuccessful reply is only logged, so recording does
// not depend on a native answer.
QCoro::Task<void> FloatingBubbleService::updateNativeState(bool recording) {
    if (!channel_) co_return;
    // Arguments built outside the co_await: g++ 12 rejects string literals in there.
    EncodableValue arguments(EncodableMap{{EncodableValue(std::string("isRecording")), EncodableValue(recording)}});
    const auto reply = co_await channel_->invokeMethod(std::string("updateRecordingState"), std::move(arguments));
    if (!reply.isSuccess()) log_.debug(QStringLiteral("No native bubble answered updateRecordingState"));
}

// Only the remembered note clears the id: with "b" remembered, the completion of "a" changes
// nothing.
void FloatingBubbleService::onTranscriptionCompleted(const QString& noteId) {
    if (_lastNoteId && *_lastNoteId == noteId) _lastNoteId.reset();
}

}  // namespace quillora
