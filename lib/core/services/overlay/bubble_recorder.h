#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// The recorder as the floating bubble uses it: default device, no realtime streaming.
class BubbleRecorder {
public:
    virtual ~BubbleRecorder() = default;
    virtual QCoro::Task<bool> hasPermission() = 0;
    virtual void setCallRecordingRootMode(bool on) = 0;
    virtual QCoro::Task<std::optional<QString>> startRecording() = 0;
    virtual QCoro::Task<std::optional<QString>> stopRecording() = 0;
};

}  // namespace quillora
