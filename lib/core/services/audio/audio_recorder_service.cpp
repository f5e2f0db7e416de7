/*
 * Records from one microphone backend in two ways and runs a level test on the same backend. A
 * start first ends any level test, then either streams PCM into a raw file and the realtime
 * session, or has the platform write an .m4a file; a failed realtime start is cleaned up and falls
 * back to the .m4a. `_isRealtimeCapture` selects the matching stop, and `_pcmSubscribed` tells a
 * recording's chunks from those of a level test. The realtime stop turns the raw file into a WAV.
 * Many failures are left in `lastError` and `lastFailure` for the caller to read.
 */
#include "core/services/audio/audio_recorder_service.h"

#include <QDir>
#include <QScopeGuard>
#include <QUuid>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <stdexcept>

#include "core/platform/method_channel.h"
#include "core/services/audio/audio_recorder_platform.h"
#include "core/services/audio/pcm_level.h"
#include "core/services/audio/realtime_transcription_session.h"
#include "core/services/audio/recorder_platform_error.h"
#include "core/services/audio/recorder_settings.h"
#include "core/media/wav_header.h"
#include "core/utils/signal_wait.h"

namespace quillora {

namespace {

const QString permissionDenied = QStringLiteral("Microphone permission was denied.");
const QString noAudioCaptured = QStringLiteral("No audio data was captured");

void print(const QString& line) {
    std::fprintf(stderr, "[AudioRecorder] %s\n", qPrintable(line));
}

QString errorText(const std::exception& error) { return QString::fromStdString(error.what()); }

// The details when they say something, else the message, else everything.
QString platformErrorText(const RecorderPlatformError& error) {
    if (!error.details.isEmpty()) return error.details;
    if (!error.message.isEmpty()) return error.message;
    return error.fullText();
}

// The token is tested before the service pointer is used; when it no longer holds, the call is
// answered with plain success and the pointer stays untouched.
QCoro::Task<MethodResponse> answerRecordingCall(LifeToken alive, AudioRecorderService* service, MethodCall call) {
    if (!alive) co_return MethodResponse::success();
    co_return service->handleRecordingCall(call);
}

}  // namespace

AudioRecorderService::AudioRecorderService(std::unique_ptr<AudioRecorderPlatform> recorder,
                                           RealtimeTranscriptionSession* realtime, RecorderSettings* settings,
                                           DirectoryProvider recordingsDirectory, QObject* parent)
    : QObject(parent),
      _recorder(std::move(recorder)),
      _realtime(realtime),
      _settings(settings),
      _directories(std::move(recordingsDirectory)) {
    connect(_recorder.get(), &AudioRecorderPlatform::pcmChunk, this, &AudioRecorderService::_onPcmChunk);
    // An error also counts as the end of the stream, so a stop waiting for the last chunks is
    // woken at once. The subscription check keeps level test errors out of the recording's state.
    connect(_recorder.get(), &AudioRecorderPlatform::streamError, this, [this](const QString& message) {
        if (!_pcmSubscribed) return;
        _fail(RecorderFailure::captureFailed, message);
        _completePcmDone();
    });
    connect(_recorder.get(), &AudioRecorderPlatform::streamEnded, this, [this] {
        if (_pcmSubscribed) _completePcmDone();
    });
    if (_realtime)
        connect(_realtime, &RealtimeTranscriptionSession::stateChanged, this,
                &AudioRecorderService::realtimeStateChanged);
}

AudioRecorderService::~AudioRecorderService() {
    _pcmSubscribed = false;
    _closePcmSink();
    if (_recorder) _recorder->disconnect(this);
}

QCoro::Task<std::optional<QString>> AudioRecorderService::startRecording(std::optional<AudioInputDevice> device,
                                                                         bool enableRealtime) {
    // An overlapping start is refused, not queued. The flag stays set across every suspension
    // below, and the guard clears it on each way out, exceptions included; a level test checks it
    // as well.
    if (_isStarting) co_return std::nullopt;
    _isStarting = true;
    auto clearStarting = qScopeGuard([this] { _isStarting = false; });

    bool alreadyRecording = false;
    // The path alone does not prove that a recording runs, since the platform may have ended it. A
    // leftover path therefore blocks a new start only if the recorder confirms it is still active.
    if (_currentPath) alreadyRecording = co_await _recorder->isRecording();
    if (alreadyRecording) {
        print(QStringLiteral("Start refused: recording already active"));
        co_return std::nullopt;
    }
    co_await stopMicrophoneLevelTest();
    // This handles a release that failed in an earlier call; if the stop just above fails, its
    // exception has already left this method. The microphone is still held, so releasing it is
    // tried again, and without success no recording starts.
    if (_levelTestReleasePending) {
        bool released = true;
        try {
            co_await _releaseMicrophoneLevelTestRecorder();
        } catch (const std::exception&) {
            released = false;  // the reason is in lastError
        }
        if (!released) co_return std::nullopt;
    }
    // Every recording without a device of its own uses the microphone chosen in the settings.
    if (!device && _settings) {
        try {
            device = co_await _settings->getInputDevice();
        } catch (const std::exception&) {
            // Unreadable settings do not prevent a recording; it goes ahead without a named
            // device.
            device.reset();
        }
    }
    co_return co_await _startRecording(std::move(device), enableRealtime);
}

QCoro::Task<std::optional<QString>> AudioRecorderService::_startRecording(std::optional<AudioInputDevice> device,
                                                                          bool enableRealtime) {
    _clearFailure();
    const bool permitted = co_await _recorder->hasPermission();
    if (!permitted) {
        _fail(RecorderFailure::permissionDenied, permissionDenied);
        co_return std::nullopt;
    }
    sessionPeakLevel = 0;
    _pcmLevel = 0;
    const QDir directory(co_await _directories());
    // Both formats share this base name, so a fallback keeps the UUID of the failed realtime
    // attempt and changes only the extension.
    const QString base = QStringLiteral("quillora_") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    bool realtime = enableRealtime;
    if (realtime) realtime = co_await _shouldUseRealtime();
    if (realtime) {
        const QString wavPath = directory.filePath(base + QStringLiteral(".wav"));
        // C++ does not allow `co_await` inside a catch handler, so the error text is carried out
        // of it and the cleanup is awaited afterwards.
        std::optional<QString> failure;
        try {
            co_await _startRealtimeRecording(wavPath, device);
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        if (!failure) co_return wavPath;
        print(QStringLiteral("Realtime unavailable, recording for batch fallback: ") + *failure);
        // This has to finish before the file recording starts: the recorder runs one recording at
        // a time, and the cleanup also resets the capture state that the code below sets anew.
        co_await _cleanupFailedPcmRecording(wavPath);
    }

    const QString path = directory.filePath(base + QStringLiteral(".m4a"));
    _isRealtimeCapture = false;
    if (device) print(QStringLiteral("Using input device: %1 (%2)").arg(device->label, device->id));
    std::optional<RecorderPlatformError> startError;
    try {
        co_await _recorder->start(RecordConfig::fileRecording(device), path);
    } catch (const RecorderPlatformError& error) {
        startError = error;
    }
    if (!startError) {
        _currentPath = path;
        co_return path;
    }
    // The error code by itself is not enough. Only if the device list is empty as well does the
    // start end with `noInputDevice` and no path; every other platform error is thrown to the
    // caller.
    bool noInputDevice = startError->code == QLatin1String("Record");
    if (noInputDevice) noInputDevice = co_await _isNoInputDeviceError();
    if (noInputDevice) {
        print(QStringLiteral("No input device: ") + startError->fullText());
        _fail(RecorderFailure::noInputDevice, platformErrorText(*startError));
        co_return std::nullopt;
    }
    throw *startError;
}

QCoro::Task<void> AudioRecorderService::prepareRecording() {
    // A realtime capture streams PCM and writes no encoded file.
    const bool realtime = co_await _shouldUseRealtime();
    if (!realtime) _recorder->prepare();
}

void AudioRecorderService::endCapture() {
    // A realtime capture has no encoded file to finish early, so its audio goes on until
    // `stopRecording`.
    if (_currentPath && !_isRealtimeCapture) _recorder->endCapture();
}

// Each condition must hold, and the settings are read one after another only while the answer can
// still be yes. `prepareRecording` and the start ask separately, so a setting changed between them
// still counts for the start.
QCoro::Task<bool> AudioRecorderService::_shouldUseRealtime() {
    if (realtimeDisabled || !_realtime || !_settings) co_return false;
    const bool autoTranscribe = co_await _settings->getAutoTranscribe();
    if (!autoTranscribe) co_return false;
    const QString provider = co_await _settings->getTranscriptionProviderName();
    if (provider != QLatin1String("elevenlabs")) co_return false;
    const QString model = co_await _settings->getElevenLabsModel();
    co_return model == QLatin1String("scribe_v2_realtime");
}

// Opens the session, then the raw file, then the stream, so both receivers exist before the first
// chunk. An exception at any step leaves the earlier ones in place, and the caller has to undo
// them with `_cleanupFailedPcmRecording`.
QCoro::Task<void> AudioRecorderService::_startRealtimeRecording(QString wavPath,
                                                                std::optional<AudioInputDevice> device) {
    const QString language = co_await _settings->getDefaultLanguage();
    co_await _realtime->startSession(wavPath, language);

    _pcmDone = false;
    // The samples go to a file beside the target, such as `x.wav.pcm` for `x.wav`, because the WAV
    // header needs the data length, which is known only at the end.
    _pcmPath = wavPath + QStringLiteral(".pcm");
    _pcmSink = std::make_unique<QFile>(*_pcmPath);
    if (!_pcmSink->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(("Cannot write " + *_pcmPath + ": " + _pcmSink->errorString()).toStdString());
    // Listening before the start, so the first chunk cannot slip past.
    _pcmSubscribed = true;
    co_await _recorder->startStream(RecordConfig::pcmStream(device));
    // Set only after the stream has started, so a failed start never looks like an active
    // recording.
    _isRealtimeCapture = true;
    _currentPath = wavPath;
}

void AudioRecorderService::_onPcmChunk(const QByteArray& chunk) {
    if (!_pcmSubscribed) return;  // a level test's stream is not recorded
    // Every chunk is still written while the sink exists, but a write error is recorded only if no
    // earlier error is stored, which keeps the first cause. The level and the realtime session get
    // the chunk either way.
    if (_pcmSink && _pcmSink->write(chunk) != chunk.size() && !lastError)
        _fail(RecorderFailure::notSaved, QStringLiteral("Could not write the recording: ") + _pcmSink->errorString());
    _trackPcmAmplitude(chunk);
    if (_realtime) _realtime->addAudio(chunk);
}

void AudioRecorderService::_trackPcmAmplitude(const QByteArray& chunk) {
    // Scales a 16-bit peak to the range from 0 to 1: a peak of 16384 gives 0.5.
    _pcmLevel = PcmLevel::peak(chunk) / 32768.0;
    if (_pcmLevel > sessionPeakLevel) sessionPeakLevel = _pcmLevel;
}

void AudioRecorderService::_completePcmDone() {
    // An error, the end of the stream and the state reset can all arrive for one capture; the flag
    // lets only the first of them emit the signal.
    if (_pcmDone) return;
    _pcmDone = true;
    Q_EMIT _pcmFinished();
}

QCoro::Task<std::optional<QString>> AudioRecorderService::stopRecording() {
    if (_isRealtimeCapture) co_return co_await _stopRealtimeRecording();
    std::optional<QString> path;
    try {
        path = co_await _recorder->stop();
    } catch (const RecorderPlatformError& error) {
        // A file that could not be finished (a full disk) is no recording; the caller
        // reports the failure instead of saving a note for it.
        _fail(RecorderFailure::notSaved, platformErrorText(error));
    }
    // Cleared after a failed stop too, so the next start does not take this recording for one that
    // may still be running.
    _currentPath.reset();
    co_return path;
}

QCoro::Task<std::optional<QString>> AudioRecorderService::_stopRealtimeRecording() {
    const std::optional<QString> wavPath = _currentPath;
    std::exception_ptr failure;
    try {
        co_await _recorder->stop();
        // Chunks may still arrive after the stop, so the end of the stream is awaited, with a
        // limit of two seconds. If it has already ended, the signal is past and waiting for it
        // would be in vain.
        if (!_pcmDone) co_await SignalWait(this, &AudioRecorderService::_pcmFinished, std::chrono::seconds(2));
        _pcmSubscribed = false;
        // Closing flushes the buffered samples, so that `writePcmWav` sees the full file length.
        _closePcmSink();
        if (wavPath && _pcmPath) {
            std::optional<RecorderFailureError> writeError;
            try {
                writePcmWav(*_pcmPath, *wavPath);
            } catch (const RecorderFailureError& error) {
                writeError = error;
            }
            if (writeError) {
                _fail(writeError->cause(), errorText(*writeError));
                // Without a WAV file no job can claim the text, so the session is aborted here
                // instead of finished. The failure was copied out of its handler because this call
                // is awaited.
                if (_realtime) co_await _realtime->abort();
                if (QFile::exists(*wavPath)) QFile::remove(*wavPath);
                _resetCaptureState();
                co_return std::nullopt;
            }
        }
        // The session keeps its text under the WAV path for the queued job to claim.
        if (_realtime) co_await _realtime->finish();
        _resetCaptureState();
        co_return wavPath;
    } catch (...) {
        failure = std::current_exception();
    }
    // The state is reset before the exception goes on, so the service does not stay in realtime
    // mode and a new recording can start.
    _resetCaptureState();
    std::rethrow_exception(failure);
}

// Undoes whatever part of a realtime start was reached. Stopping the recorder and aborting the
// session have handlers of their own, so a failure in one does not keep the other steps from
// running.
QCoro::Task<void> AudioRecorderService::_cleanupFailedPcmRecording(QString wavPath) {
    try {
        const bool recording = co_await _recorder->isRecording();
        if (recording) co_await _recorder->stop();
    } catch (const std::exception& error) {
        print(QStringLiteral("Cleanup: stopping failed: ") + errorText(error));
    }
    _pcmSubscribed = false;
    _closePcmSink();
    try {
        if (_realtime) co_await _realtime->abort();
    } catch (const std::exception& error) {
        print(QStringLiteral("Cleanup: aborting the realtime session failed: ") + errorText(error));
    }
    // Copied because the reset below clears the member, while the file can be deleted only after
    // its sink is closed.
    const std::optional<QString> pcmPath = _pcmPath;
    _resetCaptureState();
    if (QFile::exists(wavPath)) QFile::remove(wavPath);
    if (pcmPath && QFile::exists(*pcmPath)) QFile::remove(*pcmPath);
}

void AudioRecorderService::_closePcmSink() {
    if (!_pcmSink) return;
    _pcmSink->flush();
    _pcmSink->close();
}

void AudioRecorderService::_resetCaptureState() {
    _pcmSubscribed = false;
    _closePcmSink();
    _pcmSink.reset();
    _pcmPath.reset();
    // Wakes a stop that may still be waiting for the end of the stream.
    _completePcmDone();
    _isRealtimeCapture = false;
    _currentPath.reset();
}

// `dataLength` counts the PCM bytes without the header. The fixed format values have to agree with
// the stream that `RecordConfig::pcmStream` requests, or the samples would play back wrongly.
QByteArray AudioRecorderService::buildPcmWavHeader(quint32 dataLength) {
    const auto header = WavHeader::build(dataLength, 16000, 1);
    return QByteArray(reinterpret_cast<const char*>(header.data()), header.size());
}

void AudioRecorderService::writePcmWav(const QString& pcmPath, const QString& wavPath) {
    QFile pcm(pcmPath);
    const qint64 length = pcm.size();
    // `QFile::size` answers 0 for a missing file, so a capture that never wrote anything and an
    // empty one both end as `noAudio`.
    if (length <= 0) {
        pcm.remove();
        throw RecorderFailureError(RecorderFailure::noAudio, noAudioCaptured);
    }
    // The raw capture stays on disk: a recording this long is not thrown away.
    if (!WavHeader::fits(static_cast<quint64>(length)))
        throw RecorderFailureError(RecorderFailure::tooLong,
                                   QStringLiteral("The recording is too long for a WAV file (more than 4 GiB of audio)"));
    if (!pcm.open(QIODevice::ReadOnly))
        throw RecorderFailureError(RecorderFailure::notSaved, "Cannot read " + pcmPath + ": " + pcm.errorString());
    QFile wav(wavPath);
    bool ok = wav.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              wav.write(buildPcmWavHeader(static_cast<quint32>(length))) == WavHeader::size;
    // Copies in blocks of 1 MiB, so a long recording is never held in memory whole; 2.5 MiB takes
    // three rounds. An empty block before the end means that reading failed, and it ends the loop
    // as an error.
    while (ok && !pcm.atEnd()) {
        const QByteArray block = pcm.read(1 << 20);
        ok = !block.isEmpty() && wav.write(block) == block.size();
    }
    // Flushed explicitly because `close` ignores flush errors, and a full disk may show up only
    // here.
    ok = ok && wav.flush();
    // Taken before `close`, which clears the error text.
    const QString wavError = wav.errorString();
    wav.close();
    pcm.close();
    if (!ok) {
        // Only the incomplete WAV is removed; the raw samples stay on disk.
        wav.remove();
        throw RecorderFailureError(RecorderFailure::notSaved, "Cannot write " + wavPath + ": " + wavError);
    }
    // The raw file goes only once the WAV has been written completely.
    pcm.remove();
}

QCoro::Task<double> AudioRecorderService::getAmplitude() {
    double level = 0;
    if (_isRealtimeCapture) {
        level = _pcmLevel;
    } else {
        const double db = co_await _recorder->currentAmplitude();
        // Maps -160 to 0 dBFS linearly onto 0 to 1: -40 dB gives (-40 + 160) / 160 = 0.75. Levels
        // above 0 dB are capped at 1, and a NaN, an infinity or -160 itself leaves the level at 0.
        if (std::isfinite(db) && db > -160) level = std::clamp((db + 160) / 160, 0.0, 1.0);
    }
    if (level > sessionPeakLevel) sessionPeakLevel = level;
    co_return level;
}

QCoro::Task<bool> AudioRecorderService::isRecording() { co_return co_await _recorder->isRecording(); }

QCoro::Task<bool> AudioRecorderService::hasPermission() { co_return co_await _recorder->hasPermission(); }

QCoro::Task<QList<AudioInputDevice>> AudioRecorderService::listDevices() {
    try {
        const auto devices = co_await _recorder->listInputDevices();
        print(QStringLiteral("Found %1 input devices").arg(devices.size()));
        for (const auto& device : devices) print(QStringLiteral("  - %1 (%2)").arg(device.label, device.id));
        co_return devices;
    } catch (const std::exception& error) {
        // A failed listing yields an empty list, just as a system without microphones does;
        // `hasInputDevice` records the failure so that the two can be told apart.
        print(QStringLiteral("Listing input devices failed: ") + errorText(error));
    }
    co_return {};
}

QCoro::Task<bool> AudioRecorderService::hasInputDevice() {
    try {
        const QList<AudioInputDevice> devices = co_await _recorder->listInputDevices();
        co_return !devices.isEmpty();
    } catch (const std::exception& error) {
        print(QStringLiteral("Listing input devices failed: ") + errorText(error));
        _fail(RecorderFailure::devicesUnreadable, errorText(error));
    }
    co_return false;
}

// A failed listing counts as "no", so `_startRecording` throws the original start error instead of
// claiming that no microphone exists.
QCoro::Task<bool> AudioRecorderService::_isNoInputDeviceError() {
    try {
        co_return (co_await _recorder->listInputDevices()).isEmpty();
    } catch (const std::exception&) {
    }
    co_return false;
}

QCoro::Task<MicrophoneLevelTestSession*> AudioRecorderService::startMicrophoneLevelTest(
    std::optional<AudioInputDevice> device) {
    // The recorder is shared, so a test is refused while a recording starts, while another test is
    // in any phase, or while the microphone could not be released.
    if (_isStarting || _levelTestReleasePending || _levelTestStarting || _levelTestActive || _levelTestStopping)
        co_return nullptr;
    _levelTestStarting = true;
    // `stopMicrophoneLevelTest` raises this counter to cancel a start under way. If the start took
    // 5 and a stop makes it 6, the comparison after the next suspension fails and the start gives
    // up.
    const int generation = ++_levelTestGeneration;
    _clearFailure();
    // Runs on every way out. The flag is cleared before the signal, so a waiting stop resumes with
    // the start already settled.
    auto settle = qScopeGuard([this] {
        _levelTestStarting = false;
        Q_EMIT _levelTestStartSettled();
    });

    bool streaming = false;
    std::optional<QString> failure;
    try {
        const bool recording = co_await _recorder->isRecording();
        if (recording) co_return nullptr;
        const bool permitted = co_await _recorder->hasPermission();
        if (!permitted) {
            _fail(RecorderFailure::permissionDenied, permissionDenied);
            co_return nullptr;
        }
        if (generation != _levelTestGeneration) co_return nullptr;
        co_await _recorder->startStream(RecordConfig::pcmStream(device));
        // Remembers that the microphone is open, so that a later exception leads to a stop below,
        // while a failed opening does not.
        streaming = true;
        if (generation != _levelTestGeneration) {
            // A stop came in while the microphone opened: give it back at once.
            try {
                co_await _recorder->stop();
            } catch (const std::exception&) {
            }
            co_return nullptr;
        }
        // Deletion is deferred to the event loop, so a slot of the old session that is still on
        // the stack can return first.
        if (_levelTestSession) _levelTestSession->deleteLater();
        _levelTestSession = new MicrophoneLevelTestSession(_recorder.get(), this);
        _levelTestActive = true;
        co_return _levelTestSession.data();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (failure) _fail(RecorderFailure::captureFailed, *failure);
    if (streaming) {
        try {
            co_await _recorder->stop();
        } catch (const std::exception&) {
        }
    }
    co_return nullptr;
}

QCoro::Task<void> AudioRecorderService::stopMicrophoneLevelTest() {
    // A second caller waits for the stop under way instead of releasing the recorder twice. Only
    // the first caller receives an exception.
    if (_levelTestStopping) {
        co_await SignalWait(this, &AudioRecorderService::_levelTestStopFinished);
        co_return;
    }
    _levelTestStopping = true;
    ++_levelTestGeneration;
    std::exception_ptr failure;
    try {
        // A start in progress must settle first; only then does `_levelTestActive` tell whether
        // there is still a microphone to release.
        if (_levelTestStarting) co_await SignalWait(this, &AudioRecorderService::_levelTestStartSettled);
        if (_levelTestActive) {
            _levelTestActive = false;
            co_await _releaseMicrophoneLevelTestRecorder();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The session is ended and waiting callers are woken before the exception is rethrown, so a
    // failed release does not leave them hanging.
    if (_levelTestSession) _levelTestSession->end();
    _levelTestStopping = false;
    Q_EMIT _levelTestStopFinished();
    if (failure) std::rethrow_exception(failure);
}

// Tries a stop first and a cancel if that throws; either one is enough. When both fail,
// `_levelTestReleasePending` blocks further tests until a later `startRecording` manages the
// release, and the exception carries both error texts.
QCoro::Task<void> AudioRecorderService::_releaseMicrophoneLevelTestRecorder() {
    QString stopError;
    try {
        co_await _recorder->stop();
        _levelTestReleasePending = false;
        co_return;
    } catch (const std::exception& error) {
        stopError = errorText(error);
    }
    QString cancelError;
    try {
        co_await _recorder->cancel();
        _levelTestReleasePending = false;
        co_return;
    } catch (const std::exception& error) {
        cancelError = errorText(error);
    }
    _levelTestReleasePending = true;
    _fail(RecorderFailure::microphoneNotReleased, QStringLiteral("Could not release the microphone: ") + stopError +
                                                      QStringLiteral("; cancel failed: ") + cancelError);
    throw RecorderFailureError(RecorderFailure::microphoneNotReleased, *lastError);
}

void AudioRecorderService::_fail(RecorderFailure cause, const QString& text) {
    lastError = text;
    lastFailure = cause;
}

void AudioRecorderService::_clearFailure() {
    lastError.reset();
    lastFailure.reset();
}

void AudioRecorderService::onRecordingStopped(std::optional<QString> path, int durationSeconds) {
    // Cleared before the callback runs, so a new recording started from there does not meet the
    // old path.
    _currentPath.reset();
    if (recordingStoppedCallback) recordingStoppedCallback(std::move(path), durationSeconds);
}

void AudioRecorderService::setRecordingChannel(MethodChannel* channel) {
    if (!channel) return;
    // The token travels with the raw pointer because the channel may keep this handler longer than
    // the service lives.
    channel->setMethodCallHandler([alive = guard_.token(), self = this](MethodCall call) {
        return answerRecordingCall(alive, self, std::move(call));
    });
}

// Other method names are answered with success and ignored. A missing path stays empty and a
// missing duration becomes 0.
MethodResponse AudioRecorderService::handleRecordingCall(const MethodCall& call) {
    if (call.method != "onRecordingStopped") return MethodResponse::success();
    std::optional<QString> path;
    int duration = 0;
    if (const EncodableValue* value = call.arguments.find("path"))
        if (const auto text = value->toString()) path = QString::fromStdString(*text);
    if (const EncodableValue* value = call.arguments.find("duration"))
        if (const auto seconds = value->toInteger())
            duration = static_cast<int>(std::clamp<int64_t>(*seconds, 0, std::numeric_limits<int>::max()));
    onRecordingStopped(std::move(path), duration);
    return MethodResponse::success();
}

}  // namespace quillora
