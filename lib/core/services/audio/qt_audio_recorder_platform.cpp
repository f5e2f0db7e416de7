#include "core/services/audio/qt_audio_recorder_platform.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>
#include <cmath>

#include "core/media/ffmpeg_aac_encoder.h"
#include "core/services/audio/pcm_level.h"
#include "core/services/audio/recorder_platform_error.h"
#include "core/utils/trace_marks.h"

namespace quillora {

namespace {

double toDbfs(int peak) { return peak <= 0 ? -160.0 : std::max(-160.0, 20.0 * std::log10(peak / 32768.0)); }

}  // namespace

QtAudioRecorderPlatform::QtAudioRecorderPlatform(QObject* parent) : AudioRecorderPlatform(parent) {}

QtAudioRecorderPlatform::~QtAudioRecorderPlatform() {
    _tearingDown = true;
    closeSource();
    // Finishing what was recorded keeps the file playable when the app quits mid-recording.
    if (_encoder) _encoder->finish();
}

// Desktop Linux grants every process the microphone; there is nothing to ask.
QCoro::Task<bool> QtAudioRecorderPlatform::hasPermission() { co_return true; }

QCoro::Task<bool> QtAudioRecorderPlatform::isRecording() { co_return _source != nullptr; }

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

    // The file is encoded here from the captured PCM rather than by a media pipeline, so
    // the recording holds everything captured from the moment the start returns; a
    // pipeline that starts late loses the first words of a short dictation.
    auto encoder = std::make_unique<FfmpegAacEncoder>(config.sampleRate, config.numChannels, config.bitRate);
    if (!encoder->open(path.toStdString())) {
        const QString details = QString::fromStdString(encoder->error());
        encoder.reset();
        QFile::remove(path);
        throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Could not start the recording"),
                                    details);
    }
    _encoder = std::move(encoder);
    _encodeError.reset();
    _path = path;
    _lastPeak = _maxPeak = 0;
    openSource(device, config, false);
    if (!_sourceIo) {
        const QString details = QStringLiteral("audio source error %1").arg(_source ? int(_source->error()) : -1);
        closeSource();
        _encoder.reset();
        QFile::remove(path);
        throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Could not open the microphone"),
                                    details);
    }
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
    // Small buffers: the live level and the realtime stream want chunks of tens of ms, and
    // a file recording's last chunk is encoded after the release, while the user waits.
    _source->setBufferSize(config.sampleRate * config.numChannels * 2 / (forward ? 10 : 50));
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
    if (_encoder) encode(chunk);
    if (_forwarding) Q_EMIT pcmChunk(chunk);
}

void QtAudioRecorderPlatform::encode(const QByteArray& chunk) {
    if (_encodeError) return;  // a full disk: the rest could not be kept either
    const auto count = static_cast<size_t>(chunk.size()) / sizeof(qint16);
    _floats.resize(count);
    const auto* samples = reinterpret_cast<const uchar*>(chunk.constData());
    for (size_t i = 0; i < count; ++i)
        _floats[i] = qFromLittleEndian<qint16>(samples + 2 * i) / 32768.0f;
    if (!_encoder->write(reinterpret_cast<const uint8_t*>(_floats.data()), count * sizeof(float)))
        _encodeError = QString::fromStdString(_encoder->error());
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
    // Stopped, the source delivers nothing more; its teardown (which also runs the event
    // loop) waits until the stop's own work is done, unless there is no later.
    if (QCoreApplication::instance() && !_tearingDown) _source.release()->deleteLater();
    else _source.reset();
    _sourceIo.clear();
}

QCoro::Task<std::optional<QString>> QtAudioRecorderPlatform::stop() {
    const bool wasStream = _forwarding;
    closeSource();
    TraceMarks::mark("recorder: source closed");
    _forwarding = false;
    if (wasStream) Q_EMIT streamEnded();
    if (!_encoder) co_return std::nullopt;
    const std::unique_ptr<FfmpegAacEncoder> encoder = std::move(_encoder);
    if (!_encodeError && !encoder->finish()) _encodeError = QString::fromStdString(encoder->error());
    TraceMarks::mark("recorder: file finished");
    if (_encodeError) {
        const QString details = *_encodeError;
        _encodeError.reset();
        throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Could not write the recording"),
                                    details);
    }
    co_return _path;
}

QCoro::Task<void> QtAudioRecorderPlatform::cancel() {
    const bool hadFile = _encoder != nullptr;
    try {
        co_await stop();
    } catch (const RecorderPlatformError&) {
        // a cancelled recording is thrown away whether or not it could be finished
    }
    if (hadFile && QFile::exists(_path)) QFile::remove(_path);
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
