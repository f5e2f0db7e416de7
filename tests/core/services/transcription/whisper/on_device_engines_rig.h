/*
 * Builds a disposable transcription setup for tests: a temporary model folder, a stubbed whisper
 * library, a scripted Parakeet, a loopback speech server and one short recording. The engines sit
 * on top of these and the service sits on top of the engines, so a call travels from service()
 * through engines() to the bridge or the fake. Both are created on first use, so a test first
 * shapes the rig and only then transcribes. The helpers block until the coroutine ends and hand
 * back its result, or the exception it threw.
 */
#pragma once

#include "../fake_transcription_settings.h"
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"
#include "core/services/transcription/on_device_transcription_engines.h"
#include "core/services/transcription/parakeet_exception.h"
#include "core/services/transcription/parakeet_transcriber.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/services/transcription/unified_transcription_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/transcription/whisper/whisper_library.h"
#include "servers/stt_provider_server.h"
#include "support/task_waiter.h"
#include "wav_fixture.h"
#include "whisper_stub_control.h"

#include "core/network/network_thread.h"
#include <QTemporaryDir>
#include <functional>
#include <stdexcept>

namespace quillora::test {

// Parakeet that answers a text or throws what the test sets.
class FakeParakeet : public ParakeetTranscriber {
public:
    // The blanks and the line break around the words let a test see whether the caller trims the
    // text.
    std::function<QString()> answer = [] { return QStringLiteral("  parakeet words \n"); };
    QStringList paths;
    QCoro::Task<QString> transcribe(QString audioPath) override {
        // Recorded before answer() runs, so a call that throws still leaves its path here.
        paths.append(audioPath);
        const QString text = answer();
        co_return text;
    }
};

// The on-device engines over the whisper.cpp stand-in, a model folder of our own, a
// WAV recording, and the transcription service in front of them with a loopback cloud.
class OnDeviceEnginesRig {
public:
    OnDeviceEnginesRig() {
        // EXPECT instead of ASSERT: gtest's fatal assertions return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(server.listen());
        settings.groqKey = QStringLiteral("gsk_test_key_0123456789abcdefghijklmnopqrst");
        settings.openAiKey = QStringLiteral("sk-test-key-0123456789abcdefghijklmnopqrstu");
        endpoints.openAiBaseUrl = server.baseUrl();
        endpoints.groqBaseUrl = server.baseUrl();
        endpoints.elevenLabsBaseUrl = server.baseUrl();
        const QString models = dir.path();
        bridge = std::make_shared<WhisperBridge>(std::make_shared<WhisperLibrary>(QStringList{WhisperStubControl::path()}),
                                                 [models] { return models; });
        recording = dir.filePath(QStringLiteral("quillora_note.wav"));
        WavFixture::write(recording, WavFixture::mono16k(WavFixture::samples({100, 200, 300, 400})));
    }

    // The chosen model's file with `bytes` bytes.
    void placeModel(qint64 bytes, WhisperModel model = WhisperModel::base) {
        QFile file(bridge->getPath(model));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(bytes));
    }

    // The first call fixes the bridge and the Parakeet pointer. Replacing `bridge` or setting
    // `parakeetMissing` later has no effect on engines that already exist, whereas parakeet.answer
    // can change at any time.
    OnDeviceTranscriptionEngines& engines() {
        if (!_engines) _engines = std::make_unique<OnDeviceTranscriptionEngines>(settings, bridge, parakeetMissing ? nullptr : &parakeet);
        return *_engines;
    }
    UnifiedTranscriptionService& service() {
        if (!_service) _service = std::make_unique<UnifiedTranscriptionService>(settings, realtime, engines(), &network, endpoints);
        return *_service;
    }

    // An empty path stands for the rig's own recording.
    TranscriptionResult whisper(const QString& language = QStringLiteral("auto"), QString path = {}) {
        return TaskWaiter::wait(engines().transcribeWhisperLocal(path.isEmpty() ? recording : path, language));
    }
    TranscriptionException whisperFailure(const QString& language = QStringLiteral("auto"), QString path = {}) {
        try {
            whisper(language, path);
        } catch (const TranscriptionException& e) {
            return e;
        }
        ADD_FAILURE() << "whisper succeeded";
        return TranscriptionException(QStringLiteral("<none>"));
    }
    std::optional<TranscriptionResult> transcribe(const QString& language = QStringLiteral("auto")) {
        return TaskWaiter::wait(service().transcribe(recording, language));
    }
    TranscriptionException serviceFailure() {
        try {
            transcribe();
        } catch (const TranscriptionException& e) {
            return e;
        }
        ADD_FAILURE() << "transcription succeeded";
        return TranscriptionException(QStringLiteral("<none>"));
    }
    bool modelUsable() { return TaskWaiter::wait(engines().isWhisperModelAvailable()); }

    WhisperStubControl stub;
    QTemporaryDir dir;
    SttProviderServer server;
    FakeTranscriptionSettings settings;
    ElevenLabsRealtimeTranscriptionService realtime;
    NetworkThread network;
    SpeechToTextEndpoints endpoints;
    std::shared_ptr<WhisperBridge> bridge;
    FakeParakeet parakeet;
    bool parakeetMissing = false;
    QString recording;

private:
    // Declared last and in this order, so destruction starts with the service, then the engines,
    // and only then the members they were built from.
    std::unique_ptr<OnDeviceTranscriptionEngines> _engines;
    std::unique_ptr<UnifiedTranscriptionService> _service;
};

}  // namespace quillora::test
