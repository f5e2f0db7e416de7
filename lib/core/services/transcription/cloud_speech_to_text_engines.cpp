/*
 * Turns one audio file into text through a cloud request. The OpenAI and Groq paths differ only in
 * name, key, model and address and share transcribeWhisperStyle; the ElevenLabs path may first
 * take a finished live transcript, and can add speaker labels. All three check the key before the
 * file, send through the same helper, throw on any status but 200, and report an unreadable answer
 * as a connection error. Key and model settings are asked for on each call rather than kept here.
 */
#include "core/services/transcription/cloud_speech_to_text_engines.h"

#include "core/services/transcription/diarized_transcript_formatter.h"
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"
#include "core/services/transcription/speech_to_text_language.h"
#include "core/services/transcription/speech_to_text_uploader.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/services/transcription/transcription_settings.h"
#include "core/utils/logger.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include "core/network/network_thread.h"
#include <QJsonDocument>
#include <QJsonObject>

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("STT"));
const QString kRealtimeModel = QStringLiteral("scribe_v2_realtime");
const QString kBatchModel = QStringLiteral("scribe_v2");

using Cause = TranscriptionFailure::Cause;

// The sanitized text goes into both the coded cause and the message, so the raw description
// reaches neither.
TranscriptionException connectionError(const char* description) {
    const QString text = Logger::sanitize(QString::fromUtf8(description));
    return TranscriptionException::because({Cause::connectionFailed, {text}}, QStringLiteral("Connection error: ") + text);
}

// `provider` as the user-facing texts name it.
void requireKey(const std::optional<QString>& key, const QString& provider) {
    if (!key || key->isEmpty())
        throw TranscriptionException::because({Cause::apiKeyMissing, {provider}}, provider + QStringLiteral(" API key is not set"));
}

// A directory fails this test just as a missing path does. It runs before the upload is built, so
// no request is spent on a path that cannot be read as a file.
void requireFile(const QString& audioPath) {
    if (!QFileInfo(audioPath).isFile()) throw TranscriptionException::audioFileMissing(audioPath);
}

// Both failures use the transport error type because the callers' catch blocks convert exactly
// that type into the connection error. Valid JSON that is an array is refused too, since members
// are looked up by name afterwards.
QJsonObject parseObject(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw SpeechToTextTransportError("malformed JSON response: " + error.errorString().toStdString());
    if (!doc.isObject()) throw SpeechToTextTransportError("malformed JSON response: not an object");
    return doc.object();
}

// A member that must be text when present; absent or null give the empty text.
QString textMember(const QJsonObject& object, const QString& name) {
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) return {};
    // A number or an object here is an error rather than an empty text, so a changed response
    // shape does not pass for a silent recording.
    if (!value.isString()) throw SpeechToTextTransportError("malformed JSON response: \"" + name.toStdString() + "\" is not text");
    return value.toString();
}

// Sends the upload and turns a missing or unreadable answer into the connection error.
QCoro::Task<SpeechToTextUploader::Response> send(const SpeechToTextUploader& uploader, QUrl url,
                                                 SpeechToTextUploader::Fields headers, SpeechToTextUploader::Fields fields,
                                                 QString audioPath) {
    try {
        // The await has to stay inside the try: returning the uploader's task unawaited would let
        // its exception surface in the caller, past this catch. The uploader is held by reference
        // and must live until the task ends, which the callers ensure by awaiting with a local
        // one.
        co_return co_await uploader.post(url, headers, fields, audioPath);
    } catch (const SpeechToTextTransportError& e) {
        throw connectionError(e.what());
    }
}

// Lists are built outside the coroutines: g++ 12 mishandles initializer lists and
// temporaries inside a coroutine frame, so coroutines here await only named values.
QPair<QByteArray, QByteArray> field(const char* name, const QByteArray& value) { return {QByteArray(name), value}; }

SpeechToTextUploader::Fields oneField(const char* name, const QByteArray& value) {
    return SpeechToTextUploader::Fields{field(name, value)};
}

}  // namespace

// What sets one provider apart from the other in transcribeWhisperStyle. It is passed there by
// reference, so the calling coroutine keeps it as a local and awaits the call to its end.
struct CloudSpeechToTextEngines::WhisperStyleProvider {
    QString displayName;  // as the user-facing texts name it
    TranscriptionProvider provider;
    QUrl url;
};

// The settings and the realtime service are held by reference and the network by plain pointer;
// none is owned, so they must outlive this object and its running tasks.
CloudSpeechToTextEngines::CloudSpeechToTextEngines(TranscriptionSettings& settings, ElevenLabsRealtimeTranscriptionService& realtime,
                                                   NetworkThread* network, SpeechToTextEndpoints endpoints)
    : _settings(settings), _realtime(realtime), _network(network), _endpoints(std::move(endpoints)) {}

