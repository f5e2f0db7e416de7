#include "core/services/audio/qt_audio_recorder_platform.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <cmath>
#include <qcoro/qcorofuture.h>

#include "core/media/ffmpeg_library.h"
#include "core/services/audio/aac_file_writer.h"
#include "core/services/audio/pcm_level.h"
#include "core/services/audio/recorder_platform_error.h"
#include "core/utils/trace_marks.h"

namespace quillora {

namespace {

double toDbfs(int peak) { return peak <= 0 ? -160.0 : std::max(-160.0, 20.0 * std::log10(peak / 32768.0)); }

}  // namespace

QtAudioRecorderPlatform::QtAudioRecorderPlatform(QObject* parent) : AudioRecorderPlatform(parent) {
    _writerThread.setMaxThreadCount(1);  // the writer's work runs in the order it is handed on
    _writerThread.setObjectName(QStringLiteral("recording-writer"));
    // Qt's PulseAudio client tells of new audio only once per period of its own (about
    // 120 ms on a pipe source), whatever buffer was asked for, while the audio is there in
    // fragments of the buffer's size. Read that often, the stop finds only the last
    // fragment left to encode instead of a whole period.
    _drain.setInterval(10);
    connect(&_drain, &QTimer::timeout, this, &QtAudioRecorderPlatform::readSource);
}

QtAudioRecorderPlatform::~QtAudioRecorderPlatform() {
    _tearingDown = true;
    closeSource();
    // The writer finishes what was recorded, which keeps the file playable when the app
    // quits mid-recording.
    _writer.reset();
}

// Desktop Linux grants every process the microphone; there is nothing to ask.
QCoro::Task<bool> QtAudioRecorderPlatform::hasPermission() { co_return true; }

// A file still being finished counts: its stop has yet to answer it.
QCoro::Task<bool> QtAudioRecorderPlatform::isRecording() { co_return _source || _writer; }

QAudioDevice QtAudioRecorderPlatform::deviceFor(const RecordConfig& config) const {
    const auto inputs = QMediaDevices::audioInputs();
    if (config.device && !config.device->id.isEmpty())
        for (const auto& device : inputs)
            if (QString::fromUtf8(device.id()) == config.device->id) return device;
    return QMediaDevices::defaultAudioInput();
}

QCoro::Task<void> QtAudioRecorderPlatform::start(RecordConfig config, QString path) {
    const bool alreadyRecording = co_await isRecording();
    if (alreadyRecording) throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Already recording"));
    const QAudioDevice device = deviceFor(config);
    if (device.isNull())
        throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("No input device available"));

    // The file is encoded here from the captured PCM rather than by a media pipeline, so
    // the recording holds everything captured from the moment the start returns; a
    // pipeline that starts late loses the first words of a short dictation. The
    // microphone opens while the writer creates the file (and, the first time, opens
    // FFmpeg): what it captures meanwhile waits in the writer's queue.
    auto writer = std::make_unique<AacFileWriter>(_writerThread, config.sampleRate, config.numChannels, config.bitRate);
    const QFuture<QString> opened = writer->open(path);
    AacFileWriter* const recording = writer.get();
    _writer = std::move(writer);
    _path = path;
    _lastPeak = _maxPeak = 0;
    openSource(device, config, false);
    if (!_sourceIo) {
        const QString details = QStringLiteral("audio source error %1").arg(_source ? int(_source->error()) : -1);
        closeSource();
        _writer.reset();
        QFile::remove(path);
        throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Could not open the microphone"),
                                    details);
    }
    _drain.start();
    TraceMarks::mark("recorder: microphone open");
    const QString openError = co_await opened;
    if (openError.isEmpty()) {
        TraceMarks::mark("recorder: file created");
        co_return;
    }
    // A stop while the file was being created has already ended this recording.
    if (_writer.get() == recording) {
        closeSource();
        _writer.reset();
    }
    QFile::remove(path);
    throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Could not start the recording"), openError);
}

QCoro::Task<void> QtAudioRecorderPlatform::startStream(RecordConfig config) {
    const bool alreadyRecording = co_await isRecording();
    if (alreadyRecording) throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Already recording"));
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
    if (_writer) _writer->write(chunk);
    if (_forwarding) Q_EMIT pcmChunk(chunk);
}

void QtAudioRecorderPlatform::meter(const QByteArray& chunk) {
    const int peak = PcmLevel::peak(chunk);
    _lastPeak = peak;
    _maxPeak = std::max(_maxPeak, peak);
}

void QtAudioRecorderPlatform::closeSource() {
    _drain.stop();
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

void QtAudioRecorderPlatform::endCapture() {
    if (!_writer || !_source) return;
    closeSource();
    TraceMarks::mark("recorder: source closed");
    _writer->finish();
}

QCoro::Task<std::optional<QString>> QtAudioRecorderPlatform::stop() {
    const bool wasStream = _forwarding;
    if (_source) {
        closeSource();
        TraceMarks::mark("recorder: source closed");
    }
    _forwarding = false;
    if (wasStream) Q_EMIT streamEnded();
    if (!_writer) co_return std::nullopt;
    const std::unique_ptr<AacFileWriter> writer = std::move(_writer);
    const QString path = _path;
    // Waited for rather than awaited: what is left is the encoder's flush, a millisecond
    // or two, and an awaiting stop would resume only once the UI thread is free again,
    // after whatever it took up meanwhile.
    QFuture<QString> finished = writer->finish();
    finished.waitForFinished();
    const QString writeError = finished.result();
    TraceMarks::mark("recorder: file finished");
    if (!writeError.isEmpty())
        throw RecorderPlatformError(QStringLiteral("Record"), QStringLiteral("Could not write the recording"),
                                    writeError);
    co_return path;
}

QCoro::Task<void> QtAudioRecorderPlatform::cancel() {
    const bool hadFile = _writer != nullptr;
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

void QtAudioRecorderPlatform::prepare() { FfmpegLibrary::loadInBackground(); }

QCoro::Task<QList<AudioInputDevice>> QtAudioRecorderPlatform::listInputDevices() {
    QList<AudioInputDevice> devices;
    for (const auto& device : QMediaDevices::audioInputs())
        devices.append({QString::fromUtf8(device.id()), device.description()});
    co_return devices;
}

}  // namespace quillora
