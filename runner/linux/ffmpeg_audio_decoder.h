#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace quillora {

// Decodes the first audio stream of a file and resamples it to one packed sample
// format, rate and channel count, handing the samples out in chunks as they come.
class FfmpegAudioDecoder {
public:
    // Receives interleaved samples; answering false stops the decode as a failure.
    using Sink = std::function<bool(const uint8_t* data, size_t size)>;

    FfmpegAudioDecoder(AVSampleFormat format, int sampleRate, int channels);

    // True when the whole stream was decoded and every chunk was taken. Any demuxer or
    // decoder error part-way is a failure: a truncated transcript is worse than none.
    bool decode(const std::string& path, const Sink& sink);

    // What went wrong in the last `decode`, for the log.
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what, int code);

    AVSampleFormat format_;
    int sampleRate_;
    int channels_;
    std::string error_;
};

}  // namespace quillora
