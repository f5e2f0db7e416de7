/*
 * Converts audio by streaming decoded samples from FfmpegAudioDecoder into a sink: a stdio file
 * for a WAV, an FfmpegAacEncoder for a merge. Samples pass through in chunks, so a recording is
 * not held in memory as a whole. Both conversions write to the partial path and finish either in
 * `commit`, which publishes the result, or in `discard`. Failures are logged to stderr and
 * reported to the caller only as false.
 */
#include "linux/ffmpeg_audio_converter.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/media/wav_header.h"
#include "core/media/ffmpeg_aac_encoder.h"
#include "core/media/ffmpeg_library.h"
#include "linux/ffmpeg_audio_decoder.h"

namespace quillora {

namespace {

void logLine(const std::string& text) { std::fprintf(stderr, "[AudioConverter] %s\n", text.c_str()); }

// The result is written beside the target and renamed over it only when complete, so a
// failed run never leaves a half file under the name the caller will read.
std::string partialPath(const std::string& outputPath) { return outputPath + ".partial"; }

// The rename replaces a file already at the target in one step. The message is logged before the
// removal, because `remove` reuses `ec` and would overwrite the reason.
bool commit(const std::string& partial, const std::string& outputPath) {
    std::error_code ec;
    std::filesystem::rename(partial, outputPath, ec);
    if (ec) {
        logLine("Failed to create output file: " + ec.message());
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

// The error-code overload keeps a missing file from throwing, as when the encoder could not create
// it; the result is ignored because the run has already failed.
void discard(const std::string& partial) {
    std::error_code ec;
    std::filesystem::remove(partial, ec);
}

}  // namespace

std::unique_ptr<AudioConverter> AudioConverter::create() { return std::make_unique<FfmpegAudioConverter>(); }

bool FfmpegAudioConverter::isAvailable() {
    const FfmpegLibrary* ff = FfmpegLibrary::get();
    return ff && ff->avcodec_find_decoder(AV_CODEC_ID_AAC) != nullptr;
}

bool FfmpegAudioConverter::convertToWav(const std::string& inputPath, const std::string& outputPath,
                                        int sampleRate, int channels) {
    logLine("Converting: " + inputPath + " -> " + outputPath);
    // This runs before the file is created, so a refused format leaves nothing to discard. The
    // decoder applies the same limits.
    if (sampleRate <= 0 || channels <= 0 || channels > 8) {
        logLine("Unsupported output format");
        return false;
    }
    const std::string partial = partialPath(outputPath);
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) {
        logLine("Failed to create output file");
        return false;
    }
    std::vector<char> buffer(1 << 20);  // large writes: the decoder hands out small chunks
    // setvbuf must come before the first write, and `buffer` must outlive the fclose below, since
    // stdio keeps using its memory until then.
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());

    // The header's sizes are known only at the end; room is kept for it first.
    const auto placeholder = WavHeader::build(0, 0, 0);
    bool writeOk = std::fwrite(placeholder.data(), 1, placeholder.size(), file) == placeholder.size();
    uint64_t dataSize = 0;
    bool tooLong = false;
    FfmpegAudioDecoder decoder(AV_SAMPLE_FMT_S16, sampleRate, channels);
    const bool decoded = writeOk && decoder.decode(inputPath, [&](const uint8_t* data, size_t size) {
        // Checked before the chunk is written, with a 64-bit count, so that the total can later be
        // narrowed to the header's 32-bit size. Answering false ends the decode.
        if (!WavHeader::fits(dataSize + size)) {
            tooLong = true;
            return false;
        }
        dataSize += size;
        return std::fwrite(data, 1, size, file) == size;
    });

    bool ok = decoded;
    // `tooLong` is tested first because the sink's refusal also makes `decoded` false, and the log
    // would then show only the decoder's general message.
    if (tooLong) {
        logLine("Audio too long for a WAV file: more than 4 GiB of PCM");
    } else if (!writeOk) {
        logLine("Failed to write output file");
    } else if (!decoded) {
        logLine("Decoding failed: " + decoder.error());
    } else if (dataSize == 0) {
        // A decode can succeed without producing a sample, for instance when the stream yields no
        // frames; that counts as a failure here.
        logLine("No audio data decoded");
        ok = false;
    }
    if (ok) {
        logLine("Decoded " + std::to_string(dataSize) + " bytes of PCM data");
        const auto header =
            WavHeader::build(static_cast<uint32_t>(dataSize), static_cast<uint32_t>(sampleRate),
                             static_cast<uint16_t>(channels));
        // Goes back over the placeholder, so the real header must have exactly its length, or it
        // would overwrite samples or leave a gap.
        ok = std::fseek(file, 0, SEEK_SET) == 0 &&
             std::fwrite(header.data(), 1, header.size(), file) == header.size();
        if (!ok) logLine("Failed to write output file");
    }
    // Closes the file on failed runs too, as the call comes first in the condition. Buffered data
    // is flushed here, so a full disk may show up only now, and the close must precede the rename.
    if (std::fclose(file) != 0 && ok) {
        logLine("Failed to write output file");
        ok = false;
    }
    if (!ok) {
        discard(partial);
        return false;
    }
    if (!commit(partial, outputPath)) return false;
    logLine("WAV file created successfully");
    return true;
}

bool FfmpegAudioConverter::mergeAudioFiles(const std::vector<std::string>& inputPaths,
                                           const std::string& outputPath) {
    logLine("Merging " + std::to_string(inputPaths.size()) + " files -> " + outputPath);
    if (inputPaths.empty()) {
        logLine("Nothing to merge");
        return false;
    }
    const std::string partial = partialPath(outputPath);
    bool ok = true;
    {
        // The inner block ends the encoder's life before the partial file is renamed or removed.
        FfmpegAacEncoder encoder(mergeSampleRate, mergeChannels, mergeBitRate);
        if (!encoder.open(partial)) {
            logLine("Failed to create output file: " + encoder.error());
            ok = false;
        }
        // Zero floats are silence. Multiplying before dividing keeps the precision: at 48000 Hz, 2
        // channels and 500 ms, for example, it gives 48000 * 2 * 500 / 1000 = 48000 floats.
        const std::vector<float> gap(static_cast<size_t>(mergeSampleRate) * mergeChannels *
                                     mergeGapMilliseconds / 1000);
        FfmpegAudioDecoder decoder(AV_SAMPLE_FMT_FLT, mergeSampleRate, mergeChannels);
        for (size_t i = 0; ok && i < inputPaths.size(); ++i) {
            // The silence goes before each input except the first, so three files get two gaps.
            if (i > 0 && !encoder.write(reinterpret_cast<const uint8_t*>(gap.data()), gap.size() * sizeof(float))) {
                logLine("Encoding failed: " + encoder.error());
                ok = false;
                break;
            }
            if (!decoder.decode(inputPaths[i], [&](const uint8_t* d, size_t n) { return encoder.write(d, n); })) {
                // An encoder error means the sink refused the chunk, in which case the decoder
                // only knows that its output was refused; the encoder's own text is the useful
                // one.
                logLine("Decoding failed for " + inputPaths[i] + ": " +
                        (encoder.error().empty() ? decoder.error() : encoder.error()));
                ok = false;
            }
        }
        if (ok && !encoder.finish()) {
            logLine("Encoding failed: " + encoder.error());
            ok = false;
        }
    }
    if (!ok) {
        discard(partial);
        return false;
    }
    if (!commit(partial, outputPath)) return false;
    logLine("Merged file created successfully");
    return true;
}

}  // namespace quillora
