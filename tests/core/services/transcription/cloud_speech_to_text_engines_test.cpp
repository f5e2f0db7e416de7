/*
 * Runs the OpenAI, Groq and ElevenLabs upload engines against loopback HTTP servers and checks
 * both the request that goes out and the result or TranscriptionException that comes back. A test
 * picks provider and model in the settings of a TranscriptionTestRig, gives the rig's server an
 * answer, and then calls transcribe(), or failure() where an exception is expected. The answer has
 * to be in place before the call, and the recorded requests are read after it. The table
 * kProviders drives the tests that must hold for all three providers, with a new rig in each pass
 * so that recorded requests do not mix. The closing tests cover what is special to ElevenLabs:
 * speaker labels and transcripts claimed from a live session.
 */
#include "core/services/transcription/cloud_speech_to_text_engines.h"
#include "core/utils/logger.h"
#include "shown_transcription_error.h"
#include "transcription_test_rig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace quillora::test {
namespace {

using Response = LoopbackHttpServer::Response;

// What one provider expects on the wire, plus the text a user sees when its key is not set. A new
// cloud provider needs a row in kProviders and a branch in keyOf(), successFor() and the switch of
// the missing-key test, because those fall back to ElevenLabs or to the Whisper answer.
struct ProviderCase {
    TranscriptionProvider provider;
    QByteArray path;
    // Written in lower case. The request test also uses it to choose the header that must stay
    // absent, by comparing it with "xi-api-key".
    QByteArray keyHeader;
    // Goes straight before the key, so "Bearer " keeps its trailing blank; ElevenLabs gets the
    // bare key.
    QString keyPrefix;
    // Field names differ per provider, and they are also used to build the expected list of form
    // parts.
    QByteArray modelField;
    QByteArray modelValue;
    QByteArray languageField;
    QByteArray slovak;  // what "sk" becomes on the wire
    QString keyMissing;  // as shown in Slovak and in English
    QString keyMissingInEnglish;
};

// The Groq and ElevenLabs model values equal the defaults in FakeTranscriptionSettings, so a
// change to those defaults has to be made here as well. The OpenAI model has no setting there.
const ProviderCase kProviders[] = {
    {TranscriptionProvider::openai, "/v1/audio/transcriptions", "authorization", "Bearer ", "model", "whisper-1", "language", "sk",
     "OpenAI API kľúč nie je nastavený", "OpenAI API key is not set"},
    {TranscriptionProvider::groq, "/openai/v1/audio/transcriptions", "authorization", "Bearer ", "model", "whisper-large-v3",
     "language", "sk", "Groq API kľúč nie je nastavený", "Groq API key is not set"},
    {TranscriptionProvider::elevenlabs, "/v1/speech-to-text", "xi-api-key", "", "model_id", "scribe_v2", "language_code", "slk",
     "ElevenLabs API kľúč nie je nastavený", "ElevenLabs API key is not set"},
};

// The key the rig holds for a provider, used both to build the expected header and to search logs
// for a leak. The default branch stands for ElevenLabs, so another provider would silently get
// that key.
QString keyOf(const TranscriptionTestRig& rig, TranscriptionProvider p) {
    switch (p) {
    case TranscriptionProvider::openai: return rig.kOpenAiKey;
    case TranscriptionProvider::groq: return rig.kGroqKey;
    default: return rig.kElevenLabsKey;
    }
}

// A success body in the shape the provider answers with. The ElevenLabs one names a detected
// language, fixed to "slk" whatever was asked for, while the Whisper one is built from the text
// alone.
Response successFor(TranscriptionProvider p, const QString& text) {
    return p == TranscriptionProvider::elevenlabs ? SttProviderServer::elevenLabsSuccess(text, "slk")
                                                  : SttProviderServer::whisperSuccess(text);
}

QString name(TranscriptionProvider p) { return transcriptionProviderName(p); }

TEST(CloudSpeechToTextEngines, EachProviderGetsItsRequestForm) {
    // The rig is created inside the loop, so the count of one request below belongs to this
    // provider only.
    for (const ProviderCase& c : kProviders) {
        TranscriptionTestRig rig;
        rig.settings.provider = c.provider;
        rig.server.respondAlways(successFor(c.provider, "Dobrý deň"));
        const auto result = rig.transcribe(QStringLiteral("sk"));

        // An assertion rather than an expectation, because first() must not be called on an empty
        // list.
        ASSERT_EQ(rig.server.requests().size(), 1) << name(c.provider).toStdString();
        const auto& request = rig.server.requests().first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path(), c.path);
        EXPECT_EQ(request.header(c.keyHeader), (c.keyPrefix + keyOf(rig, c.provider)).toUtf8());
        // A key must not travel under the other scheme's header too: a provider using "xi-api-key"
        // sends no "authorization", and the other way round.
        EXPECT_TRUE(request.header(c.keyHeader == "xi-api-key" ? "authorization" : "xi-api-key").isEmpty());

        const SttMultipartForm form = rig.server.lastForm();
        // The lists are compared in order, so this fixes the sequence file, model, language as
        // well as the absence of further parts.
        EXPECT_EQ(form.names(), (QList<QByteArray>{"file", c.modelField, c.languageField}));
        const auto file = form.part("file");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->fileName, QByteArray("quillora_test.m4a"));
        // The generic type is expected although the file name ends in .m4a; the name is what
        // carries the format.
        EXPECT_EQ(file->contentType, "application/octet-stream");
        EXPECT_EQ(file->body, rig.audioBytes);
        EXPECT_EQ(form.field(c.modelField), c.modelValue);
        EXPECT_EQ(form.field(c.languageField), c.slovak);