void CloudSpeechToTextEngines::openConnection(TranscriptionProvider provider) {
    const QUrl* base = nullptr;
    switch (provider) {
    case TranscriptionProvider::openai: base = &_endpoints.openAiBaseUrl; break;
    case TranscriptionProvider::groq: base = &_endpoints.groqBaseUrl; break;
    case TranscriptionProvider::elevenlabs: base = &_endpoints.elevenLabsBaseUrl; break;
    // Any other provider leaves the base null, and the check below then returns without touching
    // the network.
    default: break;
    }
    if (!base || !_network || base->host().isEmpty()) return;
    // On the uploads' own manager: only its connections serve their requests.
    const QString host = base->host();
    const bool encrypted = base->scheme() == QLatin1String("https");
    const quint16 port = quint16(base->port(encrypted ? 443 : 80));
    // Host, flag and port are captured as copies, so the posted work needs neither this object nor
    // its endpoints when it runs.
    _network->post([host, encrypted, port](QNetworkAccessManager& network) {
        if (encrypted) network.connectToHostEncrypted(host, port);
        else network.connectToHost(host, port);
    });
}

QCoro::Task<TranscriptionResult> CloudSpeechToTextEngines::transcribeOpenAI(QString audioPath, QString language) {
    const std::optional<QString> key = co_await _settings.getOpenAIApiKey();
    // Must come before the key is dereferenced below; an absent and an empty key are refused
    // alike.
    requireKey(key, QStringLiteral("OpenAI"));
    const WhisperStyleProvider provider{QStringLiteral("OpenAI"), TranscriptionProvider::openai,
                                        SpeechToTextEndpoints::join(_endpoints.openAiBaseUrl, QStringLiteral("/v1/audio/transcriptions"))};
    const QString model = QStringLiteral("whisper-1");
    const QString apiKey = *key;
    co_return co_await transcribeWhisperStyle(provider, apiKey, model, audioPath, language);
}

QCoro::Task<TranscriptionResult> CloudSpeechToTextEngines::transcribeGroq(QString audioPath, QString language) {
    const std::optional<QString> key = co_await _settings.getGroqApiKey();
    requireKey(key, QStringLiteral("Groq"));
    // Unlike OpenAI's fixed model, Groq's comes from the settings, and it is read only once a key
    // is known to exist.
    const QString model = co_await _settings.getGroqModel();
    const WhisperStyleProvider provider{QStringLiteral("Groq"), TranscriptionProvider::groq,
                                        SpeechToTextEndpoints::join(_endpoints.groqBaseUrl, QStringLiteral("/openai/v1/audio/transcriptions"))};
    const QString apiKey = *key;
    co_return co_await transcribeWhisperStyle(provider, apiKey, model, audioPath, language);
}

QCoro::Task<TranscriptionResult> CloudSpeechToTextEngines::transcribeWhisperStyle(const WhisperStyleProvider& provider, QString apiKey,
                                                                                 QString model, QString audioPath, QString language) {
    requireFile(audioPath);
    SpeechToTextUploader::Fields fields = oneField("model", model.toUtf8());
    // Without a code for this language the field is left out altogether, not sent empty.
    if (const auto code = SpeechToTextLanguage::whisperField(language)) fields.append(field("language", code->toUtf8()));

    const SpeechToTextUploader uploader(_network, _endpoints.headTimeoutMs, _endpoints.bodyTimeoutMs);
    const SpeechToTextUploader::Fields headers = oneField("Authorization", "Bearer " + apiKey.toUtf8());
    const auto response = co_await send(uploader, provider.url, headers, fields, audioPath);

    // Other success codes count as failures too. The status and the body travel in the options so
    // that the exception keeps what the provider answered.
    if (response.status != 200) {
        TranscriptionException::Options options;
        options.statusCode = response.status;
        options.details = response.body;
        // These endpoints answer 400 only for audio they cannot read.
        if (response.status == 400) options.code = TranscriptionErrorCode::unsupportedFormat;
        throw TranscriptionException::providerError(provider.displayName, options);
    }
    TranscriptionResult result;
    try {
        // An answer without a text member is a success with an empty transcript; only malformed
        // JSON, a non-object or a text member of the wrong type ends in the connection error.
        result.text = textMember(parseObject(response.body), QStringLiteral("text"));
    } catch (const SpeechToTextTransportError& e) {
        throw connectionError(e.what());
    }
    // The language the caller asked for, not one the service detected; the ElevenLabs path prefers
    // the reported one.
    result.language = language;
    // The time taken by the request, the same figure the log line reports, not the length of the
    // recording.
    result.durationMs = response.elapsedMs;
    result.provider = provider.provider;
    kLog.info(QStringLiteral("%1 transcription finished in %2 ms").arg(provider.displayName).arg(response.elapsedMs));
    co_return result;
}

