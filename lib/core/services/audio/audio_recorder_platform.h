#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/audio/audio_input_device.h"
#include "core/services/audio/record_config.h"

namespace quillora {

// The microphone as the operating system offers it: one recording at a time, to a file
// or as a stream of PCM chunks. Failures throw RecorderPlatformError.
class AudioRecorderPlatform : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioRecorderPlatform() override = default;

    virtual QCoro::Task<bool> hasPermission() = 0;
    virtual QCoro::Task<bool> isRecording() = 0;
    // Records to `path` (created or replaced) with the file configuration.
    virtual QCoro::Task<void> start(RecordConfig config, QString path) = 0;
    // Streams 16-bit little-endian PCM through `pcmChunk` until stopped.
    virtual QCoro::Task<void> startStream(RecordConfig config) = 0;
    // Ends the recording: the file's path, or nothing for a stream or when nothing ran.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Ends the recording and deletes its file.
    virtual QCoro::Task<void> cancel() = 0;
    // The current input level in dBFS (-160 when silent or not recording).
    virtual QCoro::Task<double> currentAmplitude() = 0;
    // The highest level in dBFS since the recording started.
    virtual double maxAmplitude() const = 0;
    virtual QCoro::Task<QList<AudioInputDevice>> listInputDevices() = 0;
    // A recording to a file is about to start: what it needs may be readied in the
    // background, so that the start does not wait for it.
    virtual void prepare() {}
    // The recording's audio ends here and its file is finished in the background; the
    // `stop` that must follow answers it. For a caller with work of its own to do first,
    // such as showing that the recording is over.
    virtual void endCapture() {}

Q_SIGNALS:
    void pcmChunk(const QByteArray& chunk);
    void streamError(const QString& message);
    // The stream of a `startStream` has ended (after a stop, or by itself).
    void streamEnded();
};

}  // namespace quillora