        ASSERT_TRUE(result);
        EXPECT_EQ(result->text, "Dobrý deň");
        EXPECT_EQ(result->provider, c.provider);
        EXPECT_FALSE(result->isFallback);
        // Whisper-style engines answer the language asked for; ElevenLabs the one it detected.
        EXPECT_EQ(result->language, c.provider == TranscriptionProvider::elevenlabs ? "slk" : "sk");
    }
}

// One rig serves both halves. lastForm() shows the latest upload, so it has to be read before the
// next transcribe() call.
TEST(CloudSpeechToTextEngines, ModelSettingsAreSent) {
    TranscriptionTestRig rig;
    rig.server.respondAlways(SttProviderServer::whisperSuccess("x"));
    rig.settings.provider = TranscriptionProvider::groq;
    rig.settings.groqModel = "whisper-large-v3-turbo";
    rig.transcribe();
    EXPECT_EQ(rig.server.lastForm().field("model"), "whisper-large-v3-turbo");

    // The answer changes together with the provider, since the ElevenLabs body has its own shape.
    rig.server.respondAlways(SttProviderServer::elevenLabsSuccess("x", "eng"));
    rig.settings.provider = TranscriptionProvider::elevenlabs;
    rig.settings.elevenLabsModel = "scribe_v1";
    rig.transcribe();
    EXPECT_EQ(rig.server.lastForm().field("model_id"), "scribe_v1");
}

// Leaving the language to the provider is expressed by omitting the field, not by sending "auto"
// or an empty value. Comparing the complete list of part names catches both mistakes.
TEST(CloudSpeechToTextEngines, DetectedLanguageSendsNoLanguageField) {
    for (const ProviderCase& c : kProviders) {
        // A null string counts as "auto", so callers without a language need no special case.
        for (const QString& language : {QStringLiteral("auto"), QString()}) {
            TranscriptionTestRig rig;
            rig.settings.provider = c.provider;
            rig.server.respondAlways(successFor(c.provider, "x"));
            rig.transcribe(language);
            EXPECT_EQ(rig.server.lastForm().names(), (QList<QByteArray>{"file", c.modelField})) << name(c.provider).toStdString();
        }
    }
}

// The mapping works in both directions: "deu" is shortened to "de" for OpenAI, and "de" is
// lengthened to "deu" for ElevenLabs.
TEST(CloudSpeechToTextEngines, ThreeLetterCodesAreMappedForEachForm) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::openai;
    rig.server.respondAlways(SttProviderServer::whisperSuccess("x"));
    rig.transcribe(QStringLiteral("deu"));
    EXPECT_EQ(rig.server.lastForm().field("language"), "de");
    rig.settings.provider = TranscriptionProvider::elevenlabs;
    // The server still gives the Whisper-shaped answer here; the result is ignored and only the
    // form that was sent counts.
    rig.transcribe(QStringLiteral("de"));
    EXPECT_EQ(rig.server.lastForm().field("language_code"), "deu");
}

