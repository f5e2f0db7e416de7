#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IMFSinkWriter;

namespace quillora {

// Encodes 16-bit interleaved PCM as AAC-LC into an MPEG-4 audio file with the Media
// Foundation sink writer. Media Foundation must be started by the caller.
class MediaFoundationAacWriter {
public:
    MediaFoundationAacWriter(int sampleRate, int channels, int bitRate);
    ~MediaFoundationAacWriter();
    MediaFoundationAacWriter(const MediaFoundationAacWriter&) = delete;
    MediaFoundationAacWriter& operator=(const MediaFoundationAacWriter&) = delete;

    bool Open(const std::wstring& path);
    bool Write(const std::vector<uint8_t>& pcm);
    bool Finish();

private:
    int sampleRate_;
    int channels_;
    int bitRate_;
    IMFSinkWriter* writer_ = nullptr;
    unsigned long streamIndex_ = 0;
    long long nextTime_ = 0;  // in 100-ns units
};

}  // namespace quillora
