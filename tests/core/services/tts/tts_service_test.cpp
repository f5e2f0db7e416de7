// Speaking one text: the engine chosen, the cloud request, playback, overtaking requests.
#include <QSignalSpy>
#include <QFileInfo>

#include "tts_service_fixture.h"

using namespace quillora;
using namespace quillora::test;
using Response = LoopbackHttpServer::Response;

namespace {

// Each test starts with a server that answers every request with 200 and kAudio. A test that needs
// a failure, a delay or a redirect replaces that answer before it speaks.
class TtsSpeak : public TtsServiceTest {
protected:
    void SetUp() override {
        TtsServiceTest::SetUp();
        server.respondAlways({200, kAudio, {{"Content-Type", "audio/mpeg"}}});
    }
};

// A preference counts only if its key is stored, otherwise the other cloud engine takes over, and
// the system voice is the last resort. So "openai" with only an ElevenLabs key gives elevenlabs,
// and with no key at all gives system. Under "auto" with both keys, ElevenLabs wins.
TEST_F(TtsSpeak, TheEngineFollowsThePreferenceAndTheStoredKeys) {
    struct Case {
        QString preference;
        bool openai, eleven;
        TtsProvider chosen;
    };
    const QList<Case> cases{
        {"auto", false, false, TtsProvider::system},      {"auto", true, false, TtsProvider::openai},
        {"auto", false, true, TtsProvider::elevenlabs},   {"auto", true, true, TtsProvider::elevenlabs},
        {"openai", true, true, TtsProvider::openai},      {"openai", false, true, TtsProvider::elevenlabs},
        {"elevenlabs", true, true, TtsProvider::elevenlabs}, {"elevenlabs", true, false, TtsProvider::openai},
        {"system", true, true, TtsProvider::system},      {"bogus", true, false, TtsProvider::openai},
        {"openai", false, false, TtsProvider::system},
    };
    for (const Case& c : cases) {
        settings->provider = c.preference;
        settings->openaiKey = c.openai ? std::optional<QString>(kOpenAIKey) : std::nullopt;
        // An empty stored key counts as none.
        settings->elevenLabsKey = c.eleven ? std::optional<QString>(kElevenKey) : std::optional<QString>(QString());
        // The service keeps its first choice, so without this call each row after the first would
        // be compared with the answer of the first row.
        service().clearProviderCache();
        EXPECT_EQ(run(service().getProvider()), c.chosen)
            << c.preference.toStdString() << " openai=" << c.openai << " eleven=" << c.eleven;
    }
}

TEST_F(TtsSpeak, TheSystemPreferenceReadsNoKey) {
    settings->provider = "system";
    settings->openaiKey = kOpenAIKey;
    EXPECT_EQ(run(service().getProvider()), TtsProvider::system);
    // The list must match exactly: the preference alone settles the choice, and the OpenAI key
    // stored above is not even looked up.
    EXPECT_EQ(settings->reads, QStringList{"provider"});
}

TEST_F(TtsSpeak, TheFirstChoiceStaysUntilTheCacheIsCleared) {
    settings->openaiKey = kOpenAIKey;
    EXPECT_EQ(run(service().getProvider()), TtsProvider::openai);
    settings->provider = "system";
    EXPECT_EQ(run(service().getProvider()), TtsProvider::openai);
    // The settings already say "system" here, but speaking uses the cached choice too, so the text
    // still goes out as a request to the server.
    ASSERT_TRUE(speak("still the cloud"));
    EXPECT_EQ(server.requests().size(), 1);
    service().clearProviderCache();
    EXPECT_EQ(run(service().getProvider()), TtsProvider::system);
    EXPECT_EQ(ttsProviderText(TtsProvider::elevenlabs), "TtsProvider.elevenlabs");
}

TEST_F(TtsSpeak, BlankTextSpeaksNothing) {
    settings->openaiKey = kOpenAIKey;
    // A null string and one of only white space are both turned away before an engine is asked, so
    // neither a request nor a call to the player follows, not even a stop.
    for (const QString& text : {QString(), QStringLiteral(" \n\t ")}) EXPECT_FALSE(speak(text));
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_NE(player, nullptr);  // made with the service
    EXPECT_TRUE(player->calls.isEmpty());
}

TEST_F(TtsSpeak, EachCloudEngineGetsItsRequestAndTheVoiceOfTheSettings) {
    struct Case {
        QString preference;
        // An unset voice and an empty one are different inputs with the same result: for OpenAI
        // both end up as "alloy". For ElevenLabs an unset voice puts the default id into the path.
        std::optional<QString> voice;
        QByteArray target;
        // An empty list means that this row checks no header values. The first row of each engine
        // already covers them.
        QList<QPair<QByteArray, QByteArray>> headers;
        QJsonObject body;
    };
    const QList<Case> cases{
        {"openai", std::nullopt, "/v1/audio/speech",
         {{"authorization", "Bearer " + kOpenAIKey.toUtf8()}, {"content-type", "application/json"}},
         {{"model", "tts-1"}, {"voice", "alloy"}, {"input", "Hello there"}}},
        {"openai", QString(), "/v1/audio/speech", {}, {{"model", "tts-1"}, {"voice", "alloy"}, {"input", "Hello there"}}},
        {"openai", "nova", "/v1/audio/speech", {}, {{"model", "tts-1"}, {"voice", "nova"}, {"input", "Hello there"}}},
        {"elevenlabs", std::nullopt, "/v1/text-to-speech/21m00Tcm4TlvDq8ikWAM/stream",
         {{"xi-api-key", kElevenKey.toUtf8()}, {"content-type", "application/json"}},
         {{"text", "Hello there"}, {"model_id", "eleven_turbo_v2_5"}}},
        {"elevenlabs", "voice123", "/v1/text-to-speech/voice123/stream", {},
         {{"text", "Hello there"}, {"model_id", "eleven_turbo_v2_5"}}},
    };
    settings->openaiKey = kOpenAIKey;
    settings->elevenLabsKey = kElevenKey;
    // The stored model belongs to ElevenLabs alone. It is set for every row, and the OpenAI rows
    // still expect "tts-1" in their bodies.
    settings->modelId = "eleven_turbo_v2_5";
    for (const Case& c : cases) {
        const std::string name = (c.preference + " " + c.voice.value_or("<none>")).toStdString();
        settings->provider = c.preference;
        settings->voiceId = c.voice;
        service().clearProviderCache();
        // The recorded requests are emptied for each row, so that a size of 1 and first() below
        // speak of this row's request and not of an earlier one.
        server.clearRequests();
        ASSERT_TRUE(speak("Hello there")) << name;
        ASSERT_EQ(server.requests().size(), 1) << name;
        const auto& request = server.requests().first();
        EXPECT_EQ(request.method, "POST") << name;
        EXPECT_EQ(request.target, c.target) << name;
        for (const auto& [header, value] : c.headers) EXPECT_EQ(request.header(header), value) << name;
        EXPECT_EQ(bodyOf(request), c.body) << name;
        // Each engine carries its own key only.
        if (c.preference == "openai") EXPECT_TRUE(request.header("xi-api-key").isEmpty());
        else EXPECT_TRUE(request.header("authorization").isEmpty());
    }
}

TEST_F(TtsSpeak, AVoiceIdCannotLeaveItsPathSegment) {
    settings->provider = "elevenlabs";
    settings->elevenLabsKey = kElevenKey;
    // This id holds the characters that would change a URL if copied in raw: slashes and dots
    // climb the path, a question mark opens a query and a hash a fragment.
    settings->voiceId = "../../v1/user?x=1#y";
    ASSERT_TRUE(speak("Hi"));
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray target = server.requests().first().target;
    EXPECT_TRUE(target.startsWith("/v1/text-to-speech/")) << target.data();
    EXPECT_TRUE(target.endsWith("/stream")) << target.data();
    // The four slashes are those of /v1/text-to-speech/<id>/stream itself. The three inside the
    // voice id must arrive encoded; left raw they would bring the count to seven.
    EXPECT_EQ(target.count('/'), 4) << target.data();
    EXPECT_FALSE(target.contains('?')) << target.data();
    EXPECT_FALSE(target.contains('#')) << target.data();

    // A voice id that is a path step of its own is refused without a request.
    for (const QString& step : {QStringLiteral(".."), QStringLiteral(".")}) {
        server.clearRequests();
        logged.clear();
        // Dots are unreserved characters in a URL, so encoding leaves "." and ".." unchanged and
        // they would still act as path steps. That is why these two are refused rather than
        // encoded.
        settings->voiceId = step;
        EXPECT_FALSE(speak("Hi"));
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(linesWith(" TTS error: The voice id is not valid").size(), 1);
    }
}

TEST_F(TtsSpeak, TheAudioIsPlayedFromATemporaryFileThatGoesWhenPlaybackEnds) {
    settings->openaiKey = kOpenAIKey;
    QSignalSpy speaking(&service(), &TtsService::speakingStream);
    // Taken before speaking, as the lower bound for the time stamp in the file name.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(speak("Hello"));
    ASSERT_TRUE(service().temporaryFile().has_value());
    const QString path = *service().temporaryFile();
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith("quillora_tts_")) << path.toStdString();
    EXPECT_TRUE(info.fileName().endsWith(".mp3"));
    // The prefix "quillora_tts_" is 13 characters and ".mp3" is 4, so what stays is the number
    // between them: quillora_tts_1700000000000.mp3 gives 1700000000000, in milliseconds since the
    // epoch.
    const qint64 stamp = info.fileName().mid(13).chopped(4).toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_EQ(player->loadedBytes, QList<QByteArray>{kAudio});
    EXPECT_EQ(player->calls.filter("load").size(), 1);
    EXPECT_EQ(player->calls.last(), "play");
    EXPECT_TRUE(service().isSpeaking());
    EXPECT_TRUE(QFileInfo::exists(path));