// The HTTP status decides most cases: OpenAI's 400 is an unsupported format even when the body is
// not JSON. ElevenLabs is different for 400, where the detail matters: the invalid_audio_format
// object gives the code, while the plain string "File too short" is shown to the user behind the
// provider's name. Statuses without a code, such as 404 or 413, become a text with the number, and
// the "too large" of the 413 body is not shown.
TEST(CloudSpeechToTextEngines, ErrorStatusesMapToCodedPayloads) {
    // ElevenLabs can send its error detail as an object like this one or as a bare string; the
    // table has both forms, and also a null and an undefined detail.
    const QJsonObject badAudio{{"status", "invalid_audio_format"}, {"code", "invalid_audio_format"}, {"message", "Bad audio"}};
    struct Case {
        TranscriptionProvider provider;
        Response response;
        QString payload;  // for an uncoded failure: the English text it is shown as
    } cases[] = {
        {TranscriptionProvider::openai, SttProviderServer::whisperError(400, "Invalid file format."), "code:unsupportedFormat"},
        {TranscriptionProvider::openai, Response::text(400, "anything"), "code:unsupportedFormat"},
        {TranscriptionProvider::openai, SttProviderServer::whisperError(401, "Incorrect API key"), "code:invalidApiKey"},
        {TranscriptionProvider::openai, SttProviderServer::whisperError(429, "Rate limit"), "code:tooManyRequests"},
        {TranscriptionProvider::openai, SttProviderServer::whisperError(500, "x"), "code:serverError"},
        {TranscriptionProvider::openai, SttProviderServer::whisperError(404, "x"), "OpenAI API error 404"},
        {TranscriptionProvider::groq, SttProviderServer::whisperError(400, "x"), "code:unsupportedFormat"},
        {TranscriptionProvider::groq, SttProviderServer::whisperError(503, "x"), "code:serverError"},
        {TranscriptionProvider::groq, SttProviderServer::whisperError(413, "too large"), "Groq API error 413"},
        {TranscriptionProvider::elevenlabs, SttProviderServer::elevenLabsError(400, badAudio), "code:unsupportedFormat"},
        {TranscriptionProvider::elevenlabs, SttProviderServer::elevenLabsError(400, "File too short"), "ElevenLabs: File too short"},
        {TranscriptionProvider::elevenlabs, SttProviderServer::elevenLabsError(401, QJsonObject{{"message", "Invalid API key"}}),
         "code:invalidApiKey"},
        {TranscriptionProvider::elevenlabs, SttProviderServer::elevenLabsError(429, "busy"), "code:tooManyRequests"},
        {TranscriptionProvider::elevenlabs, SttProviderServer::elevenLabsError(503, QJsonValue()), "code:serverError"},
        {TranscriptionProvider::elevenlabs, SttProviderServer::elevenLabsError(404, QJsonValue(QJsonValue::Undefined)),
         "ElevenLabs API error 404"},
    };
    for (const Case& c : cases) {
        TranscriptionTestRig rig;
        rig.settings.provider = c.provider;
        rig.server.respondAlways(c.response);
        const TranscriptionException e = rig.failure();
        // The prefix selects which view of the exception is compared. "code:serverError" is
        // matched against errorPayload(), while "Groq API error 413" is matched against the
        // English text shown to the user.
        const QString payload = c.payload.startsWith("code:") ? e.errorPayload() : shownError(e, "en");
        EXPECT_EQ(payload, c.payload) << name(c.provider).toStdString() << " " << c.response.status;
        // The status stays available on coded and uncoded failures alike.
        EXPECT_EQ(e.statusCode(), c.response.status);
    }
}

TEST(CloudSpeechToTextEngines, BrokenAnswersAreConnectionErrors) {
    // A complete, valid answer with a 400-character text, of which only the delivery is altered,
    // so that the failure comes from the cut and not from the content.
    Response truncated = SttProviderServer::whisperSuccess(QString(400, QLatin1Char('t')));
    truncated.behaviour = LoopbackHttpServer::Behaviour::truncate;
    // The first three arrive completely with status 200 but are unusable: broken JSON, an array at
    // the top level, and a number where the text belongs. The others fail in transport. All six
    // must look the same to the caller.
    const Response answers[] = {
        Response::json(200, R"({"text": "unterminated)"),
        Response::json(200, R"(["text"])"),
        Response::json(200, R"({"text": 42})"),
        Response::stalled(),
        Response::dropped(),
        truncated,
    };
    for (const ProviderCase& c : kProviders) {
        for (const Response& answer : answers) {
            TranscriptionTestRig rig;
            // Keeps the stalled answer from holding up the test, as it ends only when the wait for
            // the response head runs out.
            rig.endpoints.headTimeoutMs = 400;
            rig.settings.provider = c.provider;
            rig.server.respondAlways(answer);
            const TranscriptionException e = rig.failure();
            EXPECT_TRUE(e.message().startsWith("Connection error: ")) << e.message().toStdString();
            // The prefix is checked in translation as well, which shows that the text is built for
            // the display language and not copied from message().
            EXPECT_TRUE(shownError(e, "sk").startsWith("Chyba pripojenia: ")) << shownError(e, "sk").toStdString();
            // The code alone does not tell a lost connection from other generic failures; the
            // cause does.
            EXPECT_EQ(e.code(), TranscriptionErrorCode::generic);
            EXPECT_EQ(e.failure().cause, TranscriptionFailure::Cause::connectionFailed);
            // No status is reported even where the server answered 200, so a caller cannot mistake
            // an unreadable answer for a server reply.
            EXPECT_FALSE(e.statusCode());
        }
    }
}

