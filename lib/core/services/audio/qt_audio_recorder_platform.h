#pragma once

#include <QAudioDevice>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <optional>

#include "core/services/audio/audio_recorder_platform.h"

class QAudioSource;
class QIODevice;

namespace quillora {

class AacFileWriter;

// The microphone through Qt Multimedia's QAudioSource. A file recording hands the captured
// PCM, as it arrives, to a writer that encodes it to AAC in an ".m4a" on its own thread;
// a stream hands the PCM on.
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
    void prepare() override;
    void endCapture() override;

private:
    QAudioDevice deviceFor(const RecordConfig& config) const;
    // Opens a 16-bit PCM source in the configuration's rate and channels; `forward` makes
    // its chunks the stream's output.
    void openSource(const QAudioDevice& device, const RecordConfig& config, bool forward);
    void closeSource();
    void readSource();
    void meter(const QByteArray& chunk);

    QThreadPool _writerThread;
    std::unique_ptr<AacFileWriter> _writer;  // while a file recording runs
    QTimer _drain;
    std::unique_ptr<QAudioSource> _source;
    QPointer<QIODevice> _sourceIo;
    bool _forwarding = false;
    QString _path;
    int _lastPeak = 0;
    int _maxPeak = 0;
    bool _tearingDown = false;
};

}  // namespace quillora