    // The fake player reports that it is no longer playing and has finished. This signal alone
    // makes the service delete the file and forget its path; no stop is called.
    player->sendState(false, true);
    EXPECT_FALSE(service().isSpeaking());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(service().temporaryFile().has_value());
    // false from the stop before synthesis, true when playing, false at the end.
    QList<bool> published;
    for (const auto& args : speaking) published << args.first().toBool();
    EXPECT_EQ(published, (QList<bool>{false, true, false}));
}

TEST_F(TtsSpeak, AStopEndsPlaybackDeletesTheFileAndAlwaysPublishesFalse) {
    settings->openaiKey = kOpenAIKey;
    ASSERT_TRUE(speak("Hello"));
    // The path is copied out first, because the service forgets its temporary file once playback
    // has ended and the check below still needs the name.
    const QString path = *service().temporaryFile();
    QSignalSpy speaking(&service(), &TtsService::speakingStream);
    run(service().stopSpeaking());
    EXPECT_TRUE(player->calls.contains("stop"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(service().isSpeaking());
    // How many times the first stop publishes is left open, since the test only fixes that a stop
    // with nothing playing adds exactly one more value.
    const qsizetype afterFirstStop = speaking.size();
    run(service().stopSpeaking());  // nothing playing: still a false for this stop
    EXPECT_EQ(speaking.size(), afterFirstStop + 1);
    // The spy was attached after playback had begun, so the true of the start is not in it and
    // only the values of the two stops are seen.
    for (const auto& args : speaking) EXPECT_FALSE(args.first().toBool());
    EXPECT_TRUE(leftoverFiles().isEmpty());
}

TEST_F(TtsSpeak, ASynthesisIsSentOnceAndNeverRedirected) {
    settings->openaiKey = kOpenAIKey;
    timeout = std::chrono::milliseconds(300);
    // The connection is cut without an answer. Exactly one recorded request shows that the
    // synthesis is not tried again.
    server.respondAlways(Response::dropped());
    EXPECT_FALSE(speak("Hello"));
    EXPECT_EQ(server.requests().size(), 1);

    LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.respondAlways(Response::text(200, "AUDIO"));
    // A 307 asks the client to repeat the same method and body at the new address, so following it
    // would post the text to the second server. That server would answer 200, and speak would then
    // give true.
    auto moved = Response::text(307, "");
    moved.headers.append({QByteArray("Location"), elsewhere.baseUrl().toString().toUtf8() + "/v1/audio/speech"});
    server.respondAlways(moved);
    EXPECT_FALSE(speak("Hello"));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(TtsSpeak, FailedSynthesisGivesFalseAndALogLine) {
    struct Case {
        const char* name;
        Response reply;
        QString line;  // a logged line contains this
    };
    const QList<Case> cases{
        {"401", Response::json(401, R"({"error":"Incorrect API key provided: )" + kOpenAIKey.toUtf8() + "\"}"),
         " OpenAI TTS failed: 401 {\"error\":\"Incorrect API key provided: "},
        {"500", Response::text(500, "overloaded"), " OpenAI TTS failed: 500 overloaded"},
        {"empty audio", Response::text(200, ""), " TTS returned empty audio"},
        {"dropped", Response::dropped(), " TTS error: Network error: "},
        {"stalled", Response::stalled(), " TTS error: OpenAI TTS timed out after"},
    };
    settings->openaiKey = kOpenAIKey;
    // The stalled reply never completes, so that row ends through this limit of 300 ms.
    timeout = std::chrono::milliseconds(300);
    for (const Case& c : cases) {
        logged.clear();
        server.respondAlways(c.reply);
        EXPECT_FALSE(speak("Hello")) << c.name;
        // Exactly one line per failure: a second report of the same error from another layer would
        // fail here just as silence would.
        EXPECT_EQ(linesWith(c.line).size(), 1) << c.name << "\n" << logged.join("\n").toStdString();
        EXPECT_FALSE(player->calls.contains("play")) << c.name;
        EXPECT_TRUE(leftoverFiles().isEmpty()) << c.name;
        EXPECT_FALSE(service().isSpeaking());
        // The 401 reply repeats the key in its body, and the body is part of the logged line. The
        // text before the key must be there, as the row's line demands, while the key itself must
        // not.
        for (const QString& line : logged) EXPECT_FALSE(line.contains(kOpenAIKey)) << line.toStdString();
    }
    // The status line is an error.
    server.respondAlways(Response::text(503, "x"));
    logged.clear();
    speak("Hello");
    ASSERT_EQ(linesWith(" OpenAI TTS failed: 503 x").size(), 1);
    EXPECT_TRUE(linesWith(" OpenAI TTS failed: 503 x").first().contains(" E [TTS] "));
}

TEST_F(TtsSpeak, AnUnwritableTemporaryFolderGivesFalse) {
    settings->openaiKey = kOpenAIKey;
    // The parent folder "missing" does not exist either, so the audio cannot be written. The
    // server still answers normally, which places the failure after the synthesis.
    temporaryDirectory = temp.filePath("missing/folder");
    EXPECT_FALSE(speak("Hello"));
    EXPECT_EQ(linesWith(" TTS error: Cannot write the speech audio").size(), 1) << logged.join("\n").toStdString();
    EXPECT_FALSE(player->calls.contains("play"));
}

TEST_F(TtsSpeak, APlayerThatCannotLoadGivesFalseAndLeavesNoFile) {
    settings->openaiKey = kOpenAIKey;
    // The player is made together with the service, so this call has to come before the pointer is
    // used on the next line.
    service();
    player->failLoad = "unsupported format";
    EXPECT_FALSE(speak("Hello"));
    EXPECT_EQ(linesWith(" TTS error: unsupported format").size(), 1);
    // The audio file is already written when loading fails, so the failure path has to remove it
    // as well.
    EXPECT_TRUE(leftoverFiles().isEmpty());
}

TEST_F(TtsSpeak, ANewerRequestOvertakesOneStillSynthesising) {
    settings->openaiKey = kOpenAIKey;
    server.setHandler([](const LoopbackHttpServer::Request& r) {
        Response reply{200, "audio of " + QJsonDocument::fromJson(r.body).object().value("input").toString().toUtf8()};
        // Only the first text is held back, by 300 ms, so the second request is answered while the
        // first is still open. The late answer then has to be dropped.
        if (r.body.contains("first")) reply.delayMs = 300;
        return reply;
    });
    auto first = service().speak("first");
    // The first request is left unawaited. Handling events once lets it get under way before the
    // second one overtakes it.
    QCoreApplication::processEvents();
    const bool second = speak("second");
    EXPECT_TRUE(second);
    EXPECT_FALSE(run(std::move(first)));
    EXPECT_EQ(server.requests().size(), 2);
    // Each reply names the text it belongs to, so this shows whose audio reached the player: the
    // late audio of the first is not even loaded.
    EXPECT_EQ(player->loadedBytes, QList<QByteArray>{"audio of second"});
    EXPECT_EQ(player->calls.filter("play").size(), 1);
    EXPECT_EQ(leftoverFiles().size(), 1);  // the second's, while it plays
}

TEST_F(TtsSpeak, AStopDuringSynthesisMeansNothingIsPlayed) {
    settings->openaiKey = kOpenAIKey;
    // The reply waits 200 ms, which leaves room for the stop to fall between the request and its
    // audio.
    server.respondAlways({200, kAudio, {}, LoopbackHttpServer::Behaviour::respond, 200});
    auto speaking = service().speak("Hello");
    QCoreApplication::processEvents();
    run(service().stopSpeaking());
    EXPECT_FALSE(run(std::move(speaking)));
    EXPECT_FALSE(player->calls.contains("play"));
    EXPECT_TRUE(leftoverFiles().isEmpty());
}

// Short and three-letter codes are brought to one form before the engine is asked: "sk" and "slk"
// both become sk-SK, and de_DE becomes de-DE. If the engine lacks the language, it is not set and
// the text is spoken anyway. "auto", an empty code and none at all skip the question.
TEST_F(TtsSpeak, TheSystemEngineSpeaksInTheRequestedLanguage) {
    struct Case {
        std::optional<QString> language;
        QStringList languages;
        QStringList calls;
    };
    const QList<Case> cases{
        {"sk", {"sk-SK"}, {"stop", "available? sk-SK", "language sk-SK", "await 1", "speak Ahoj"}},
        {"slk", {"sk-SK"}, {"stop", "available? sk-SK", "language sk-SK", "await 1", "speak Ahoj"}},
        {"de_DE", {}, {"stop", "available? de-DE", "await 1", "speak Ahoj"}},
        {"auto", {"sk-SK"}, {"stop", "await 1", "speak Ahoj"}},
        {QString(), {"sk-SK"}, {"stop", "await 1", "speak Ahoj"}},
        {std::nullopt, {"sk-SK"}, {"stop", "await 1", "speak Ahoj"}},
    };
    for (const Case& c : cases) {
        engineLanguages = c.languages;
        service();
        // The engine is made on first use and then kept. The first row therefore gets its
        // languages through engineLanguages, and later rows have to change the engine that already
        // exists.
        if (engine) engine->languages = c.languages;
        QSignalSpy speaking(&service(), &TtsService::speakingStream);
        EXPECT_TRUE(speak("Ahoj", c.language)) << c.language.value_or("<none>").toStdString();
        ASSERT_NE(engine, nullptr);
        // Whatever stops came before, the utterance ends the calls like this.
        const QStringList calls = engine->calls.mid(std::max<qsizetype>(0, engine->calls.size() - c.calls.size()));
        EXPECT_EQ(calls, c.calls) << c.language.value_or("<none>").toStdString() << ": "
                                  << engine->calls.join(", ").toStdString();
        EXPECT_EQ(speaking.size(), 3);  // the stop's false, the start, the end
        // The engine outlives the row, so its calls are emptied to keep the next row from matching
        // old ones.
        engine->calls.clear();
    }
    EXPECT_EQ(enginesMade, 1);  // made on first use, kept
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TtsSpeak, SystemEngineFailuresGiveFalse) {
    // An answer of 0 from the engine counts as a refusal even though no error is raised. It is set
    // before the first speak because the engine does not exist yet.
    engineAnswer = 0;
    EXPECT_FALSE(speak("Ahoj"));

    // From here the engine exists, so its own fields are changed instead of the values it was made
    // with.
    engine->answer = 1;
    engine->failLanguage = "no voices";
    EXPECT_TRUE(speak("Ahoj", "sk"));  // the language is given up, speech goes on

    engine->failSpeak = "audio device busy";
    EXPECT_FALSE(speak("Ahoj"));
    EXPECT_EQ(linesWith(" System TTS failed: audio device busy").size(), 1);

    engine->failSpeak.reset();
    // The signals are sent by hand: started alone turns the service to speaking, and an error
    // arriving later turns it back and is logged differently from a failed start.
    Q_EMIT engine->started();
    EXPECT_TRUE(service().isSpeaking());
    Q_EMIT engine->errorOccurred("synthesis crashed");
    EXPECT_FALSE(service().isSpeaking());
    EXPECT_EQ(linesWith(" System TTS error: synthesis crashed").size(), 1);
}

// The answer of a reading that began was true; an error of the voice after that is
// carried up, so that the screen that asked can say it.
TEST_F(TtsSpeak, ASystemVoiceThatBreaksOffAfterItBeganIsReported) {
    ASSERT_TRUE(speak("Ahoj"));
    // The spy is attached after speak has given true, so the one signal counted can only come from
    // the later error.
    QSignalSpy failed(&service(), &TtsService::speechFailed);
    Q_EMIT engine->errorOccurred("audio output lost");
    EXPECT_EQ(failed.count(), 1);
    ASSERT_TRUE(service().lastFailure().has_value());
    EXPECT_EQ(service().lastFailure()->cause(), TtsFailureCause::engineFailed);
    EXPECT_FALSE(service().isSpeaking());
}

TEST_F(TtsSpeak, NoSystemEngineAtAllGivesFalseWithAClearLine) {
    engineAvailable = false;
    EXPECT_FALSE(speak("Ahoj"));
    EXPECT_EQ(linesWith(" System TTS failed: No system speech engine is installed").size(), 1)
        << logged.join("\n").toStdString();
}

TEST_F(TtsSpeak, DisposeReleasesEverythingAndLaterRequestsGiveFalse) {
    settings->openaiKey = kOpenAIKey;
    ASSERT_TRUE(speak("Hello"));
    const QString path = *service().temporaryFile();
    // Attached after playback began, so an empty spy means that dispose itself published nothing,
    // unlike a stop, which publishes false.
    QSignalSpy speaking(&service(), &TtsService::speakingStream);
    service().dispose();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(speaking.isEmpty());  // the stream is closed
    EXPECT_FALSE(speak("Again"));
    // The count is still the one from "Hello": after dispose a text is refused before it reaches
    // the network.
    EXPECT_EQ(server.requests().size(), 1);
    service().dispose();  // twice is harmless
}

TEST_F(TtsSpeak, DisposeWhileSynthesisingEndsTheRequest) {
    settings->openaiKey = kOpenAIKey;
    server.respondAlways(Response::stalled());
    auto speaking = service().speak("Hello");
    QCoreApplication::processEvents();
    // Gives the request 50 ms to reach the stalled server, so that dispose meets an open request
    // and not one that has yet to start.
    pump(50);
    service().dispose();
    // The waiting caller still has to get its answer: dispose must complete the open request with
    // false instead of leaving it pending.
    EXPECT_FALSE(run(std::move(speaking)));
    EXPECT_TRUE(leftoverFiles().isEmpty());
}

}  // namespace
