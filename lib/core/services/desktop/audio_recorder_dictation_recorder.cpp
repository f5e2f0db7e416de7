/*
 * Forwards each dictation call to the application's recorder unchanged and keeps no state of its
 * own, so levels and recordings are those of the shared recorder.
 */
#include "core/services/desktop/audio_recorder_dictation_recorder.h"

#include "core/services/audio/audio_recorder_service.h"

namespace quillora {

QCoro::Task<bool> AudioRecorderDictationRecorder::hasInputDevice() { return recorder_.hasInputDevice(); }
QCoro::Task<double> AudioRecorderDictationRecorder::getAmplitude() { return recorder_.getAmplitude(); }
// A plain field read, so callers need no co_await here, unlike for getAmplitude.
double AudioRecorderDictationRecorder::peakLevel() const { return recorder_.sessionPeakLevel; }
QCoro::Task<std::optional<QString>> AudioRecorderDictationRecorder::stopRecording() {
    return recorder_.stopRecording();
}
void AudioRecorderDictationRecorder::prepare() { recorder_.prepareRecording(); }
void AudioRecorderDictationRecorder::endCapture() { recorder_.endCapture(); }

}  // namespace quillora
