/*
 * Builds the speech request for the chosen provider, sends it through one shared HttpExchange and
 * sorts the outcome. An ended client, a time-out and a network failure are thrown as TtsError with
 * their cause, while a reply with a status other than 200 is logged and gives no audio. Closing
 * the exchange ends a request in flight, which then comes back as cancelled.
 */
#include "core/services/tts/cloud_speech_synthesizer.h"

#include <stdexcept>

#include "core/network/http_exchange.h"
#include "core/services/llm/ordered_json.h"
#include "core/services/tts/tts_error.h"
#include "core/utils/secret_redactor.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("TTS"));
const QByteArray kJson = QByteArrayLiteral("application/json");

// `base` with `path` (already percent-encoded) appended to any path prefix it has.
QUrl joined(const QUrl& base, const QString& encodedPath) {
    QUrl url = base;
    // The prefix is read in encoded form because it is joined to an encoded path. A base path of
    // "/proxy/" is cut to "/proxy" and gives "/proxy/v1/audio/speech"; a lone "/" becomes empty,
    // so no double slash arises.
    QString prefix = url.path(QUrl::FullyEncoded);
    while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
    // StrictMode takes the escapes as they stand; DecodedMode would encode each percent sign again
    // and turn "%2F" into "%252F".
    url.setPath(prefix + encodedPath, QUrl::StrictMode);
    return url;
}

}  // namespace

CloudSpeechSynthesizer::CloudSpeechSynthesizer(TtsEndpoints endpoints)
    : endpoints_(std::move(endpoints)), exchange_(std::make_unique<HttpExchange>()) {}

CloudSpeechSynthesizer::~CloudSpeechSynthesizer() { close(); }

void CloudSpeechSynthesizer::close() { exchange_->close(); }

QCoro::Task<std::optional<QByteArray>> CloudSpeechSynthesizer::synthesize(SpeechRequest request) {
    if (request.apiKey.isEmpty()) co_return std::nullopt;
    auto sending = send(std::move(request));
    co_return co_await sending;
}

QCoro::Task<std::optional<QByteArray>> CloudSpeechSynthesizer::send(SpeechRequest request) {
    if (exchange_->isClosed()) throw TtsError(TtsFailureCause::closed, QStringLiteral("The speech client is closed"));
    const QString label = ttsProviderName(request.provider);
    QNetworkRequest http;
    QByteArray body;
    if (request.provider == TtsProvider::elevenlabs) {
        // The voice id is a path segment: encoded whole so it cannot leave it, and
        // never a step up or in place.
        if (request.voice == QLatin1String(".") || request.voice == QLatin1String(".."))
            throw TtsError(TtsFailureCause::invalidVoice, QStringLiteral("The voice id is not valid"), label);
        // A voice "a/b" becomes "a%2Fb". Dots are not escaped by this call, which is why the two
        // dot names need the test above.
        const QString voice = QString::fromLatin1(QUrl::toPercentEncoding(request.voice));
        http.setUrl(joined(endpoints_.elevenLabs, QStringLiteral("/v1/text-to-speech/") + voice + QStringLiteral("/stream")));
        http.setRawHeader("xi-api-key", request.apiKey.toUtf8());
        body = OrderedJson::object({{QStringLiteral("text"), OrderedJson::string(request.text)},
                                    {QStringLiteral("model_id"), OrderedJson::string(request.modelId)}});
    } else {
        // Every provider but ElevenLabs lands here, so callers must pass a cloud provider.
        http.setUrl(joined(endpoints_.openai, QStringLiteral("/v1/audio/speech")));
        http.setRawHeader("Authorization", "Bearer " + request.apiKey.toUtf8());
        body = OrderedJson::object({{QStringLiteral("model"), OrderedJson::string(QStringLiteral("tts-1"))},
                                    {QStringLiteral("voice"), OrderedJson::string(request.voice)},
                                    {QStringLiteral("input"), OrderedJson::string(request.text)}});
    }
    http.setRawHeader("Content-Type", kJson);
    kLog.debug(QStringLiteral(" %1 TTS: %2 chars, voice=%3").arg(label).arg(request.text.size()).arg(request.voice));

    const std::chrono::milliseconds timeout = endpoints_.timeout;
    auto sending = exchange_->send(http, "POST", body, HttpTimeouts{timeout, std::nullopt});
    const HttpOutcome outcome = co_await sending;
    const QStringList secrets{request.apiKey};
    // This is how close() reaches a request that was already waiting.
    if (outcome.kind == HttpOutcomeKind::cancelled)
        throw TtsError(TtsFailureCause::closed, QStringLiteral("The speech client is closed"), label);
    if (outcome.kind == HttpOutcomeKind::timedOut) {
        // Whole seconds, rounded down: 1500 ms is reported as 1, the default as 30.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
        throw TtsError(TtsFailureCause::timedOut, QStringLiteral("%1 TTS timed out after %2s").arg(label).arg(seconds), label,
                       static_cast<int>(seconds));
    }
    if (!outcome.answered())
        throw TtsError(TtsFailureCause::unreachable,
                       SecretRedactor::redact(QStringLiteral("Network error: ") + outcome.errorText, secrets), label);
    const QByteArray& payload = outcome.body;
    if (outcome.status != 200) {
        // The reply may repeat the key, so it is redacted before it is cut to length; cutting
        // first could leave part of a key that no longer matches.
        kLog.error(QStringLiteral(" %1 TTS failed: %2 %3")
                       .arg(label)
                       .arg(outcome.status)
                       .arg(Logger::truncate(SecretRedactor::redact(QString::fromUtf8(payload), secrets), 500)));
        co_return std::nullopt;
    }
    // An empty body with status 200 comes back as an empty array, not as nullopt, so callers must
    // test for both.
    co_return payload;
}

}  // namespace quillora
