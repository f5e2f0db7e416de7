#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// What the hold-to-talk machine reads from the recorder: it starts and saves recordings
// only through the callbacks it was given, but checks levels and drops silent ones itself.
class DictationRecorder {
public:
    virtual ~DictationRecorder() = default;
    virtual QCoro::Task<bool> hasInputDevice() = 0;
    // The current level 0..1; raises the peak level.
    virtual QCoro::Task<double> getAmplitude() = 0;
    // The highest level of this recording, 0 before any reading.
    virtual double peakLevel() const = 0;
    virtual QCoro::Task<std::optional<QString>> stopRecording() = 0;
    // A dictation may start soon (its key is down): what the recording needs may be
    // readied in the background.
    virtual void prepare() {}
    // The dictation is over: its audio ends now, while what the user sees catches up;
    // `stopRecording` follows.
    virtual void endCapture() {}
};

}  // namespace quillora