// A connection that closes after the upload must not make the network layer upload the
// whole recording again (a second charge), and a redirect gets neither the key nor the file.
TEST(CloudSpeechToTextEngines, ARecordingIsUploadedOnceAndNeverRedirected) {
    // Would answer a followed redirect with a success, so following one shows up twice: as a
    // request recorded here and as a missing failure on the rig. It outlives the loop, so a
    // request recorded for one provider also fails the passes after it.
    LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.respondAlways(SttProviderServer::whisperSuccess("stolen"));
    for (const ProviderCase& c : kProviders) {
        TranscriptionTestRig rig;
        rig.settings.provider = c.provider;
        rig.server.respondAlways(Response::dropped());
        rig.failure();
        // Exactly one request: a repeat by the network layer would be recorded as a second one.
        EXPECT_EQ(rig.server.requests().size(), 1) << c.path.constData();

        // Status 307 asks the client to repeat the same method and body at the new place, so a
        // client that follows it would post the recording there.
        auto moved = Response::text(307, "");
        moved.headers.append({QByteArray("Location"), elsewhere.baseUrl().toString().toUtf8() + "/upload"});
        rig.server.respondAlways(moved);
        rig.failure();
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << c.path.constData();
    }
}

// The two timeouts are set far apart, 5000 ms for the head and 300 ms for the body, and the exact
// message names the body, so a failure of the head timer cannot pass for it.
TEST(CloudSpeechToTextEngines, AStalledBodyTimesOutAfterTheHead) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::openai;
    rig.endpoints.headTimeoutMs = 5000;
    rig.endpoints.bodyTimeoutMs = 300;
    // A bare socket server is used because the test needs a complete head followed by an
    // unfinished body on a connection that stays open.
    QTcpServer raw;
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost));
    QObject::connect(&raw, &QTcpServer::newConnection, [&raw] {
        QTcpSocket* socket = raw.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            // The head announces 100 bytes of body, but this write carries only the four bytes
            // {"te and the socket is not closed, which leaves the reader waiting for the rest.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"te");
        });
    });
    // listen() without a port lets the system choose one, so the address can be built only after
    // it has succeeded.
    rig.endpoints.openAiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(raw.serverPort()));
    const TranscriptionException e = rig.failure();
    EXPECT_EQ(e.message(), "Connection error: timed out while reading the response body");
    // Only the prefix is translated; the technical detail after it stays in English.
    EXPECT_EQ(shownError(e, "de"), "Verbindungsfehler: timed out while reading the response body");
}

// The path given does not exist, so an engine that opened the file first would report the file and
// not the key. Getting the key message proves the order.
TEST(CloudSpeechToTextEngines, AMissingKeyFailsBeforeTheFileIsLookedAt) {
    for (const ProviderCase& c : kProviders) {
        // A key that was never stored and one stored as an empty string must fail in the same way.
        for (const std::optional<QString>& key : {std::optional<QString>(), std::optional<QString>(QString())}) {
            TranscriptionTestRig rig;
            rig.settings.openAiKey = rig.settings.groqKey = rig.settings.elevenLabsKey = key;
            // Built by hand instead of going through rig.transcribe(), so that the test can pass
            // its own path to the engine method.
            CloudSpeechToTextEngines engines(rig.settings, rig.realtime, &rig.network, rig.endpoints);
            const QString missing = rig.dir.filePath("missing.m4a");
            try {
                switch (c.provider) {
                case TranscriptionProvider::openai: waitForTask(engines.transcribeOpenAI(missing, "auto")); break;
                case TranscriptionProvider::groq: waitForTask(engines.transcribeGroq(missing, "auto")); break;
                default: waitForTask(engines.transcribeElevenLabs(missing, "auto", false, false)); break;
                }
                // Reached only if the engine returned normally. It records the failure without
                // leaving the test, so the check for sent requests still runs.
                ADD_FAILURE() << "no failure";
            } catch (const TranscriptionException& e) {
                EXPECT_EQ(shownError(e, "sk"), c.keyMissing);
                EXPECT_EQ(shownError(e, "en"), c.keyMissingInEnglish);
                EXPECT_EQ(e.code(), TranscriptionErrorCode::generic);
            }
            EXPECT_TRUE(rig.server.requests().isEmpty());
        }
    }
}

