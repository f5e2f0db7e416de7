#pragma once

#include <QAudioDevice>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "core/services/audio/audio_recorder_platform.h"

class QAudioSource;
class QIODevice;

namespace quillora {

class FfmpegAacEncoder;

// The microphone through Qt Multimedia's QAudioSource. A file recording encodes the
// captured PCM to AAC in an ".m4a" with FFmpeg as it arrives; a stream hands the PCM on.
class QtAudioRecorderPlatform : public AudioRecorderPlatform {
    Q_OBJECT
public:
    explicit QtAudioRecorderPlatform(QObject* parent = nullptr);
    ~QtAudioRecorderPlatform() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<bool> isRecording() override;
    QCoro::Task<void> start(RecordConfig config, QString path) override;
    QCoro::Task<void> startStream(RecordConfig config) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<void> cancel() override;
    QCoro::Task<double> currentAmplitude() override;
    double maxAmplitude() const override;
    QCoro::Task<QList<AudioInputDevice>> listInputDevices() override;

private:
    QAudioDevice deviceFor(const RecordConfig& config) const;
    // Opens a 16-bit PCM source in the configuration's rate and channels; `forward` makes
    // its chunks the stream's output.
    void openSource(const QAudioDevice& device, const RecordConfig& config, bool forward);
    void closeSource();
    void readSource();
    void meter(const QByteArray& chunk);
    void encode(const QByteArray& chunk);

    std::unique_ptr<FfmpegAacEncoder> _encoder;  // while a file recording runs
    std::optional<QString> _encodeError;
    std::vector<float> _floats;
    std::unique_ptr<QAudioSource> _source;
    QPointer<QIODevice> _sourceIo;
    bool _forwarding = false;
    QString _path;
    int _lastPeak = 0;
    int _maxPeak = 0;
    bool _tearingDown = false;
};

}  // namespace quillora