QCoro::Task<TranscriptionResult> CloudSpeechToTextEngines::transcribeElevenLabs(QString audioPath, QString language, bool diarize,
                                                                               bool useRealtimeResult) {
    const std::optional<QString> key = co_await _settings.getElevenLabsApiKey();
    // Key and file are checked before the live result is considered, so even a transcript that is
    // already finished is returned only when both are present.
    requireKey(key, QStringLiteral("ElevenLabs"));
    requireFile(audioPath);

    const QString modelSetting = co_await _settings.getElevenLabsModel();
    // Both conditions are tested before claiming because a claim removes the stored result. With
    // useRealtimeResult false it stays stored, and a second claim for the same path finds nothing
    // and goes on to the upload.
    if (modelSetting == kRealtimeModel && useRealtimeResult) {
        if (const auto live = _realtime.claimResult(audioPath)) {
            kLog.info(QStringLiteral("Using completed ElevenLabs realtime transcript"));
            // Returns before diarize is looked at, so a live transcript carries no speaker labels
            // even when they were requested.
            co_return TranscriptionResult{live->text, live->language, live->durationMs, TranscriptionProvider::elevenlabs, false};
        }
        kLog.info(QStringLiteral("No live result available; using Scribe v2 batch fallback"));
    }

    // The realtime model is swapped for the batch one because this path uploads a file. With the
    // setting scribe_v2_realtime and diarize true, the request names scribe_v2 and useDiarize
    // becomes true; any other model is sent as set and without labels.
    const QString model = modelSetting == kRealtimeModel ? kBatchModel : modelSetting;
    // Speaker labels come only from the batch model that supports them.
    const bool useDiarize = diarize && model == kBatchModel;
    SpeechToTextUploader::Fields fields = oneField("model_id", model.toUtf8());
    if (const auto code = SpeechToTextLanguage::elevenLabsField(language)) fields.append(field("language_code", code->toUtf8()));
    int speakers = 0;
    if (useDiarize) {
        fields.append(field("diarize", "true"));
        speakers = co_await _settings.getNumSpeakers();
        // Zero or less means no fixed number of speakers: the field is omitted. The variable also
        // stays 0 for the log line when labels are not used.
        if (speakers > 0) fields.append(field("num_speakers", QByteArray::number(speakers)));
    }
    kLog.info(QStringLiteral("[DIARIZE] requested=%1 model=%2 used=%3 num_speakers=%4")
                  .arg(diarize ? "true" : "false", model, useDiarize ? "true" : "false")
                  .arg(speakers));

    const SpeechToTextUploader uploader(_network, _endpoints.headTimeoutMs, _endpoints.bodyTimeoutMs);
    const QUrl url = SpeechToTextEndpoints::join(_endpoints.elevenLabsBaseUrl, QStringLiteral("/v1/speech-to-text"));
    const SpeechToTextUploader::Fields headers = oneField("xi-api-key", key->toUtf8());
    const auto response = co_await send(uploader, url, headers, fields, audioPath);

    if (response.status != 200) {
        // The log gets a sanitized extract limited to 150, while the exception below receives the
        // whole body.
        kLog.warning(QStringLiteral("ElevenLabs API %1: %2")
                         .arg(response.status)
                         .arg(Logger::truncate(Logger::sanitize(QString::fromUtf8(response.body)), 150)));
        throw TranscriptionException::elevenLabsApi(response.body, response.status);
    }

    TranscriptionResult result;
    result.durationMs = response.elapsedMs;
    result.provider = TranscriptionProvider::elevenlabs;
    // Only transport errors are converted here. An exception of another type, for instance from
    // the settings call inside the block, passes through unchanged.
    try {
        const QJsonObject body = parseObject(response.body);
        // Names the members only, which keeps the spoken text out of the log.
        kLog.info(QStringLiteral("[DIARIZE] response members: %1").arg(body.keys().join(QStringLiteral(", "))));
        const QJsonValue words = body.value(QStringLiteral("words"));
        // Labels need a non-empty word list. If it is absent, empty or not an array, the plain
        // text is used, so asking for labels does not cost the user the transcript.
        if (useDiarize && words.isArray() && !words.toArray().isEmpty()) {
            const std::optional<QString> appLanguage = co_await _settings.getAppLanguage();
            const QString label = DiarizedTranscriptFormatter::speakerLabel(appLanguage);
            result.text = DiarizedTranscriptFormatter::format(words.toArray(), label);
        } else {
            if (useDiarize) kLog.info(QStringLiteral("[DIARIZE] no words in the response; using the plain text"));
            result.text = textMember(body, QStringLiteral("text"));
        }
        const QString reported = textMember(body, QStringLiteral("language_code"));
        // A reported language replaces the requested one only when it is not empty: asked for
        // "auto" and told "eng", the result says "eng"; with the member absent or null it stays
        // "auto".
        result.language = body.contains(QStringLiteral("language_code")) && !reported.isEmpty() ? reported : language;
    } catch (const SpeechToTextTransportError& e) {
        throw connectionError(e.what());
    }
    kLog.info(QStringLiteral("ElevenLabs transcription finished in %1 ms").arg(response.elapsedMs));
    co_return result;
}

}  // namespace quillora
