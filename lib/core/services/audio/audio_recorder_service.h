#pragma once

#include "core/utils/life_guard.h"
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/platform/codec/method_call.h"
#include "core/platform/codec/method_response.h"
#include "core/services/audio/audio_input_device.h"
#include "core/services/audio/microphone_level_test_session.h"
#include "core/services/audio/recorder_failure_error.h"
#include "core/services/transcription/elevenlabs_realtime_state.h"

namespace quillora {

class AudioRecorderPlatform;
class MethodChannel;
class RealtimeTranscriptionSession;
class RecorderSettings;

// The one microphone recorder of the process: AAC files, or a PCM capture streamed to
// the realtime session and saved as WAV; levels, devices and the microphone level test.
// Everything runs on the UI event loop; the flags are tested before the first wait.
class AudioRecorderService : public QObject {
    Q_OBJECT
public:
    using DirectoryProvider = std::function<QCoro::Task<QString>()>;
    using RecordingStoppedCallback = std::function<void(std::optional<QString> path, int durationSeconds)>;

    AudioRecorderService(std::unique_ptr<AudioRecorderPlatform> recorder, RealtimeTranscriptionSession* realtime,
                         RecorderSettings* settings, DirectoryProvider recordingsDirectory,
                         QObject* parent = nullptr);
    ~AudioRecorderService() override;

    // The new recording's path, or nothing (a start or recording already running, no
    // permission or no input device: then `lastError` says why).
    QCoro::Task<std::optional<QString>> startRecording(std::optional<AudioInputDevice> device = std::nullopt,
                                                       bool enableRealtime = false);
    // A recording may start soon: readies in the background what a recording to a file
    // needs, so that its start does not wait for it. Returns at once.
    QCoro::Task<void> prepareRecording();
    // Ends a recording's audio at once and finishes its file in the background; the
    // `stopRecording` that must follow answers it. A realtime capture ends at its stop.
    void endCapture();
    // The finished recording's path, or nothing (a failed realtime capture sets `lastError`).
    QCoro::Task<std::optional<QString>> stopRecording();
    // The level 0..1; raises `sessionPeakLevel`.
    QCoro::Task<double> getAmplitude();
    QCoro::Task<bool> isRecording();
    QCoro::Task<bool> hasPermission();
    QCoro::Task<bool> hasInputDevice();
    QCoro::Task<QList<AudioInputDevice>> listDevices();

    // The session is owned by the service and lives until the test ends.
    QCoro::Task<MicrophoneLevelTestSession*> startMicrophoneLevelTest(
        std::optional<AudioInputDevice> device = std::nullopt);
    QCoro::Task<void> stopMicrophoneLevelTest();

    // A native recorder reported that a recording ended by itself.
    void onRecordingStopped(std::optional<QString> path, int durationSeconds);

    static constexpr const char* recordingChannelName = "com.quillora/recording";
    // Answers a native recorder's calls on `channel` ("com.quillora/recording"; not owned).
    // Calls that arrive after the service is gone are answered with nothing.
    void setRecordingChannel(MethodChannel* channel);
    // "onRecordingStopped" with {"path": text or null, "duration": seconds or null};
    // every other method is answered with nothing.
    MethodResponse handleRecordingCall(const MethodCall& call);

    static QByteArray buildPcmWavHeader(quint32 dataLength);
    // Puts the header in front of the raw PCM file's bytes and deletes the PCM file.
    // Throws RecorderFailureError (noAudio for an empty capture, tooLong, notSaved).
    static void writePcmWav(const QString& pcmPath, const QString& wavPath);

    double sessionPeakLevel = 0;
    // Why the last start, stop or test failed: `lastError` in English for the logs,
    // `lastFailure` its cause, which a screen shows in the interface's language.
    std::optional<QString> lastError;
    std::optional<RecorderFailure> lastFailure;
    bool realtimeDisabled = false;
    RecordingStoppedCallback recordingStoppedCallback;

Q_SIGNALS:
    // The realtime session's states, shown live while a dictation streams.
    void realtimeStateChanged(const quillora::ElevenLabsRealtimeState& state);

private:
    QCoro::Task<std::optional<QString>> _startRecording(std::optional<AudioInputDevice> device, bool enableRealtime);
    QCoro::Task<bool> _shouldUseRealtime();
    QCoro::Task<void> _startRealtimeRecording(QString wavPath, std::optional<AudioInputDevice> device);
    QCoro::Task<std::optional<QString>> _stopRealtimeRecording();
    QCoro::Task<void> _cleanupFailedPcmRecording(QString wavPath);
    QCoro::Task<bool> _isNoInputDeviceError();
    QCoro::Task<void> _releaseMicrophoneLevelTestRecorder();
    QCoro::Task<void> _stopMicrophoneLevelTest();
    void _fail(RecorderFailure cause, const QString& text);
    void _clearFailure();
    void _trackPcmAmplitude(const QByteArray& chunk);
    void _onPcmChunk(const QByteArray& chunk);
    void _completePcmDone();
    void _resetCaptureState();
    void _closePcmSink();

    std::unique_ptr<AudioRecorderPlatform> _recorder;
    QPointer<RealtimeTranscriptionSession> _realtime;
    RecorderSettings* _settings;
    DirectoryProvider _directories;

    std::optional<QString> _currentPath;
    bool _isStarting = false;
    bool _isRealtimeCapture = false;
    std::optional<QString> _pcmPath;
    std::unique_ptr<QFile> _pcmSink;
    bool _pcmSubscribed = false;
    bool _pcmDone = true;
    double _pcmLevel = 0;

    bool _levelTestStarting = false;
    bool _levelTestActive = false;
    bool _levelTestReleasePending = false;
    int _levelTestGeneration = 0;
    bool _levelTestStopping = false;
    QPointer<MicrophoneLevelTestSession> _levelTestSession;

Q_SIGNALS:
    void _pcmFinished();
    void _levelTestStartSettled();
    void _levelTestStopFinished();
private:
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