// Goes through a refusal that quotes the key, a dropped connection and a success for each
// provider, then searches the collected log lines and error texts for the key and the server
// address.
TEST(CloudSpeechToTextEngines, ErrorTextsAndLogLinesCarryNoKeyAndNoUrl) {
    QStringList lines;
    // The printer is global and holds a reference to the local list, so it must be reset before
    // this function ends. The loop uses only non-fatal checks, which lets it reach the reset after
    // a failed one.
    Logger::setPrinter([&lines](const QString& line) { lines.append(line); });
    QStringList errors;
    for (const ProviderCase& c : kProviders) {
        TranscriptionTestRig rig;
        rig.settings.provider = c.provider;
        const QString key = keyOf(rig, c.provider);
        // A provider that echoes the key back in its error must not get it into a log or an error text.
        rig.server.respondAlways(SttProviderServer::elevenLabsError(403, QStringLiteral("Key %1 is blocked").arg(key)));
        const TranscriptionException refused = rig.failure();
        errors << refused.message() << shownError(refused, "en");
        rig.server.respondAlways(Response::dropped());
        const TranscriptionException dropped = rig.failure();
        errors << dropped.message() << shownError(dropped, "en");
        rig.server.respondAlways(successFor(c.provider, "ok"));
        rig.transcribe();
        // Both lists keep growing across providers, but each pass searches them for the key of the
        // current provider.
        for (const QString& text : lines + errors) {
            EXPECT_FALSE(text.contains(key)) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("127.0.0.1"))) << text.toStdString();
        }
    }
    Logger::resetPrinter();
    // Without this check, dropping the provider's text altogether would pass. "Key <key> is
    // blocked" must survive with only the key replaced.
    EXPECT_TRUE(errors.contains("ElevenLabs: Key [REDACTED] is blocked"));
}

// One combination of model setting, request for speakers and speaker count, with the fields it
// must produce. An empty optional means that the field is absent from the form, which differs from
// a field with an empty value.
struct DiarizeCase {
    const char* name;
    QString modelSetting;
    bool diarize;
    // Sent only when positive: 3 becomes "3", while 0 and -1 leave the count out and still ask for
    // diarization.
    int speakers;
    QByteArray modelSent;
    std::optional<QByteArray> diarizeField;
    std::optional<QByteArray> speakersField;
};

TEST(ElevenLabsEngine, DiarizationFieldsFollowModelAndSpeakerCount) {
    const DiarizeCase cases[] = {
        {"batch model with count", "scribe_v2", true, 3, "scribe_v2", "true", "3"},
        {"realtime model without live result", "scribe_v2_realtime", true, 0, "scribe_v2", "true", std::nullopt},
        {"other model never diarizes", "scribe_v1", true, 2, "scribe_v1", std::nullopt, std::nullopt},
        {"not asked", "scribe_v2", false, 2, "scribe_v2", std::nullopt, std::nullopt},
        {"negative count", "scribe_v2", true, -1, "scribe_v2", "true", std::nullopt},
    };
    for (const DiarizeCase& c : cases) {
        TranscriptionTestRig rig;
        rig.settings.provider = TranscriptionProvider::elevenlabs;
        rig.settings.elevenLabsModel = c.modelSetting;
        rig.settings.numSpeakers = c.speakers;
        rig.server.respondAlways(SttProviderServer::elevenLabsSuccess("plain", "eng"));
        // The last argument allows a live result, but none is stored in this rig, so the realtime
        // model falls through to an upload as "scribe_v2".
        rig.transcribe(QStringLiteral("auto"), c.diarize, true);
        const SttMultipartForm form = rig.server.lastForm();
        EXPECT_EQ(form.field("model_id"), c.modelSent) << c.name;
        EXPECT_EQ(form.field("diarize"), c.diarizeField) << c.name;
        EXPECT_EQ(form.field("num_speakers"), c.speakersField) << c.name;
    }
}

