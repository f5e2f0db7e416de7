/*
 * Adapts the application's audio recorder to the interface that dictation uses, by passing each
 * call on to it.
 */
#pragma once

#include "core/services/desktop/dictation_recorder.h"

namespace quillora {

class AudioRecorderService;

// The application's recorder as the dictation machine sees it.
class AudioRecorderDictationRecorder : public DictationRecorder {
public:
    explicit AudioRecorderDictationRecorder(AudioRecorderService& recorder) : recorder_(recorder) {}
    QCoro::Task<bool> hasInputDevice() override;
    QCoro::Task<double> getAmplitude() override;
    double peakLevel() const override;
    QCoro::Task<std::optional<QString>> stopRecording() override;
    void prepare() override;
    void endCapture() override;

private:
    // Not owned: the recorder must outlive this adapter and a call still under way on it.
    AudioRecorderService& recorder_;
};

}  // namespace quillora
