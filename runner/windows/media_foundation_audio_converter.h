#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_converter.h"

namespace quillora {

// The Windows converter: the Media Foundation source reader decodes and converts to the
// requested PCM format; the sink writer encodes merged recordings as AAC.
class MediaFoundationAudioConverter : public AudioConverter {
public:
    bool convertToWav(const std::string& inputPath, const std::string& outputPath, int sampleRate,
                      int channels) override;
    bool mergeAudioFiles(const std::vector<std::string>& inputPaths, const std::string& outputPath) override;
    bool isAvailable() override;

    static std::wstring Utf8ToWide(const std::string& text);

private:
    // Appends the whole decoded stream to `pcm`. False on any failure, a read error
    // part-way included: a partial decode would pass for the whole recording.
    static bool DecodeToPcm(const std::wstring& path, int sampleRate, int channels, std::vector<uint8_t>& pcm);
};

}  // namespace quillora
