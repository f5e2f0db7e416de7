#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/tts/tts_endpoints.h"
#include "core/services/tts/tts_provider.h"

namespace quillora {

class HttpExchange;

// What one cloud utterance is made of.
struct SpeechRequest {
    TtsProvider provider = TtsProvider::openai;
    QString apiKey;
    QString voice;
    QString modelId;  // ElevenLabs only
    QString text;
};

// Turns text into MP3 audio with OpenAI's or ElevenLabs' speech endpoint. One HTTP
// client for every request; the key is scrubbed from every text it writes.
class CloudSpeechSynthesizer {
public:
    explicit CloudSpeechSynthesizer(TtsEndpoints endpoints);
    ~CloudSpeechSynthesizer();
    CloudSpeechSynthesizer(const CloudSpeechSynthesizer&) = delete;
    CloudSpeechSynthesizer& operator=(const CloudSpeechSynthesizer&) = delete;

    // The audio of a 200 reply; none without a key (no request) or for any other status
    // (logged with the body). Throws std::runtime_error on a time-out or a network failure.
    QCoro::Task<std::optional<QByteArray>> synthesize(SpeechRequest request);

    // Aborts what is in flight and ends the client; later requests throw.
    void close();

private:
    QCoro::Task<std::optional<QByteArray>> send(SpeechRequest request);

    TtsEndpoints endpoints_;
    std::unique_ptr<HttpExchange> exchange_;
};

}  // namespace quillora
