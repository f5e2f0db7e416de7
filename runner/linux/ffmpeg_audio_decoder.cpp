/*
 * Pulls packets from the demuxer, feeds those of one audio stream to the codec, and passes each
 * decoded frame through a resampler to the caller's sink. `decode` builds its contexts anew on
 * each call, so one object can serve several files in turn; only the target format and the last
 * error text persist. Its lambdas form the chain: `receiveFrames` empties the codec,
 * `ensureResampler` matches the resampler to the frame, and `emit` converts and delivers. At the
 * end the codec is drained first, then the resampler.
 */
#include "linux/ffmpeg_audio_decoder.h"

#include <memory>
#include <vector>

#include "core/media/ffmpeg_library.h"

namespace quillora {

namespace {

// Each holds the library that made what it frees.
struct FormatCloser {
    // The FFmpeg free functions take the address of a pointer and null it; here that is the
    // deleter's own parameter. unique_ptr does not call a deleter for null.
    const FfmpegLibrary* ff;
    void operator()(AVFormatContext* c) const { ff->avformat_close_input(&c); }
};
struct CodecFreer {
    const FfmpegLibrary* ff;
    void operator()(AVCodecContext* c) const { ff->avcodec_free_context(&c); }
};
struct SwrFreer {
    const FfmpegLibrary* ff;
    void operator()(SwrContext* c) const { ff->swr_free(&c); }
};
struct PacketFreer {
    const FfmpegLibrary* ff;
    void operator()(AVPacket* p) const { ff->av_packet_free(&p); }
};
struct FrameFreer {
    const FfmpegLibrary* ff;
    void operator()(AVFrame* f) const { ff->av_frame_free(&f); }
};

}  // namespace

FfmpegAudioDecoder::FfmpegAudioDecoder(AVSampleFormat format, int sampleRate, int channels)
    : format_(format), sampleRate_(sampleRate), channels_(channels) {}

// Returns false in every case, so callers can record an error and leave in one statement. A zero
// `code` means there is no FFmpeg text to append. A nonzero one is passed only once the library
// has loaded, so `get` can be used here.
bool FfmpegAudioDecoder::fail(const std::string& what, int code) {
    error_ = what;
    if (code) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        FfmpegLibrary::get()->av_strerror(code, text, sizeof text);
        error_ += std::string(": ") + text;
    }
    return false;
}

