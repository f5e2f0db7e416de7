#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace quillora {

class FfmpegLibrary;

// Writes interleaved float samples as AAC-LC into an MP4 audio file (".m4a").
class FfmpegAacEncoder {
public:
    FfmpegAacEncoder(int sampleRate, int channels, int bitRate);
    ~FfmpegAacEncoder();
    FfmpegAacEncoder(const FfmpegAacEncoder&) = delete;
    FfmpegAacEncoder& operator=(const FfmpegAacEncoder&) = delete;

    bool open(const std::string& path);
    // `data` holds whole interleaved float frames of the encoder's channel count.
    bool write(const uint8_t* data, size_t size);
    // Flushes the encoder and writes the file's index; the file is complete only after this.
    bool finish();

    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what, int code);
    bool encodePending(bool flush);
    bool drainPackets();

    int sampleRate_;
    int channels_;
    int bitRate_;
    const FfmpegLibrary* ff_ = nullptr;  // from the first `open` on
    AVFormatContext* format_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool headerWritten_ = false;
    int64_t nextPts_ = 0;
    std::vector<float> pending_;  // interleaved samples waiting for a whole encoder frame
    std::string error_;
};

}  // namespace quillora