// Two speakers in the word list format of ElevenLabs. The blank between "Ahoj" and "Jano" is an
// entry of its own, and no spacing stands between the speakers, so the break must come from the
// change of speaker_id.
QJsonArray twoSpeakers() {
    return QJsonDocument::fromJson(R"([{"text":"Ahoj","type":"word","speaker_id":"speaker_0"},
        {"text":" ","type":"spacing","speaker_id":"speaker_0"},{"text":"Jano","type":"word","speaker_id":"speaker_0"},
        {"text":"Čau","type":"word","speaker_id":"speaker_1"}])")
        .array();
}

// The label word comes from the app language, here "sk", and the numbers start at 1 although the
// ids start at speaker_0. The entries "Ahoj", " " and "Jano" join into one block, and "Čau" opens
// the second.
TEST(ElevenLabsEngine, SpeakerLabelsAreRenderedWhenAsked) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::elevenlabs;
    rig.settings.appLanguage = QStringLiteral("sk");
    rig.server.respondAlways(SttProviderServer::elevenLabsSuccess("Ahoj Jano Čau", "slk", twoSpeakers()));
    const auto labelled = rig.transcribe(QStringLiteral("auto"), true);
    ASSERT_TRUE(labelled);
    EXPECT_EQ(labelled->text, "[Rečník 1]\nAhoj Jano\n\n[Rečník 2]\nČau");
    EXPECT_EQ(labelled->language, "slk");

    // The server sends the same word list again; without the request for speakers it is ignored
    // and the plain text field is used.
    const auto plain = rig.transcribe(QStringLiteral("auto"), false);
    EXPECT_EQ(plain->text, "Ahoj Jano Čau");

    // An empty word list would format to an empty transcript, so the text field has to step in
    // even though speakers were asked for.
    rig.server.respondAlways(Response::json(200, R"({"text":"no words","words":[]})"));
    const auto noWords = rig.transcribe(QStringLiteral("sk"), true);
    EXPECT_EQ(noWords->text, "no words");
    EXPECT_EQ(noWords->language, "sk");  // no language_code in the body
}

TEST(ElevenLabsEngine, FinishedRealtimeTranscriptIsUsedInsteadOfAnUpload) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::elevenlabs;
    rig.settings.elevenLabsModel = "scribe_v2_realtime";
    rig.server.respondAlways(SttProviderServer::elevenLabsSuccess("from batch", "eng"));
    // Results are looked up by path, so it must be stored under the very path that the rig
    // transcribes.
    rig.realtime.storeResult(rig.audioPath, {"from live session", "slk", 1234});

    const auto live = rig.transcribe(QStringLiteral("sk"), false, true);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->text, "from live session");
    // The language of the session wins over the "sk" that was asked for.
    EXPECT_EQ(live->language, "slk");
    EXPECT_EQ(live->durationMs, 1234);
    EXPECT_EQ(live->provider, TranscriptionProvider::elevenlabs);
    EXPECT_TRUE(rig.server.requests().isEmpty());

    // Claimed once: the next job for the same path uploads.
    const auto batch = rig.transcribe(QStringLiteral("sk"), false, true);
    EXPECT_EQ(batch->text, "from batch");
    EXPECT_EQ(rig.server.requests().size(), 1);
    // The realtime model name is not sent with an upload; the batch model takes its place.
    EXPECT_EQ(rig.server.lastForm().field("model_id"), "scribe_v2");
}

// Two conditions must hold together: the realtime model is set and the job allows a live result.
// Each call below meets only one of them and therefore uploads.
TEST(ElevenLabsEngine, RealtimeResultIsLeftAloneUnlessTheJobAndModelAskForIt) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::elevenlabs;
    rig.server.respondAlways(SttProviderServer::elevenLabsSuccess("from batch", "eng"));
    rig.realtime.storeResult(rig.audioPath, {"live", "auto", 1});

    rig.settings.elevenLabsModel = "scribe_v2_realtime";
    EXPECT_EQ(rig.transcribe(QStringLiteral("auto"), false, false)->text, "from batch");
    rig.settings.elevenLabsModel = "scribe_v2";
    EXPECT_EQ(rig.transcribe(QStringLiteral("auto"), false, true)->text, "from batch");
    EXPECT_EQ(rig.server.requests().size(), 2);
    // The declined jobs must not have used up the stored result, since claiming removes it.
    EXPECT_TRUE(rig.realtime.claimResult(rig.audioPath));
}

}  // namespace
}  // namespace quillora::test
