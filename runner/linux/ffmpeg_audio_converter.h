#pragma once

#include "audio_converter.h"

namespace quillora {

// The Linux converter: libavformat/libavcodec decode, libswresample converts, the
// built-in AAC encoder writes merged recordings.
class FfmpegAudioConverter : public AudioConverter {
public:
    bool convertToWav(const std::string& inputPath, const std::string& outputPath, int sampleRate,
                      int channels) override;
    bool mergeAudioFiles(const std::vector<std::string>& inputPaths, const std::string& outputPath) override;
    bool isAvailable() override;
};

}  // namespace quillora
