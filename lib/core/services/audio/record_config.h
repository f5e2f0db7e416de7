#pragma once

#include <optional>

#include "core/services/audio/audio_input_device.h"

namespace quillora {

enum class AudioEncoder { aacLc, pcm16bits };

// How one recording is made. Voice processing stays off: dictation engines do better
// on the untouched signal than on gain-ridden, noise-gated audio.
struct RecordConfig {
    AudioEncoder encoder = AudioEncoder::aacLc;
    int bitRate = 128000;
    int sampleRate = 44100;
    int numChannels = 2;
    std::optional<AudioInputDevice> device;  // none: the system default
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
    bool pauseOnInterruption = true;

    static RecordConfig fileRecording(std::optional<AudioInputDevice> device) {
        return RecordConfig{AudioEncoder::aacLc, 128000, 44100, 2, std::move(device)};
    }
    // The realtime capture and the level test both stream 16 kHz mono PCM.
    static RecordConfig pcmStream(std::optional<AudioInputDevice> device) {
        return RecordConfig{AudioEncoder::pcm16bits, 128000, 16000, 1, std::move(device)};
    }
};

}  // namespace quillora
