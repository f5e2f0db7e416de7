#include "core/media/ffmpeg_aac_encoder.h"

#include <algorithm>
#include <cstring>

#include "core/media/ffmpeg_library.h"

namespace quillora {

FfmpegAacEncoder::FfmpegAacEncoder(int sampleRate, int channels, int bitRate)
    : sampleRate_(sampleRate), channels_(channels), bitRate_(bitRate) {}

FfmpegAacEncoder::~FfmpegAacEncoder() {
    if (!ff_) return;  // never opened: nothing of FFmpeg's to free
    if (format_) {
        if (format_->pb) ff_->avio_closep(&format_->pb);
        ff_->avformat_free_context(format_);
    }
    ff_->avcodec_free_context(&encoder_);
    ff_->av_frame_free(&frame_);
    ff_->av_packet_free(&packet_);
}

bool FfmpegAacEncoder::fail(const std::string& what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code) ff_->av_strerror(code, text, sizeof text);
    error_ = code ? what + ": " + text : what;
    return false;
}

bool FfmpegAacEncoder::open(const std::string& path) {
    std::string loadError;
    ff_ = FfmpegLibrary::get(&loadError);
    if (!ff_) return fail(loadError, 0);
    // The ".m4a" name would pick the "ipod" muxer; "mp4" is asked for by name so that any
    // output name gives the same container.
    int rc = ff_->avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str());
    if (rc < 0 || !format_) return fail("Cannot create the output container", rc);
    const AVCodec* codec = ff_->avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return fail("No AAC encoder", 0);
    AVStream* stream = ff_->avformat_new_stream(format_, nullptr);
    encoder_ = ff_->avcodec_alloc_context3(codec);
    frame_ = ff_->av_frame_alloc();
    packet_ = ff_->av_packet_alloc();
    if (!stream || !encoder_ || !frame_ || !packet_) return fail("Out of memory", 0);

    encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder_->sample_rate = sampleRate_;
    encoder_->bit_rate = bitRate_;
    ff_->av_channel_layout_default(&encoder_->ch_layout, channels_);
    encoder_->time_base = AVRational{1, sampleRate_};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The constant-quantiser coder keeps the bit rate at a quarter of the default coder's
    // work. A dictation's tail is encoded after the key's release, while the user waits for
    // the text; for speech at this bit rate the two are not told apart.
    AVDictionary* codecOptions = nullptr;
    ff_->av_dict_set(&codecOptions, "aac_coder", "fast", 0);
    rc = ff_->avcodec_open2(encoder_, codec, &codecOptions);
    ff_->av_dict_free(&codecOptions);
    if (rc < 0) return fail("Cannot open the AAC encoder", rc);
    if ((rc = ff_->avcodec_parameters_from_context(stream->codecpar, encoder_)) < 0)
        return fail("Bad encoder parameters", rc);
    stream->time_base = encoder_->time_base;

    if ((rc = ff_->avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail("Cannot create the output file", rc);
    // Written in fragments of a quarter second, each flushed to the file as it is made: a
    // process killed in the middle of a recording leaves a file that plays up to its last
    // fragment, where a plain MP4 would be unreadable without the index at its end.
    AVDictionary* options = nullptr;
    ff_->av_dict_set(&options, "movflags", "+empty_moov+default_base_moof", 0);
    ff_->av_dict_set(&options, "frag_duration", "250000", 0);
    ff_->av_dict_set(&options, "flush_packets", "1", 0);
    rc = ff_->avformat_write_header(format_, &options);
    ff_->av_dict_free(&options);
    if (rc < 0) return fail("Cannot write the file header", rc);
    headerWritten_ = true;

    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = sampleRate_;
    frame_->nb_samples = encoder_->frame_size;
    if ((rc = ff_->av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout)) < 0 ||
        (rc = ff_->av_frame_get_buffer(frame_, 0)) < 0)
        return fail("Out of memory", rc);
    return true;
}

bool FfmpegAacEncoder::write(const uint8_t* data, size_t size) {
    if (!headerWritten_) return fail("Encoder is not open", 0);
    const size_t count = size / sizeof(float);
    const size_t old = pending_.size();
    pending_.resize(old + count);
    std::memcpy(pending_.data() + old, data, count * sizeof(float));
    return encodePending(false);
}

bool FfmpegAacEncoder::encodePending(bool flush) {
    const size_t perFrame = static_cast<size_t>(encoder_->frame_size) * channels_;
    size_t offset = 0;
    while (pending_.size() - offset >= perFrame || (flush && pending_.size() > offset)) {
        const size_t available = (pending_.size() - offset) / channels_;
        const int samples = static_cast<int>(std::min<size_t>(available, encoder_->frame_size));
        int rc = ff_->av_frame_make_writable(frame_);
        if (rc < 0) return fail("Out of memory", rc);
        frame_->nb_samples = samples;
        for (int c = 0; c < channels_; ++c) {
            auto* plane = reinterpret_cast<float*>(frame_->data[c]);
            const float* in = pending_.data() + offset + c;
            for (int i = 0; i < samples; ++i) plane[i] = in[static_cast<size_t>(i) * channels_];
        }
        frame_->pts = nextPts_;
        nextPts_ += samples;
        offset += static_cast<size_t>(samples) * channels_;
        if ((rc = ff_->avcodec_send_frame(encoder_, frame_)) < 0) return fail("Encode error", rc);
        if (!drainPackets()) return false;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

bool FfmpegAacEncoder::drainPackets() {
    while (true) {
        int rc = ff_->avcodec_receive_packet(encoder_, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return fail("Encode error", rc);
        ff_->av_packet_rescale_ts(packet_, encoder_->time_base, format_->streams[0]->time_base);
        packet_->stream_index = 0;
        rc = ff_->av_interleaved_write_frame(format_, packet_);
        if (rc < 0) return fail("Write error", rc);
    }
}

bool FfmpegAacEncoder::finish() {
    if (!headerWritten_) return fail("Encoder is not open", 0);
    if (!encodePending(true)) return false;
    int rc = ff_->avcodec_send_frame(encoder_, nullptr);
    if (rc < 0) return fail("Encode error", rc);
    if (!drainPackets()) return false;
    if ((rc = ff_->av_write_trailer(format_)) < 0) return fail("Cannot finish the file", rc);
    if ((rc = ff_->avio_closep(&format_->pb)) < 0) return fail("Cannot close the file", rc);
    return true;
}

}  // namespace quillora
