/*
 * Plays a microphone from flags and fields the test sets, without touching a device. Starts, stops
 * and cancels are logged in `calls` before a scripted failure can throw, so a refused call still
 * shows there and leaves the recording state as it was. A file start writes a few placeholder
 * bytes to its target, and the later stop answers with that path.
 */
#include "fakes/fake_audio_recorder_platform.h"

#include <QFile>
#include <qcoro/qcorosignal.h>
#include <utility>

#include "core/services/audio/recorder_platform_error.h"

namespace quillora::test {

QCoro::Task<bool> FakeAudioRecorderPlatform::hasPermission() {
    // `permission` is read after the wait, so a test can still change the answer while the call is
    // held.
    if (holdPermission) co_await qCoro(this, &FakeAudioRecorderPlatform::released);
    co_return permission;
}

QCoro::Task<bool> FakeAudioRecorderPlatform::isRecording() { co_return recording; }

QCoro::Task<void> FakeAudioRecorderPlatform::start(RecordConfig config, QString target) {
    calls << QStringLiteral("start");
    lastConfig = config;
    if (startErrorCode) throw RecorderPlatformError(*startErrorCode, QStringLiteral("start failed"), QStringLiteral("no microphone"));
    path = target;
    QFile file(target);
    if (file.open(QIODevice::WriteOnly)) file.write("fake aac");
    recording = true;
    co_return;
}

QCoro::Task<void> FakeAudioRecorderPlatform::startStream(RecordConfig config) {
    calls << QStringLiteral("startStream");
    lastConfig = config;
    if (startErrorCode) throw RecorderPlatformError(*startErrorCode, QStringLiteral("stream failed"));
    recording = streaming = true;
    co_return;
}

QCoro::Task<std::optional<QString>> FakeAudioRecorderPlatform::stop() {
    calls << QStringLiteral("stop");
    if (failStop) throw RecorderPlatformError(QStringLiteral("Stop"), QStringLiteral("stop refused"));
    // Kept before the flags are cleared, since it picks the answer: a stream ends with
    // `streamEnded` and no path.
    const bool wasStream = streaming;
    recording = streaming = false;
    if (wasStream) {
        Q_EMIT streamEnded();
        co_return std::nullopt;
    }
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

QCoro::Task<void> FakeAudioRecorderPlatform::cancel() {
    calls << QStringLiteral("cancel");
    if (failCancel) throw RecorderPlatformError(QStringLiteral("Cancel"), QStringLiteral("cancel refused"));
    // Unlike a stop, this sends no `streamEnded`, and a file already written stays on disk.
    recording = streaming = false;
    co_return;
}

QCoro::Task<double> FakeAudioRecorderPlatform::currentAmplitude() { co_return amplitudeDb; }

QCoro::Task<QList<AudioInputDevice>> FakeAudioRecorderPlatform::listInputDevices() {
    if (failDeviceList) throw RecorderPlatformError(QStringLiteral("Devices"), QStringLiteral("device list failed"));
    // QCoro's promise moves from a non-const lvalue: the next call must see the list too.
    co_return std::as_const(devices);
}

}  // namespace quillora::test
