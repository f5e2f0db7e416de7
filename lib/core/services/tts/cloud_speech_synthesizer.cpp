#include "core/services/tts/cloud_speech_synthesizer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QCoroNetworkReply>
#include <stdexcept>

#include "core/services/llm/ordered_json.h"
#include "core/helpers/single_send_body.h"
#include "core/utils/secret_redactor.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("TTS"));
const QByteArray kJson = QByteArrayLiteral("application/json");

// `base` with `path` (already percent-encoded) appended to any path prefix it has.
QUrl joined(const QUrl& base, const QString& encodedPath) {
    QUrl url = base;
    QString prefix = url.path(QUrl::FullyEncoded);
    while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
    url.setPath(prefix + encodedPath, QUrl::StrictMode);
    return url;
}

QString providerLabel(TtsProvider provider) {
    return provider == TtsProvider::elevenlabs ? QStringLiteral("ElevenLabs") : QStringLiteral("OpenAI");
}

}  // namespace

CloudSpeechSynthesizer::CloudSpeechSynthesizer(TtsEndpoints endpoints)
    : endpoints_(std::move(endpoints)), network_(std::make_unique<QNetworkAccessManager>()) {}

CloudSpeechSynthesizer::~CloudSpeechSynthesizer() { close(); }

void CloudSpeechSynthesizer::close() {
    // Aborting lets each waiting request resume with a failure before its client goes.
    const QList<QNetworkReply*> pending = inFlight_;
    for (QNetworkReply* reply : pending) reply->abort();
    network_.reset();
}

QCoro::Task<std::optional<QByteArray>> CloudSpeechSynthesizer::synthesize(SpeechRequest request) {
    if (request.apiKey.isEmpty()) co_return std::nullopt;
    auto sending = send(std::move(request));
    co_return co_await sending;
}

QCoro::Task<std::optional<QByteArray>> CloudSpeechSynthesizer::send(SpeechRequest request) {
    if (!network_) throw std::runtime_error("The speech client is closed");
    const QString label = providerLabel(request.provider);
    QNetworkRequest http;
    QByteArray body;
    if (request.provider == TtsProvider::elevenlabs) {
        // The voice id is a path segment: encoded whole so it cannot leave it, and
        // never a step up or in place.
        if (request.voice == QLatin1String(".") || request.voice == QLatin1String(".."))
            throw std::runtime_error("The voice id is not valid");
        const QString voice = QString::fromLatin1(QUrl::toPercentEncoding(request.voice));
        http.setUrl(joined(endpoints_.elevenLabs, QStringLiteral("/v1/text-to-speech/") + voice + QStringLiteral("/stream")));
        http.setRawHeader("xi-api-key", request.apiKey.toUtf8());
        body = OrderedJson::object({{QStringLiteral("text"), OrderedJson::string(request.text)},
                                    {QStringLiteral("model_id"), OrderedJson::string(request.modelId)}});
    } else {
        http.setUrl(joined(endpoints_.openai, QStringLiteral("/v1/audio/speech")));
        http.setRawHeader("Authorization", "Bearer " + request.apiKey.toUtf8());
        body = OrderedJson::object({{QStringLiteral("model"), OrderedJson::string(QStringLiteral("tts-1"))},
                                    {QStringLiteral("voice"), OrderedJson::string(request.voice)},
                                    {QStringLiteral("input"), OrderedJson::string(request.text)}});
    }
    http.setRawHeader("Content-Type", kJson);
    kLog.debug(QStringLiteral(" %1 TTS: %2 chars, voice=%3").arg(label).arg(request.text.size()).arg(request.voice));

    QNetworkReply* raw = SingleSendBody::sendKeyed(*network_, http, "POST", body);
    // The client may go (close) while the reply is awaited; its replies go with it.
    const QPointer<QNetworkReply> alive(raw);
    const auto release = qScopeGuard([alive] {
        if (alive) alive->deleteLater();
    });
    inFlight_.append(raw);
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, raw, [&timedOut, raw] {
        timedOut = true;
        raw->abort();
    });
    timer.start(endpoints_.timeout);
    if (!raw->isFinished()) co_await raw;
    timer.stop();
    inFlight_.removeAll(raw);
    if (!alive) throw std::runtime_error("The speech client is closed");

    const QStringList secrets{request.apiKey};
    if (timedOut) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(endpoints_.timeout).count();
        throw std::runtime_error(QStringLiteral("%1 TTS timed out after %2s").arg(label).arg(seconds).toStdString());
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || (raw->error() != QNetworkReply::NoError && raw->error() < QNetworkReply::ContentAccessDenied)) {
        throw std::runtime_error(
            SecretRedactor::redact(QStringLiteral("Network error: ") + SingleSendBody::errorText(*raw), secrets)
                .toStdString());
    }
    const QByteArray payload = raw->readAll();
    if (status.toInt() != 200) {
        kLog.error(QStringLiteral(" %1 TTS failed: %2 %3")
                       .arg(label)
                       .arg(status.toInt())
                       .arg(Logger::truncate(SecretRedactor::redact(QString::fromUtf8(payload), secrets), 500)));
        co_return std::nullopt;
    }
    co_return payload;
}

}  // namespace quillora
