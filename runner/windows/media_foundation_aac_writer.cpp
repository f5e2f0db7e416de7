/*
 * Feeds PCM to a Media Foundation sink writer that encodes it as AAC. The calls go in the order
 * Open, any number of Write, then Finish; without Finish the file is not completed. Write cuts its
 * input into short samples and stamps them from nextTime_, which runs on across calls, so separate
 * buffers follow each other without a break in time. Failures are logged with their HRESULT and
 * returned as false.
 */
#include "windows/media_foundation_aac_writer.h"

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using Microsoft::WRL::ComPtr;

namespace quillora {

namespace {

void logError(const char* text, HRESULT hr) {
    std::fprintf(stderr, "[AudioConverter] %s0x%08lx\n", text, static_cast<unsigned long>(hr));
}

// Builds the part that the PCM input type and the AAC output type share. `out` is set only when
// every step succeeded, and Detach hands the reference over to the caller.
HRESULT audioType(IMFMediaType** out, const GUID& subtype, int sampleRate, int channels) {
    ComPtr<IMFMediaType> type;
    HRESULT hr = MFCreateMediaType(&type);
    if (SUCCEEDED(hr)) hr = type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    if (SUCCEEDED(hr)) hr = type->SetGUID(MF_MT_SUBTYPE, subtype);
    if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
    if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, static_cast<UINT32>(sampleRate));
    if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, static_cast<UINT32>(channels));
    if (SUCCEEDED(hr)) *out = type.Detach();
    return hr;
}

}  // namespace

MediaFoundationAacWriter::MediaFoundationAacWriter(int sampleRate, int channels, int bitRate)
    : sampleRate_(sampleRate), channels_(channels), bitRate_(bitRate) {}

MediaFoundationAacWriter::~MediaFoundationAacWriter() {
    // writer_ is a raw COM pointer holding one reference, which is given back here, also when Open
    // failed after creating the writer.
    if (writer_) writer_->Release();
}

bool MediaFoundationAacWriter::Open(const std::wstring& path) {
    ComPtr<IMFAttributes> attributes;
    HRESULT hr = MFCreateAttributes(&attributes, 1);
    // The container is named, not guessed from the file name, which is a temporary one.
    if (SUCCEEDED(hr)) hr = attributes->SetGUID(MF_TRANSCODE_CONTAINERTYPE, MFTranscodeContainerType_MPEG4);
    if (SUCCEEDED(hr)) hr = MFCreateSinkWriterFromURL(path.c_str(), nullptr, attributes.Get(), &writer_);
    if (FAILED(hr)) {
        logError("MFCreateSinkWriterFromURL failed: ", hr);
        return false;
    }
    ComPtr<IMFMediaType> outType;
    ComPtr<IMFMediaType> inType;
    hr = audioType(&outType, MFAudioFormat_AAC, sampleRate_, channels_);
    // Media Foundation wants bytes per second where the constructor takes bits: 128000 bit/s
    // becomes 16000.
    if (SUCCEEDED(hr)) hr = outType->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, static_cast<UINT32>(bitRate_ / 8));
    // The order matters: AddStream yields the index that SetInputMediaType needs, and both types
    // must be in place before BeginWriting.
    if (SUCCEEDED(hr)) hr = writer_->AddStream(outType.Get(), &streamIndex_);
    if (SUCCEEDED(hr)) hr = audioType(&inType, MFAudioFormat_PCM, sampleRate_, channels_);
    // One frame is a 16-bit value per channel: stereo gives 4 bytes, and at 44100 Hz 176400 bytes
    // per second.
    if (SUCCEEDED(hr)) hr = inType->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, static_cast<UINT32>(channels_ * 2));
    if (SUCCEEDED(hr))
        hr = inType->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, static_cast<UINT32>(sampleRate_ * channels_ * 2));
    if (SUCCEEDED(hr)) hr = writer_->SetInputMediaType(streamIndex_, inType.Get(), nullptr);
    if (SUCCEEDED(hr)) hr = writer_->BeginWriting();
    if (FAILED(hr)) {
        logError("Failed to set up the AAC encoder: ", hr);
        return false;
    }
    return true;
}

// For 44100 Hz stereo a chunk is 4410 frames of 4 bytes, 17640 bytes; the last one may be shorter.
// Empty input writes nothing and succeeds.
bool MediaFoundationAacWriter::Write(const std::vector<uint8_t>& pcm) {
    if (!writer_) return false;
    const size_t bytesPerFrame = static_cast<size_t>(channels_) * 2;
    const size_t chunk = static_cast<size_t>(sampleRate_ / 10) * bytesPerFrame;  // 100 ms per sample
    for (size_t offset = 0; offset < pcm.size(); offset += chunk) {
        const DWORD length = static_cast<DWORD>(std::min(chunk, pcm.size() - offset));
        ComPtr<IMFMediaBuffer> buffer;
        ComPtr<IMFSample> sample;
        BYTE* data = nullptr;
        HRESULT hr = MFCreateMemoryBuffer(length, &buffer);
        if (SUCCEEDED(hr)) hr = buffer->Lock(&data, nullptr, nullptr);
        if (SUCCEEDED(hr)) {
            std::memcpy(data, pcm.data() + offset, length);
            buffer->Unlock();
            // A new buffer reports a current length of 0, so without this the encoder would find
            // no data in it.
            hr = buffer->SetCurrentLength(length);
        }
        // Whole frames converted to 100-ns units: 4410 frames at 44100 Hz give 1000000, which is
        // 100 ms. Multiplying in 64 bits before dividing keeps the precision.
        const long long duration = static_cast<long long>(length / bytesPerFrame) * 10000000LL / sampleRate_;
        if (SUCCEEDED(hr)) hr = MFCreateSample(&sample);
        if (SUCCEEDED(hr)) hr = sample->AddBuffer(buffer.Get());
        if (SUCCEEDED(hr)) hr = sample->SetSampleTime(nextTime_);
        if (SUCCEEDED(hr)) hr = sample->SetSampleDuration(duration);
        if (SUCCEEDED(hr)) hr = writer_->WriteSample(streamIndex_, sample.Get());
        if (FAILED(hr)) {
            logError("WriteSample failed: ", hr);
            return false;
        }
        nextTime_ += duration;
    }
    return true;
}

// Finalize flushes what the encoder still holds and completes the MPEG-4 file, so its failure
// means the file is unusable.
bool MediaFoundationAacWriter::Finish() {
    if (!writer_) return false;
    const HRESULT hr = writer_->Finalize();
    if (FAILED(hr)) {
        logError("Finalize failed: ", hr);
        return false;
    }
    return true;
}

}  // namespace quillora
