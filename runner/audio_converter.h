#pragma once

// Qt-free: the Windows implementation is built without Qt.
#include <memory>
#include <string>
#include <vector>

namespace quillora {

// Decodes audio files for the local speech engines and joins recordings for a note
// merge. One implementation per platform, chosen at build time by `create`.
// Paths are UTF-8. Every call is self-contained; nothing is kept between calls.
class AudioConverter {
public:
    // The merged file has the format of the application's own recordings.
    static constexpr int mergeSampleRate = 44100;
    static constexpr int mergeChannels = 2;
    static constexpr int mergeBitRate = 128000;
    // Silence put between two joined recordings, so sentences do not run together.
    static constexpr int mergeGapMilliseconds = 1000;

    virtual ~AudioConverter() = default;

    // Writes `inputPath` decoded to 16-bit PCM at `sampleRate` and `channels` as a WAV
    // file at `outputPath` (replaced). False when anything fails: a decode error part-way
    // included, and then no output is written and an existing one is left as it was.
    virtual bool convertToWav(const std::string& inputPath, const std::string& outputPath, int sampleRate,
                              int channels) = 0;

    // Joins the inputs, in order and one second of silence apart, into one AAC ".m4a".
    virtual bool mergeAudioFiles(const std::vector<std::string>& inputPaths, const std::string& outputPath) = 0;

    // Whether the platform's decoder can be used at all.
    virtual bool isAvailable() = 0;

    static std::unique_ptr<AudioConverter> create();
};

}  // namespace quillora