bool FfmpegAudioDecoder::decode(const std::string& path, const Sink& sink) {
    error_.clear();
    if (sampleRate_ <= 0 || channels_ <= 0 || channels_ > 8) return fail("Unsupported output format", 0);
    std::string loadError;
    const FfmpegLibrary* ff = FfmpegLibrary::get(&loadError);
    if (!ff) return fail(loadError, 0);

    AVFormatContext* rawFormat = nullptr;
    int rc = ff->avformat_open_input(&rawFormat, path.c_str(), nullptr, nullptr);
    if (rc < 0) return fail("Cannot open input", rc);
    // Ownership is taken only after success: avformat_open_input frees the context itself when it
    // fails.
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat, FormatCloser{ff});
    if ((rc = ff->avformat_find_stream_info(format.get(), nullptr)) < 0) return fail("Cannot read stream info", rc);

    const AVCodec* codec = nullptr;
    const int streamIndex = ff->av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    // The stream index doubles as an error code when negative; otherwise 0 is passed, so that a
    // valid index is not printed as an error.
    if (streamIndex < 0 || !codec) return fail("No audio stream", streamIndex < 0 ? streamIndex : 0);
    // Only the audio stream is read; skipping the others spares their packets.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex) format->streams[i]->discard = AVDISCARD_ALL;

    std::unique_ptr<AVCodecContext, CodecFreer> decoder(ff->avcodec_alloc_context3(codec), CodecFreer{ff});
    if (!decoder) return fail("Out of memory", 0);
    // The codec parameters, including any setup data the container carries, must be in the context
    // before avcodec_open2.
    if ((rc = ff->avcodec_parameters_to_context(decoder.get(), format->streams[streamIndex]->codecpar)) < 0)
        return fail("Bad codec parameters", rc);
    if ((rc = ff->avcodec_open2(decoder.get(), codec, nullptr)) < 0) return fail("Cannot open decoder", rc);

    AVChannelLayout outLayout;
    ff->av_channel_layout_default(&outLayout, channels_);
    std::unique_ptr<SwrContext, SwrFreer> resampler(nullptr, SwrFreer{ff});
    AVChannelLayout inLayout{};  // the layout and rate the resampler was set up for
    int inRate = 0;

    std::unique_ptr<AVPacket, PacketFreer> packet(ff->av_packet_alloc(), PacketFreer{ff});
    std::unique_ptr<AVFrame, FrameFreer> frame(ff->av_frame_alloc(), FrameFreer{ff});
    if (!packet || !frame) return fail("Out of memory", 0);
    // A frame here is one sample for each channel: 16-bit stereo gives 2 * 2 = 4 bytes.
    const int bytesPerFrame = ff->av_get_bytes_per_sample(format_) * channels_;
    std::vector<uint8_t> out;

    // Converts one input block and hands over the result. A null input with 0 samples flushes what
    // the resampler still holds.
    auto emit = [&](const uint8_t** input, int inputSamples) -> bool {
        // This is an upper bound that includes samples buffered inside the resampler; the sink
        // gets only the `produced` part.
        const int capacity = ff->swr_get_out_samples(resampler.get(), inputSamples);
        if (capacity < 0) return fail("Resampler error", capacity);
        if (capacity == 0) return true;
        out.resize(static_cast<size_t>(capacity) * bytesPerFrame);
        // A single plane is enough because the output is interleaved; `format_` must therefore be
        // a packed sample format.
        uint8_t* outPlanes[1] = {out.data()};
        const int produced = ff->swr_convert(resampler.get(), outPlanes, capacity, input, inputSamples);
        if (produced < 0) return fail("Resampler error", produced);
        if (produced > 0 && !sink(out.data(), static_cast<size_t>(produced) * bytesPerFrame))
            return fail("Output refused the audio", 0);
        return true;
    };

    // A stream may change its layout or rate mid-way (some MP3 and AAC files do);
    // the resampler is rebuilt, after draining what it still holds.
    auto ensureResampler = [&](const AVFrame* f) -> bool {
        // Some streams give only a channel count without positions. The default layout stands in
        // then, such as stereo for 2 channels, since the resampler needs a definite one.
        AVChannelLayout layout{};
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            ff->av_channel_layout_default(&layout, f->ch_layout.nb_channels);
        else if (ff->av_channel_layout_copy(&layout, &f->ch_layout) < 0)
            return fail("Out of memory", 0);
        const bool same = resampler && ff->av_channel_layout_compare(&layout, &inLayout) == 0 &&
                          inRate == f->sample_rate;
        if (same) {
            ff->av_channel_layout_uninit(&layout);
            return true;
        }
        // The buffered samples belong to the old layout and rate, so they must go out before the
        // old resampler is replaced, or they would be lost.
        if (resampler && !emit(nullptr, 0)) {
            ff->av_channel_layout_uninit(&layout);
            return false;
        }
        SwrContext* raw = nullptr;
        int r = ff->swr_alloc_set_opts2(&raw, &outLayout, format_, sampleRate_, &layout,
                                    static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
        resampler.reset(raw);
        ff->av_channel_layout_uninit(&inLayout);
        // The struct copy hands over any memory the layout owns, so the old `inLayout` is released
        // first and the local `layout` must not be released afterwards.
        inLayout = layout;
        inRate = f->sample_rate;
        if (r < 0 || (r = ff->swr_init(resampler.get())) < 0) return fail("Cannot set up the resampler", r);
        return true;
    };

    // One packet can yield several frames or none. EAGAIN means the codec wants more input and EOF
    // that it is fully drained; both are normal ends.
    auto receiveFrames = [&]() -> bool {
        while (true) {
            int r = ff->avcodec_receive_frame(decoder.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return fail("Decode error", r);
            const bool ok = ensureResampler(frame.get()) &&
                            emit(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            // Released before the result is checked, so a failed frame does not keep its buffers.
            ff->av_frame_unref(frame.get());
            if (!ok) return false;
        }
    };

    bool ok = true;
    while (ok) {
        rc = ff->av_read_frame(format.get(), packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) {
            ok = fail("Read error", rc);
            break;
        }
        if (packet->stream_index == streamIndex) {
            rc = ff->avcodec_send_packet(decoder.get(), packet.get());
            if (rc < 0 && rc != AVERROR(EAGAIN)) ok = fail("Decode error", rc);
            else ok = receiveFrames();
        }
        // Runs for packets of other streams and after errors too, since each successful read
        // leaves a reference to release.
        ff->av_packet_unref(packet.get());
    }
    if (ok) {
        // A null packet switches the codec to draining, which releases the frames it holds back
        // for delay.
        ff->avcodec_send_packet(decoder.get(), nullptr);
        ok = receiveFrames();
    }
    // Without a decoded frame there is no resampler and nothing to flush; the result is then true
    // although the sink was never called.
    if (ok && resampler) ok = emit(nullptr, 0);
    // Format contexts report some truncations only through their I/O error flag.
    if (ok && format->pb && format->pb->error < 0) ok = fail("Read error", format->pb->error);
    // Failures from the read loop onwards set `ok` instead of returning, so that control reaches
    // these releases.
    ff->av_channel_layout_uninit(&inLayout);
    ff->av_channel_layout_uninit(&outLayout);
    return ok;
}

}  // namespace quillora
