// Why speaking failed, kept with the request and told in the interface's language.
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"
#include "tts_service_fixture.h"

using namespace quillora;
using namespace quillora::test;
using Response = LoopbackHttpServer::Response;

namespace {

// Adds nothing to the fixture; it gives the single tests a suite name apart from the parameterised
// one.
class TtsFailureCauses : public TtsServiceTest {};

// Declared ahead because the two types need each other: `CauseCase` takes the fixture in a
// function pointer, and the fixture is parameterised with `CauseCase`.
class TtsFailureCauseTable;

struct CauseCase {
    const char* name;
    // A plain function pointer, so a case can use a static method or a lambda without captures;
    // the running fixture arrives as the argument.
    void (*arrange)(TtsFailureCauseTable&);
    TtsFailureCause cause;
    const char* english;
    const char* german;
};

// Opens the fixture's setup to the table's cases.
class TtsFailureCauseTable : public TtsServiceTest, public ::testing::WithParamInterface<CauseCase> {
public:
    static void openAI(TtsFailureCauseTable& t, Response reply) {
        t.settings->openaiKey = kOpenAIKey;
        t.server.respondAlways(reply);
    }
    static void elevenLabsVoice(TtsFailureCauseTable& t, const QString& voice) {
        t.settings->provider = "elevenlabs";
        t.settings->elevenLabsKey = kElevenKey;
        t.settings->voiceId = voice;
    }
    // The server answers with good audio, so that writing the file is the only step left to fail.
    // The parent folder "missing" is never created.
    static void unwritableFolder(TtsFailureCauseTable& t) {
        openAI(t, {200, kAudio, {{"Content-Type", "audio/mpeg"}}});
        t.temporaryDirectory = t.temp.filePath("missing/folder");
    }
    // The shorter timeout must be set before the first `service()` call, because the fixture
    // copies it into the options when it builds the service. The "1 s" in the expected sentences
    // follows from this value.
    static void stalledOpenAI(TtsFailureCauseTable& t) {
        t.timeout = std::chrono::seconds(1);
        openAI(t, Response::stalled());
    }
    // No cloud key is set and the provider stays "auto", so the request reaches the system engine.
    static void noEngine(TtsFailureCauseTable& t) { t.engineAvailable = false; }
    // The fixture hands this answer to the fake engine at the moment the engine is made, so it has
    // to be set before speaking.
    static void silentEngine(TtsFailureCauseTable& t) { t.engineAnswer = 0; }
};

// Different events can share a cause: a refused key (401) and a successful reply without audio
// both count as `noSpeech`. A connection dropped before a reply is `unreachable`, and one that
// stays silent is `timedOut`.
const CauseCase causeCases[] = {
    {"refused_key", [](TtsFailureCauseTable& t) { TtsFailureCauseTable::openAI(t, Response::json(401, R"({"error":"bad key"})")); },
     TtsFailureCause::noSpeech, "OpenAI returned no speech. Check the API key and the chosen voice.",
     "OpenAI hat keine Sprachausgabe geliefert. Prüfe den API-Schlüssel und die gewählte Stimme."},
    {"empty_audio", [](TtsFailureCauseTable& t) { TtsFailureCauseTable::openAI(t, Response::text(200, "")); }, TtsFailureCause::noSpeech,
     "OpenAI returned no speech. Check the API key and the chosen voice.",
     "OpenAI hat keine Sprachausgabe geliefert. Prüfe den API-Schlüssel und die gewählte Stimme."},
    {"dropped", [](TtsFailureCauseTable& t) { TtsFailureCauseTable::openAI(t, Response::dropped()); }, TtsFailureCause::unreachable,
     "OpenAI could not be reached. Check the connection.", "OpenAI ist nicht erreichbar. Prüfe die Verbindung."},
    {"stalled", &TtsFailureCauseTable::stalledOpenAI, TtsFailureCause::timedOut,
     "OpenAI did not answer within 1 s.", "OpenAI hat nicht innerhalb von 1 s geantwortet."},
    {"voice_that_is_a_path_step", [](TtsFailureCauseTable& t) { TtsFailureCauseTable::elevenLabsVoice(t, ".."); },
     TtsFailureCause::invalidVoice, "The chosen voice is not valid. Choose another voice.",
     "Die gewählte Stimme ist ungültig. Wähle eine andere Stimme."},
    {"unwritable_folder", &TtsFailureCauseTable::unwritableFolder, TtsFailureCause::notSaved,
     "The speech audio could not be saved for playback.",
     "Die Sprachaufnahme konnte nicht zum Abspielen gespeichert werden."},
    {"no_system_engine", &TtsFailureCauseTable::noEngine, TtsFailureCause::engineMissing,
     "No system speech engine is installed. Set a key for a cloud voice or install a speech engine.",
     "Es ist keine Sprachausgabe des Systems installiert. Hinterlege einen Schlüssel für eine Cloud-Stimme oder "
     "installiere eine Sprachausgabe."},
    {"system_engine_never_starts", &TtsFailureCauseTable::silentEngine, TtsFailureCause::engineFailed,
     "The system speech engine failed.", "Die Sprachausgabe des Systems ist fehlgeschlagen."},
};

// One stored failure is read in both languages. Its text must therefore be built when asked for,
// not fixed when the request failed.
TEST_P(TtsFailureCauseTable, TheFailureKeepsItsCauseAndItsTextInEachLanguage) {
    const CauseCase& c = GetParam();
    // Comes before `speak`, which builds the service from the fields that the case changes.
    c.arrange(*this);
    EXPECT_FALSE(speak("Hello"));
    const auto& failure = service().lastFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->cause(), c.cause);
    EXPECT_EQ(failure->text(lookupL10n(QStringLiteral("en"))), QString::fromUtf8(c.english));
    EXPECT_EQ(failure->text(lookupL10n(QStringLiteral("de"))), QString::fromUtf8(c.german));
}

