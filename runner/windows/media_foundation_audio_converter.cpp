/*
 * Decodes audio files to 16-bit PCM and writes them out either as one WAV file or, joined with
 * gaps of silence, as one AAC file. Both paths run through DecodeToPcm, which needs a live
 * MediaFoundationSession in its caller. Output goes to a partial file first, and commit() moves it
 * to its final name, so a failed run leaves an existing target as it was. Every failure is logged
 * to stderr and ends in false, with the partial file deleted where one may have been written.
 */
#include "windows/media_foundation_audio_converter.h"

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <wrl/client.h>

#include <cstdio>
#include <cwchar>

#include "core/media/wav_header.h"
#include "windows/media_foundation_aac_writer.h"

using Microsoft::WRL::ComPtr;

namespace quillora {

namespace {

void logError(const char* text, HRESULT hr) {
    std::fprintf(stderr, "[AudioConverter] %s0x%08lx\n", text, static_cast<unsigned long>(hr));
}

void logLine(const char* text) { std::fprintf(stderr, "[AudioConverter] %s\n", text); }

// Media Foundation is started per call and shut down on every way out.
class MediaFoundationSession {
public:
    MediaFoundationSession() : hr_(MFStartup(MF_VERSION, MFSTARTUP_FULL)) {}
    ~MediaFoundationSession() {
        // MFShutdown must balance a successful MFStartup, so it is skipped when startup failed.
        // Media Foundation objects have to be released before the session goes out of scope.
        if (SUCCEEDED(hr_)) MFShutdown();
    }
    HRESULT result() const { return hr_; }

private:
    HRESULT hr_;
};

// Written beside the target and moved over it only when complete.
std::wstring partialPath(const std::wstring& path) { return path + L".partial"; }

// Replaces an existing target. The error code is read before DeleteFileW, which could overwrite
// it.
bool commit(const std::wstring& partial, const std::wstring& target) {
    if (MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    logError("Failed to create output file: ", HRESULT_FROM_WIN32(GetLastError()));
    DeleteFileW(partial.c_str());
    return false;
}

}  // namespace

std::unique_ptr<AudioConverter> AudioConverter::create() {
    return std::make_unique<MediaFoundationAudioConverter>();
}

// The first call measures and the second converts. The byte count is passed explicitly, so no
// terminating null is counted: the two bytes C3 A9 give a length of 1.
std::wstring MediaFoundationAudioConverter::Utf8ToWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// Tries a real startup, which the session's destructor undoes again.
bool MediaFoundationAudioConverter::isAvailable() {
    MediaFoundationSession session;
    return SUCCEEDED(session.result());
}

// Asks the source reader for PCM at the given rate and channel count, so decoding and resampling
// happen inside ReadSample, then collects the samples until the end of the stream. On failure
// `pcm` may already hold part of the audio and must not be used.
bool MediaFoundationAudioConverter::DecodeToPcm(const std::wstring& path, int sampleRate, int channels,
                                                std::vector<uint8_t>& pcm) {
    ComPtr<IMFSourceReader> reader;
    HRESULT hr = MFCreateSourceReaderFromURL(path.c_str(), nullptr, &reader);
    if (FAILED(hr)) {
        logError("MFCreateSourceReaderFromURL failed: ", hr);
        return false;
    }
    {
        ComPtr<IMFMediaType> type;
        hr = MFCreateMediaType(&type);
        if (SUCCEEDED(hr)) hr = type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
        if (SUCCEEDED(hr)) hr = type->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
        if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, static_cast<UINT32>(channels));
        if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, static_cast<UINT32>(sampleRate));
        if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
        // Bytes per frame, two for each channel; the average byte rate below is this times the
        // sample rate.
        if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, static_cast<UINT32>(channels * 2));
        if (SUCCEEDED(hr))
            hr = type->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, static_cast<UINT32>(sampleRate * channels * 2));
        if (SUCCEEDED(hr))
            hr = reader->SetCurrentMediaType(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), nullptr,
                                             type.Get());
        if (FAILED(hr)) {
            logError("Failed to set output format: ", hr);
            return false;
        }
    }
    while (true) {
        DWORD flags = 0;
        ComPtr<IMFSample> sample;
        hr = reader->ReadSample(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), 0, nullptr, &flags, nullptr,
                                &sample);
        if (FAILED(hr)) {
            logError("ReadSample failed: ", hr);
            return false;
        }
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM) break;
        // ReadSample can succeed without delivering a sample, for instance at a gap in the stream.
        // That is not the end, so reading goes on.
        if (!sample) continue;
        ComPtr<IMFMediaBuffer> buffer;
        hr = sample->ConvertToContiguousBuffer(&buffer);
        BYTE* data = nullptr;
        DWORD length = 0;
        if (SUCCEEDED(hr)) hr = buffer->Lock(&data, nullptr, &length);
        if (FAILED(hr)) {
            logError("ReadSample failed: ", hr);
            return false;
        }
        // Checked before appending, with the sum taken in 64 bits so that it cannot wrap. This
        // keeps the size within what convertToWav later casts to 32 bits. The limit applies to
        // each merged recording as well.
        const bool fits = WavHeader::fits(static_cast<uint64_t>(pcm.size()) + length);
        if (fits) pcm.insert(pcm.end(), data, data + length);
        // Unlocked only after the insert, since `data` is valid just while the buffer is locked,
        // and before the early return so that both ways out release it.
        buffer->Unlock();
        if (!fits) {
            logLine("Audio too long for a WAV file: more than 4 GiB of PCM");
            return false;
        }
    }
    return true;
}

