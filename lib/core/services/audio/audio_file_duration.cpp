/*
 * Finds a recording's length by the cheaper way first: arithmetic on the WAV header, then an
 * FFmpeg probe when that yields nothing. The header is read on the calling thread, while the probe
 * runs on Qt's thread pool and is awaited. Both ways answer nothing instead of an error, so a
 * caller cannot tell an unreadable file from one that states no length.
 */
#include "core/services/audio/audio_file_duration.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

#include "core/services/audio/wav_chunks.h"
#include "core/services/audio/wav_format.h"
#include "core/media/ffmpeg_library.h"

namespace quillora {

namespace {

// The container's own figure, or its audio stream's; nothing when neither is known.
std::optional<std::chrono::milliseconds> probed(const QString& path) {
    const FfmpegLibrary* ff = FfmpegLibrary::get();
    if (!ff) return std::nullopt;
    AVFormatContext* format = nullptr;
    // On failure FFmpeg leaves no context behind, so this return has nothing to close. Once the
    // open succeeds, every path runs through the close at the end.
    if (ff->avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<std::chrono::milliseconds> length;
    if (ff->avformat_find_stream_info(format, nullptr) >= 0) {
        // FFmpeg marks an unknown duration with a negative value, so this test sends it to the
        // stream's figure.
        if (format->duration > 0) {
            // FFmpeg counts 1000000 units a second here, so the divisor is 1000: 2500000 units
            // become 2500 ms.
            length = std::chrono::milliseconds(format->duration / (AV_TIME_BASE / 1000));
        } else {
            const int audio = ff->av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
            if (audio >= 0) {
                // A stream counts in its own time base: 441000 units of 1/44100 s give 441000 *
                // 1000 * 1 / 44100 = 10000 ms. Multiplying first keeps the milliseconds.
                const AVStream* stream = format->streams[audio];
                if (stream->duration > 0 && stream->time_base.den > 0)
                    length = std::chrono::milliseconds(stream->duration * 1000 * stream->time_base.num / stream->time_base.den);
            }
        }
    }
    ff->avformat_close_input(&format);
    return length;
}

}  // namespace

std::optional<std::chrono::milliseconds> AudioFileDuration::ofWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const std::optional<WavChunks> chunks = WavChunks::locate(file);
    if (!chunks || !chunks->fmt || !chunks->data) return std::nullopt;
    if (!file.seek(chunks->fmt->offset)) return std::nullopt;
    const std::optional<WavFormat> format = WavFormat::parse(file.read(16));
    // A zero in one of these fields would make the divisor below zero.
    if (!format || format->sampleRate == 0 || format->channels == 0 || format->bitsPerSample == 0) return std::nullopt;
    // Sample sizes round up to whole bytes, so 12 bits take 2. At 16000 Hz, mono and 16 bits this
    // is 32000 bytes a second, and 80000 bytes of data last 2500 ms.
    const qint64 bytesPerSecond = qint64(format->sampleRate) * format->channels * ((format->bitsPerSample + 7) / 8);
    // A recorder cut off before it wrote the final size leaves a placeholder: the file holds what there is.
    const qint64 data = std::min<qint64>(chunks->data->size, file.size() - chunks->data->offset);
    // Negative when the data chunk is said to begin past the end of the file.
    if (data < 0) return std::nullopt;
    return std::chrono::milliseconds(data * 1000 / bytesPerSecond);
}

QCoro::Task<std::optional<std::chrono::milliseconds>> AudioFileDuration::read(QString path) {
    if (!QFileInfo(path).isFile()) co_return std::nullopt;
    // A length of 0 ms is still an answer and ends here; only a missing one leads to the probe.
    if (const auto wav = ofWav(path)) co_return wav;
    // Opening FFmpeg the first time and probing the file are disk work: off the UI thread.
    auto probing = QtConcurrent::run([path] { return probed(path); });
    const std::optional<std::chrono::milliseconds> length = co_await std::move(probing);
    co_return length;
}

}  // namespace quillora
