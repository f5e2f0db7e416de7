#pragma once

#include <QStringList>
#include <optional>

#include "core/services/audio/audio_recorder_platform.h"

namespace quillora::test {

// A scriptable microphone: records what it is asked, fails where told, and can hold its
// permission answer until `release` so tests can interleave calls.
class FakeAudioRecorderPlatform : public AudioRecorderPlatform {
    Q_OBJECT
public:
    using AudioRecorderPlatform::AudioRecorderPlatform;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<bool> isRecording() override;
    QCoro::Task<void> start(RecordConfig config, QString path) override;
    QCoro::Task<void> startStream(RecordConfig config) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<void> cancel() override;
    QCoro::Task<double> currentAmplitude() override;
    double maxAmplitude() const override { return amplitudeDb; }
    QCoro::Task<QList<AudioInputDevice>> listInputDevices() override;
    void prepare() override { calls << QStringLiteral("prepare"); }
    void endCapture() override { calls << QStringLiteral("endCapture"); }

    // Sends one chunk as the running stream would.
    void feed(const QByteArray& chunk) { Q_EMIT pcmChunk(chunk); }
    void release() { Q_EMIT released(); }

    bool permission = true;
    bool holdPermission = false;
    QList<AudioInputDevice> devices{{QStringLiteral("mic-1"), QStringLiteral("Desk microphone")}};
    bool failDeviceList = false;
    std::optional<QString> startErrorCode;  // the code of the RecorderPlatformError a start throws
    bool failStop = false;
    bool failCancel = false;
    double amplitudeDb = -160;

    bool recording = false;
    bool streaming = false;
    QString path;
    QStringList calls;  // "start", "startStream", "stop", "cancel", "prepare", "endCapture" in order
    std::optional<RecordConfig> lastConfig;

Q_SIGNALS:
    void released();
};

}  // namespace quillora::test