bool MediaFoundationAudioConverter::convertToWav(const std::string& inputPath, const std::string& outputPath,
                                                 int sampleRate, int channels) {
    const std::wstring input = Utf8ToWide(inputPath);
    const std::wstring output = Utf8ToWide(outputPath);
    std::fwprintf(stderr, L"[AudioConverter] Converting: %ls -> %ls\n", input.c_str(), output.c_str());
    if (sampleRate <= 0 || channels <= 0 || channels > 8) {
        logLine("Unsupported output format");
        return false;
    }
    std::vector<uint8_t> pcm;
    {
        MediaFoundationSession session;
        if (FAILED(session.result())) {
            logError("MFStartup failed: ", session.result());
            return false;
        }
        if (!DecodeToPcm(input, sampleRate, channels, pcm)) return false;
    }
    // A file that decodes without error but holds no audio counts as a failure here, and no output
    // is created.
    if (pcm.empty()) {
        logLine("No audio data decoded");
        return false;
    }
    std::fprintf(stderr, "[AudioConverter] Decoded %llu bytes of PCM data\n",
                 static_cast<unsigned long long>(pcm.size()));

    const std::wstring partial = partialPath(output);
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (!file) {
        logLine("Failed to create output file");
        return false;
    }
    const auto header = WavHeader::build(static_cast<uint32_t>(pcm.size()), static_cast<uint32_t>(sampleRate),
                                         static_cast<uint16_t>(channels));
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
              std::fwrite(pcm.data(), 1, pcm.size(), file) == pcm.size();
    // fclose writes out buffered data and can fail on a full disk, so its result counts too. It
    // stands first in the expression so that the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        logLine("Failed to write output file");
        DeleteFileW(partial.c_str());
        return false;
    }
    if (!commit(partial, output)) return false;
    logLine("WAV file created successfully");
    return true;
}

// Decodes every input to the same format, so that the recordings can be written one after another
// to a single stream. The first input that fails ends the whole merge.
bool MediaFoundationAudioConverter::mergeAudioFiles(const std::vector<std::string>& inputPaths,
                                                    const std::string& outputPath) {
    std::fprintf(stderr, "[AudioConverter] Merging %u files -> %s\n", static_cast<unsigned>(inputPaths.size()),
                 outputPath.c_str());
    if (inputPaths.empty()) {
        logLine("Nothing to merge");
        return false;
    }
    MediaFoundationSession session;
    if (FAILED(session.result())) {
        logError("MFStartup failed: ", session.result());
        return false;
    }
    const std::wstring output = Utf8ToWide(outputPath);
    const std::wstring partial = partialPath(output);
    bool ok = true;
    {
        MediaFoundationAacWriter writer(mergeSampleRate, mergeChannels, mergeBitRate);
        ok = writer.Open(partial);
        // The vector is filled with zeros, which are silence in signed 16-bit PCM. As an example,
        // 500 ms at 44100 Hz stereo would be 44100 * 2 * 2 * 500 / 1000 = 88200 bytes.
        const std::vector<uint8_t> gap(static_cast<size_t>(mergeSampleRate) * mergeChannels * 2 *
                                       mergeGapMilliseconds / 1000);
        for (size_t i = 0; ok && i < inputPaths.size(); ++i) {
            std::vector<uint8_t> pcm;
            // The gap goes before each recording but the first, so three inputs give A, gap, B,
            // gap, C. An input that decodes to nothing still adds its gap. Only one decoded
            // recording is in memory at a time.
            ok = DecodeToPcm(Utf8ToWide(inputPaths[i]), mergeSampleRate, mergeChannels, pcm) &&
                 (i == 0 || writer.Write(gap)) && writer.Write(pcm);
        }
        ok = ok && writer.Finish();
    }
    if (!ok) {
        logLine("Merging failed");
        DeleteFileW(partial.c_str());
        return false;
    }
    if (!commit(partial, output)) return false;
    logLine("Merged file created successfully");
    return true;
}

}  // namespace quillora