// The case name becomes part of the test name, so it must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Causes, TtsFailureCauseTable, ::testing::ValuesIn(causeCases),
                         [](const ::testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

TEST_F(TtsFailureCauses, ASpokenRequestClearsTheFailureBeforeIt) {
    settings->openaiKey = kOpenAIKey;
    server.respondAlways(Response::dropped());
    EXPECT_FALSE(speak("Hello"));
    // Makes sure there is a failure to clear; without it the last check could pass for nothing.
    ASSERT_TRUE(service().lastFailure().has_value());
    // The service already exists and keeps its address, so changing the server's reply is enough
    // to make the next request succeed.
    server.respondAlways({200, kAudio, {{"Content-Type", "audio/mpeg"}}});
    EXPECT_TRUE(speak("Hello"));
    EXPECT_FALSE(service().lastFailure().has_value());
}

// A failure of a request that a newer one overtook is not the newer one's.
TEST_F(TtsFailureCauses, AnOvertakenRequestLeavesNoFailure) {
    settings->openaiKey = kOpenAIKey;
    // The reply depends on the text in the request body: "first" gets a server error after 300 ms,
    // while "second" gets audio without delay and so overtakes it.
    server.setHandler([](const LoopbackHttpServer::Request& r) {
        Response reply = r.body.contains("first") ? Response::text(500, "overloaded") : Response{200, kAudio};
        if (r.body.contains("first")) reply.delayMs = 300;
        return reply;
    });
    // Started but not awaited, so that it is still under way when the second request begins.
    auto first = service().speak("first");
    // Gives the first request a chance to proceed before the second one takes over.
    QCoreApplication::processEvents();
    EXPECT_TRUE(speak("second"));
    // The overtaken request still reports false to its own caller; only the service's shared
    // `lastFailure` stays untouched.
    EXPECT_FALSE(run(std::move(first)));
    EXPECT_FALSE(service().lastFailure().has_value());
}

// A cause the screen has no words of its own for gets the general sentence.
TEST(TtsErrorText, CausesWithoutWordsOfTheirOwnGetTheGeneralSentence) {
    const L10n de = lookupL10n(QStringLiteral("de"));
    // `textOf` is called with the cause alone, so no failing request has to be staged for these
    // two.
    for (TtsFailureCause cause : {TtsFailureCause::closed, TtsFailureCause::other})
        EXPECT_EQ(TtsError::textOf(cause, de), de.ttsVoicePreviewFailed());
}

}  // namespace
