/*
 * Gives a test a complete transcription service in which the three cloud base addresses all point
 * at one loopback server, so the provider in the settings decides which protocol that server sees.
 * A test adjusts the public settings, fakes and server answers, then calls transcribe() for a
 * result or failure() for the exception. Both go through service(), which builds the service on
 * first use, so changes to the endpoints belong before that call.
 */
#pragma once

#include "qt_test_printers.h"
#include "support/coro_wait.h"
#include "core/network/network_thread.h"
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/services/transcription/unified_transcription_service.h"
#include "fake_local_transcription_engines.h"
#include "fake_transcription_settings.h"
#include "servers/stt_provider_server.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace quillora::test {

// A transcription service wired to one loopback provider server, fake settings with keys
// present, fake local engines and a temporary recordings folder.
class TranscriptionTestRig {
public:
    static inline const QString kOpenAiKey = QStringLiteral("sk-openai-test-key-0123456789abcdefghijklmnop");
    static inline const QString kGroqKey = QStringLiteral("gsk_groq_test_key_0123456789abcdefghijklmnop");
    static inline const QString kElevenLabsKey = QStringLiteral("xi_eleven_test_key_0123456789abcdefghijklmno");

    TranscriptionTestRig() {
        EXPECT_TRUE(server.listen());
        settings.openAiKey = kOpenAiKey;
        settings.groqKey = kGroqKey;
        settings.elevenLabsKey = kElevenLabsKey;
        endpoints.openAiBaseUrl = server.baseUrl();
        endpoints.groqBaseUrl = server.baseUrl();
        endpoints.elevenLabsBaseUrl = server.baseUrl();
        endpoints.headTimeoutMs = 1500;
        endpoints.bodyTimeoutMs = 1500;
        // 4 + 196 = 200 bytes, well above the 44 that the service refuses as an empty recording.
        audioBytes = QByteArray("RIFF") + QByteArray(196, '\x5a');
        audioPath = writeAudio(QStringLiteral("quillora_test.m4a"), audioBytes);
    }

    UnifiedTranscriptionService& service() {
        if (!_service) _service = std::make_unique<UnifiedTranscriptionService>(settings, realtime, local, &network, endpoints);
        return *_service;
    }

    // The file is closed when it goes out of scope, so the bytes are written out by the time the
    // caller uses the path. A name used twice replaces the earlier file.
    QString writeAudio(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::optional<TranscriptionResult> transcribe(std::optional<QString> language = QStringLiteral("auto"), bool forceDiarize = false,
                                                  bool useRealtimeResult = false, QString path = {}) {
        return waitForTask(service().transcribe(path.isEmpty() ? audioPath : path, language, forceDiarize, useRealtimeResult));
    }

    // The TranscriptionException the call fails with; a test failure when it succeeds.
    TranscriptionException failure(std::optional<QString> language = QStringLiteral("auto"), QString path = {}) {
        // A call that returns an empty result counts as success here, and an exception of another
        // type passes through to the test.
        try {
            transcribe(language, false, false, path);
        } catch (const TranscriptionException& e) {
            return e;
        }
        ADD_FAILURE() << "transcription succeeded";
        // ADD_FAILURE does not leave the function, so the caller still needs an object to compare.
        return TranscriptionException(QStringLiteral("no failure"));
    }

    SttProviderServer server;
    FakeTranscriptionSettings settings;
    FakeLocalTranscriptionEngines local;
    ElevenLabsRealtimeTranscriptionService realtime;
    NetworkThread network;
    SpeechToTextEndpoints endpoints;
    QTemporaryDir dir;
    QByteArray audioBytes;
    QString audioPath;

private:
    // Declared last and so destroyed first, while the settings, engines and network it was built
    // with still exist.
    std::unique_ptr<UnifiedTranscriptionService> _service;
};

}  // namespace quillora::test
