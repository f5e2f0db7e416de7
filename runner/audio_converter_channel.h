#pragma once

// Qt-free, like the converter: the same handler serves the Windows and Linux runners.
#include <memory>
#include <string>

#include "audio_converter.h"
#include "core/platform/codec/method_call.h"
#include "core/platform/codec/method_response.h"

namespace quillora {

class NativeMessenger;
class NativeMethodChannel;

// The runner's end of "com.quillora/audio_converter": decodes audio files to WAV for the
// local speech engines and joins recordings for a note merge. No state between calls.
class AudioConverterChannel {
public:
    static constexpr const char* channelName = "com.quillora/audio_converter";

    explicit AudioConverterChannel(std::unique_ptr<AudioConverter> converter);

    // Creates the process-wide channel on `messenger` (a second call replaces it) with the
    // platform's converter.
    static void initialize(NativeMessenger& messenger);
    // Drops the process-wide channel, before its messenger goes away.
    static void shutdown();

    // Answers one call; conversions run here, on the caller's (UI) thread.
    MethodResponse handleMethodCall(const MethodCall& call);

private:
    MethodResponse convertToWav(const EncodableValue& arguments);
    MethodResponse mergeAudioFiles(const EncodableValue& arguments);

    std::unique_ptr<AudioConverter> converter_;
};

}  // namespace quillora
