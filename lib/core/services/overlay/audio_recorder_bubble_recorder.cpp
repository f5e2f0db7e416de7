/*
 * Adapts the application's audio recorder to the bubble's interface: permission, start and stop
 * requests are awaited on the wrapped service and its answers handed back, with its exceptions
 * reaching the caller.
 */
#include "core/services/overlay/audio_recorder_bubble_recorder.h"

#include "core/services/audio/audio_recorder_service.h"

namespace quillora {

QCoro::Task<bool> AudioRecorderBubbleRecorder::hasPermission() {
    const bool granted = co_await recorder_.hasPermission();
    co_return granted;
}

QCoro::Task<std::optional<QString>> AudioRecorderBubbleRecorder::startRecording() {
    const auto path = co_await recorder_.startRecording();
    co_return path;
}

QCoro::Task<std::optional<QString>> AudioRecorderBubbleRecorder::stopRecording() {
    const auto path = co_await recorder_.stopRecording();
    co_return path;
}

}  // namespace quillora
