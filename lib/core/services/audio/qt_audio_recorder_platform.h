#pragma once

#include <QAudioDevice>
#include <QPointer>
#include <memory>

#include "core/services/audio/audio_recorder_platform.h"

class QAudioInput;
class QAudioSource;
class QIODevice;
class QMediaCaptureSession;
class QMediaRecorder;

namespace quillora {

// The microphone through Qt Multimedia: QMediaRecorder writes AAC files, QAudioSource
// streams PCM. A file recording also reads a 16 kHz PCM tap of the same device, since
// QMediaRecorder reports no input level.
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
    // Opens a 16 kHz mono PCM source; `forward` makes its chunks the stream's output.
    void openSource(const QAudioDevice& device, const RecordConfig& config, bool forward);
    void closeSource();
    void readSource();
    void meter(const QByteArray& chunk);

    std::unique_ptr<QMediaCaptureSession> _session;
    std::unique_ptr<QAudioInput> _input;
    std::unique_ptr<QMediaRecorder> _recorder;
    std::unique_ptr<QAudioSource> _source;
    QPointer<QIODevice> _sourceIo;
    bool _forwarding = false;
    QString _path;
    int _lastPeak = 0;
    int _maxPeak = 0;
};

}  // namespace quillora
