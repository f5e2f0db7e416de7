#pragma once

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace quillora {

// Every FFmpeg function the codecs call, with the library that exports it.
#define QUILLORA_FFMPEG_FUNCTIONS(X)                                                                        \
    X(avutil, av_channel_layout_compare)                                                                     \
    X(avutil, av_channel_layout_copy)                                                                        \
    X(avutil, av_channel_layout_default)                                                                     \
    X(avutil, av_channel_layout_uninit)                                                                      \
    X(avutil, av_dict_free)                                                                                  \
    X(avutil, av_dict_set)                                                                                   \
    X(avutil, av_frame_alloc)                                                                                \
    X(avutil, av_frame_free)                                                                                 \
    X(avutil, av_frame_get_buffer)                                                                           \
    X(avutil, av_frame_make_writable)                                                                        \
    X(avutil, av_frame_unref)                                                                                \
    X(avutil, av_get_bytes_per_sample)                                                                       \
    X(avutil, av_log_set_level)                                                                              \
    X(avutil, av_strerror)                                                                                   \
    X(swresample, swr_alloc_set_opts2)                                                                       \
    X(swresample, swr_convert)                                                                               \
    X(swresample, swr_free)                                                                                  \
    X(swresample, swr_get_out_samples)                                                                       \
    X(swresample, swr_init)                                                                                  \
    X(avcodec, av_packet_alloc)                                                                              \
    X(avcodec, av_packet_free)                                                                               \
    X(avcodec, av_packet_rescale_ts)                                                                         \
    X(avcodec, av_packet_unref)                                                                              \
    X(avcodec, avcodec_alloc_context3)                                                                       \
    X(avcodec, avcodec_find_decoder)                                                                         \
    X(avcodec, avcodec_find_encoder)                                                                         \
    X(avcodec, avcodec_free_context)                                                                         \
    X(avcodec, avcodec_open2)                                                                                \
    X(avcodec, avcodec_parameters_from_context)                                                              \
    X(avcodec, avcodec_parameters_to_context)                                                                \
    X(avcodec, avcodec_receive_frame)                                                                        \
    X(avcodec, avcodec_receive_packet)                                                                       \
    X(avcodec, avcodec_send_frame)                                                                           \
    X(avcodec, avcodec_send_packet)                                                                          \
    X(avformat, av_find_best_stream)                                                                         \
    X(avformat, av_interleaved_write_frame)                                                                  \
    X(avformat, av_read_frame)                                                                               \
    X(avformat, av_write_trailer)                                                                            \
    X(avformat, avformat_alloc_output_context2)                                                              \
    X(avformat, avformat_close_input)                                                                        \
    X(avformat, avformat_find_stream_info)                                                                   \
    X(avformat, avformat_free_context)                                                                       \
    X(avformat, avformat_new_stream)                                                                         \
    X(avformat, avformat_open_input)                                                                         \
    X(avformat, avformat_write_header)                                                                       \
    X(avformat, avio_closep)                                                                                 \
    X(avformat, avio_open)

// FFmpeg, opened the first time something is encoded or decoded. Mapped with everything
// it pulls in (video codecs, network protocols, TLS, SVG) it costs tens of MB of resident
// memory and tens of ms of start-up, which a session that never records or converts
// should not pay; linked directly, every start paid it.
class FfmpegLibrary {
public:
    // The shared libraries by role, in the order they are opened.
    struct Files {
        std::string avutil;
        std::string swresample;
        std::string avcodec;
        std::string avformat;
    };

    // The libraries of the FFmpeg this was compiled against.
    static Files installed();
    // FFmpeg for the whole process, opened on the first call; nullptr when it could not
    // be, with the reason in `error` on every call.
    static const FfmpegLibrary* get(std::string* error = nullptr);
    // Starts opening FFmpeg on a thread of its own and returns at once, for a caller that
    // knows it will soon need it; `get` then waits only for what is left of the opening.
    static void loadInBackground();
    // Opens `files` and resolves every function; nullptr with the reason otherwise.
    // The libraries stay open for the rest of the process.
    static const FfmpegLibrary* open(const Files& files, std::string* error);

#define QUILLORA_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    QUILLORA_FFMPEG_FUNCTIONS(QUILLORA_FFMPEG_MEMBER)
#undef QUILLORA_FFMPEG_MEMBER

private:
    FfmpegLibrary() = default;
};

}  // namespace quillora
