/*
 * Wires the transcription service to a local HTTP server that stands in for the provider, so a
 * test exercises the real request and response path without leaving the machine. The constructor
 * starts the server, scripts its answer, fills in the settings and endpoints and only then builds
 * the service from them. A test should check `listening()` before it transcribes.
 */
#pragma once

#include "core/network/network_thread.h"
#include <memory>

#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"
#include "core/services/transcription/fake_local_transcription_engines.h"
#include "core/services/transcription/fake_transcription_settings.h"
#include "core/services/transcription/unified_transcription_service.h"
#include "servers/stt_provider_server.h"

namespace quillora::test {

// The real transcription service speaking to a loopback OpenAI-style server that answers
// every recording with `text`. `listening()` is false when the server could not start.
class LoopbackSpeechToText {
public:
    static inline const QString apiKey = QStringLiteral("sk-openai-test-key-0123456789abcdefghijklmnop");

    explicit LoopbackSpeechToText(const QString& text) {
        listening_ = server.listen();
        server.respondAlways(SttProviderServer::whisperSuccess(text));
        settings.provider = TranscriptionProvider::openai;
        settings.openAiKey = apiKey;
        // Asked for after `listen()`, because the address depends on the server being started.
        endpoints.openAiBaseUrl = server.baseUrl();
        service = std::make_unique<UnifiedTranscriptionService>(settings, realtime, local, &network, endpoints);
    }
    bool listening() const { return listening_; }

    SttProviderServer server;
    FakeTranscriptionSettings settings;
    FakeLocalTranscriptionEngines local;
    ElevenLabsRealtimeTranscriptionService realtime;
    NetworkThread network;
    SpeechToTextEndpoints endpoints;
    // Declared after everything it is built from, so it is destroyed before the server, settings,
    // engines and network thread it uses.
    std::unique_ptr<UnifiedTranscriptionService> service;

private:
    bool listening_ = false;
};

}  // namespace quillora::test
