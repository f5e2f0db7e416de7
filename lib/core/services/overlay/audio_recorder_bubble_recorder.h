#pragma once

#include "core/services/overlay/bubble_recorder.h"

namespace quillora {

class AudioRecorderService;

// The application's recorder as the floating bubble uses it. The desktop has no
// privileged call-recording mode, so that switch changes nothing here.
class AudioRecorderBubbleRecorder : public BubbleRecorder {
public:
    explicit AudioRecorderBubbleRecorder(AudioRecorderService& recorder) : recorder_(recorder) {}
    QCoro::Task<bool> hasPermission() override;
    void setCallRecordingRootMode(bool) override {}
    QCoro::Task<std::optional<QString>> startRecording() override;
    QCoro::Task<std::optional<QString>> stopRecording() override;

private:
    AudioRecorderService& recorder_;
};

}  // namespace quillora
