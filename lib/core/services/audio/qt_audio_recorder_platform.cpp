#include "core/services/audio/qt_audio_recorder_platform.h"

#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioSource>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <QtEndian>
#include <chrono>
#include <cmath>
#include <qcoro/qcorosignal.h>

#include "core/services/audio/pcm_level.h"
#include "core/services/audio/recorder_platform_error.h"

namespace quillora {

namespace {

double toDbfs(int peak) { return peak <= 0 ? -160.0 : std::max(-160.0, 20.0 * std::log10(peak / 32768.0)); }

}  // namespace

QtAudioRecorderPlatform::QtAudioRecorderPlatform(QObject* parent) : AudioRecorderPlatform(parent) {}

QtAudioRecorderPlatform::~QtAudioRecorderPlatform() {
    closeSource();
    if (_recorder) _recorder->stop();
}

// Desktop Linux grants every process the microphone; there is nothing to ask.
QCoro::Task<bool> QtAudioRecorderPlatform::hasPermission() { co_return true; }

QCoro::Task<bool> QtAudioRecorderPlatform::isRecording() {
    const bool file = _recorder && _recorder->recorderState() == QMediaRecorder::RecordingState;
    co_return file || (_forwarding && _source != nullptr);
}

QAudioDevice QtAudioRecorderPlatform::deviceFor(const RecordConfig& config) const {
    const auto inputs = QMediaDevices::audioInputs();
    if (config.device && !config.device->id.isEmpty())
        for (const auto& device : inputs)
            if (QString::fromUtf8(device.id()) == config.device->id) return device;
    return QMediaDevices::defaultAudioInput();
}

QCoro::Task<void> QtAudioRecorderPlatform::start(RecordConfig config, QString path) {
    if (co_await isRecording()) throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Already recording"));
    const QAudioDevice device = deviceFor(config);
    if (device.isNull())
        throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("No input device available"));

    _session = std::make_unique<QMediaCaptureSession>();
    _input = std::make_unique<QAudioInput>(device);
    _recorder = std::make_unique<QMediaRecorder>();
    _session->setAudioInput(_input.get());
    _session->setRecorder(_recorder.get());
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    _recorder->setMediaFormat(format);
    _recorder->setAudioBitRate(config.bitRate);
    _recorder->setAudioSampleRate(config.sampleRate);
    _recorder->setAudioChannelCount(config.numChannels);
    _recorder->setQuality(QMediaRecorder::HighQuality);
    _recorder->setOutputLocation(QUrl::fromLocalFile(path));
    _path = path;
    _lastPeak = _maxPeak = 0;

    QPointer<QMediaRecorder> recorder = _recorder.get();
    recorder->record();
    if (recorder->recorderState() != QMediaRecorder::RecordingState && recorder->error() == QMediaRecorder::NoError)
        co_await qCoro(recorder.data(), &QMediaRecorder::recorderStateChanged, std::chrono::seconds(3));
    if (!recorder || recorder->error() != QMediaRecorder::NoError ||
        recorder->recorderState() != QMediaRecorder::RecordingState) {
        const QString details = recorder ? recorder->errorString() : QString();
        _recorder.reset();
        _session.reset();
        _input.reset();
        throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Could not start the recording"),
                                    details);
    }
    openSource(device, RecordConfig::pcmStream(config.device), false);
}

QCoro::Task<void> QtAudioRecorderPlatform::startStream(RecordConfig config) {
    if (co_await isRecording()) throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Already recording"));
    const QAudioDevice device = deviceFor(config);
    if (device.isNull())
        throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("No input device available"));
    _lastPeak = _maxPeak = 0;
    openSource(device, config, true);
    if (!_sourceIo) {
        const QString details = QStringLiteral("audio source error %1").arg(_source ? int(_source->error()) : -1);
        closeSource();
        throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Could not open the microphone"),
                                    details);
    }
}

void QtAudioRecorderPlatform::openSource(const QAudioDevice& device, const RecordConfig& config, bool forward) {
    closeSource();
    QAudioFormat format;
    format.setSampleRate(config.sampleRate);
    format.setChannelCount(config.numChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    _source = std::make_unique<QAudioSource>(device, format);
    // Small buffers: the live level and the realtime stream want chunks of tens of ms.
    _source->setBufferSize(config.sampleRate * config.numChannels * 2 / 10);
    _forwarding = forward;
    _sourceIo = _source->start();
    if (!_sourceIo) return;
    connect(_sourceIo, &QIODevice::readyRead, this, &QtAudioRecorderPlatform::readSource);
    connect(_source.get(), &QAudioSource::stateChanged, this, [this](QAudio::State) {
        if (_source && _source->error() != QAudio::NoError && _source->error() != QAudio::UnderrunError && _forwarding)
            Q_EMIT streamError(QStringLiteral("Audio input error %1").arg(int(_source->error())));
    });
}

void QtAudioRecorderPlatform::readSource() {
    if (!_sourceIo) return;
    const QByteArray chunk = _sourceIo->readAll();
    if (chunk.isEmpty()) return;
    meter(chunk);
    if (_forwarding) Q_EMIT pcmChunk(chunk);
}

void QtAudioRecorderPlatform::meter(const QByteArray& chunk) {
    const int peak = PcmLevel::peak(chunk);
    _lastPeak = peak;
    _maxPeak = std::max(_maxPeak, peak);
}

void QtAudioRecorderPlatform::closeSource() {
    if (!_source) return;
    if (_sourceIo) {
        readSource();  // what is buffered still belongs to the recording
        disconnect(_sourceIo, nullptr, this, nullptr);
    }
    _source->disconnect(this);
    _source->stop();
    _source.reset();
    _sourceIo.clear();
}

QCoro::Task<std::optional<QString>> QtAudioRecorderPlatform::stop() {
    std::optional<QString> result;
    const bool wasStream = _forwarding;
    closeSource();
    _forwarding = false;
    if (wasStream) Q_EMIT streamEnded();
    if (_recorder) {
        QPointer<QMediaRecorder> recorder = _recorder.get();
        if (recorder->recorderState() != QMediaRecorder::StoppedState) {
            recorder->stop();
            // The container is finished only once the recorder reports it stopped.
            while (recorder && recorder->recorderState() != QMediaRecorder::StoppedState) {
                const auto changed =
                    co_await qCoro(recorder.data(), &QMediaRecorder::recorderStateChanged, std::chrono::seconds(5));
                if (!changed) break;
            }
        }
        if (recorder) {
            const QUrl actual = recorder->actualLocation();
            result = actual.isLocalFile() ? actual.toLocalFile() : _path;
        }
        _recorder.reset();
        _session.reset();
        _input.reset();
    }
    co_return result;
}

QCoro::Task<void> QtAudioRecorderPlatform::cancel() {
    const auto path = co_await stop();
    if (path && QFile::exists(*path)) QFile::remove(*path);
}

QCoro::Task<double> QtAudioRecorderPlatform::currentAmplitude() {
    if (_sourceIo) readSource();
    co_return _source ? toDbfs(_lastPeak) : -160.0;
}

double QtAudioRecorderPlatform::maxAmplitude() const { return toDbfs(_maxPeak); }

QCoro::Task<QList<AudioInputDevice>> QtAudioRecorderPlatform::listInputDevices() {
    QList<AudioInputDevice> devices;
    for (const auto& device : QMediaDevices::audioInputs())
        devices.append({QString::fromUtf8(device.id()), device.description()});
    co_return devices;
}

}  // namespace quillora
