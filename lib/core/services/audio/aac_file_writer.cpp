#include "core/services/audio/aac_file_writer.h"

#include <QPromise>
#include <QtEndian>

#include "core/media/ffmpeg_aac_encoder.h"
#include "core/utils/trace_marks.h"

namespace quillora {

AacFileWriter::AacFileWriter(QThreadPool& thread, int sampleRate, int channels, int bitRate)
    : sampleRate_(sampleRate), channels_(channels), bitRate_(bitRate), thread_(thread) {}

// The close is this writer's last task, and the thread runs its tasks in order.
AacFileWriter::~AacFileWriter() { finish().waitForFinished(); }

// A promise's future, unlike one of QtConcurrent::run, has no task that a waiting
// thread could take out of the queue and run itself, ahead of the chunks before it.
QFuture<QString> AacFileWriter::post(std::function<QString()> work) {
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    thread_.start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

QFuture<QString> AacFileWriter::open(const QString& path) {
    return post([this, file = path.toStdString()] {
        auto encoder = std::make_unique<FfmpegAacEncoder>(sampleRate_, channels_, bitRate_);
        if (!encoder->open(file)) {
            error_ = encoder->error();
            return QString::fromStdString(error_);
        }
        encoder_ = std::move(encoder);
        return QString();
    });
}

void AacFileWriter::write(const QByteArray& pcm) {
    if (pcm.isEmpty() || finished_) return;
    thread_.start([this, pcm] { encode(pcm); });
}

void AacFileWriter::encode(const QByteArray& pcm) {
    if (!encoder_ || !error_.empty()) return;
    const auto count = static_cast<size_t>(pcm.size()) / sizeof(qint16);
    floats_.resize(count);
    const auto* samples = reinterpret_cast<const uchar*>(pcm.constData());
    for (size_t i = 0; i < count; ++i) floats_[i] = qFromLittleEndian<qint16>(samples + 2 * i) / 32768.0f;
    if (!encoder_->write(reinterpret_cast<const uint8_t*>(floats_.data()), count * sizeof(float)))
        error_ = encoder_->error();
}

QFuture<QString> AacFileWriter::finish() {
    if (!finished_) finished_ = post([this] { return close(); });
    return *finished_;
}

QString AacFileWriter::close() {
    if (!encoder_) return QString::fromStdString(error_.empty() ? "The file was never opened" : error_);
    if (error_.empty() && !encoder_->finish()) error_ = encoder_->error();
    encoder_.reset();
    TraceMarks::mark("recorder: file closed");
    return QString::fromStdString(error_);
}

}  // namespace quillora
