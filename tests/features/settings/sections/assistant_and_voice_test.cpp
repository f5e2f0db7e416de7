// The assistant group and its voice picker: the stored agents and how edits keep the
// active one, the provider preference and the voice each engine keeps, the voice sample
// spoken through the speech service against a loopback host, and the ElevenLabs voice
// list fetched from a loopback host, grouped, previewed, timed out and kept to its key.
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include "core/services/settings/settings_test_fixture.h"
#include "core/services/tts/settings_service_tts_settings.h"
#include "core/services/tts/tts_service.h"
#include "fakes/fake_audio_player_platform.h"
#include "l10n/l10n_scope.h"
#include "features/settings/sections/assistant_section_controller.h"
#include "features/settings/sections/tts_voice_picker_controller.h"
#include "l10n/l10n_delegate.h"
#include "servers/loopback_http_server.h"

namespace quillora::test {

namespace {

using Response = LoopbackHttpServer::Response;
using Picker = TtsVoicePickerController;

const QByteArray kVoices = R"({"voices": [
  {"voice_id": "v-b", "name": "beta", "category": "premade", "labels": {"gender": "female", "accent": "british"},
   "preview_url": "http://127.0.0.1:9/beta.mp3"},
  {"voice_id": "v-a", "name": "Alpha", "labels": {"accent": "american"}, "preview_url": "http://127.0.0.1:9/alpha.mp3"},
  {"voice_id": "v-p", "name": "Pro", "category": "professional", "labels": null},
  {"voice_id": "v-c", "name": "Mine", "category": "cloned", "preview_url": ""},
  {"voice_id": "v-g", "name": "Made", "category": "generated"}
]})";

QStringList names(const QList<ElevenLabsVoice>& voices) {
    QStringList out;
    for (const ElevenLabsVoice& v : voices) out << v.name;
    return out;
}

class PickerTest : public ::testing::Test {
protected:
    PickerTest() {
        EXPECT_TRUE(server.listen());
        server.respondAlways(Response::json(200, kVoices));
    }
    std::unique_ptr<Picker> makePicker() {
        auto picker = std::make_unique<Picker>(network, server.baseUrl(), [this] {
            auto p = std::make_unique<FakeAudioPlayerPlatform>();
            player = p.get();
            return p;
        });
        return picker;
    }
    static void waitFor(const std::function<bool()>& done, int ms = 3000) {
        for (int i = 0; i < ms / 10 && !done(); ++i) QTest::qWait(10);
        EXPECT_TRUE(done());
    }
    // The headings as the German interface shows them: a known category by its catalogue
    // text, one the account invents by its own name.
    static QStringList headings(const Picker& p) {
        const L10n german = lookupL10n("de");
        QStringList out;
        for (const QVariant& g : p.groups()) {
            const QString key = g.toMap().value("headingKey").toString();
            out << (key.isEmpty() ? g.toMap().value("category").toString() : german.text(key));
        }
        return out;
    }

    LoopbackHttpServer server;
    QNetworkAccessManager network;
    FakeAudioPlayerPlatform* player = nullptr;
};

}  // namespace

TEST(VoiceListTest, VoicesAreReadSortedAndGroupedByCategory) {
    QList<ElevenLabsVoice> voices = Picker::parseVoices(kVoices);
    ASSERT_EQ(voices.size(), 5);
    EXPECT_EQ(voices.at(1).category, "premade") << "a voice without a category is premade";
    EXPECT_FALSE(voices.at(2).gender.has_value());
    Picker::sortVoices(voices);
    EXPECT_EQ(names(voices), QStringList({"Mine", "Made", "Alpha", "beta", "Pro"}));
    QStringList groups;
    for (const auto& [category, members] : Picker::groupVoices(voices)) groups << category + ":" + names(members).join("+");
    EXPECT_EQ(groups, QStringList({"cloned:Mine", "generated:Made", "premade:Alpha+beta", "professional:Pro"}));
    EXPECT_TRUE(Picker::categoryHeadingKey("professional").isEmpty());
}

TEST(VoiceListTest, MalformedBodiesAndVoicesFailTheWholeList) {
    const QList<QByteArray> bad{"not json", R"({"items": []})", R"({"voices": [{"name": "x"}]})",
                                R"({"voices": [{"voice_id": 7, "name": "x"}]})",
                                R"({"voices": [{"voice_id": "a", "name": "x", "labels": {"gender": 1}}]})"};
    for (const QByteArray& body : bad) EXPECT_THROW(Picker::parseVoices(body), std::runtime_error) << body.toStdString();
}

TEST_F(PickerTest, FetchesWithTheKeyAndShowsSubtitlesAndPreviews) {
    auto picker = makePicker();
    picker->setParameters("elevenlabs", QStringLiteral("xi-key"), QStringLiteral("v-a"));
    waitFor([&] { return picker->voices().has_value(); });
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path(), "/v1/voices");
    EXPECT_EQ(server.requests()[0].header("xi-api-key"), "xi-key");
    EXPECT_EQ(headings(*picker), QStringList({"Geklont", "Generiert", "Vorgefertigt", "professional"}));
    const QVariantList premade = picker->groups().at(2).toMap().value("voices").toList();
    EXPECT_EQ(premade.at(0).toMap().value("subtitle").toString(), "american");
    EXPECT_EQ(premade.at(1).toMap().value("subtitle").toString(), "female · british");
    EXPECT_TRUE(premade.at(0).toMap().value("current").toBool());
    const QVariantList cloned = picker->groups().at(0).toMap().value("voices").toList();
    EXPECT_FALSE(cloned.at(0).toMap().value("hasPreview").toBool());
    EXPECT_TRUE(cloned.at(0).toMap().value("subtitle").toString().isEmpty());

    // The same key again needs no request; refresh asks anew.
    picker->setParameters("openai", QStringLiteral("xi-key"), std::nullopt);
    picker->setParameters("elevenlabs", QStringLiteral("xi-key"), std::nullopt);
    EXPECT_EQ(server.requests().size(), 1);
    picker->refresh();
    waitFor([&] { return server.requests().size() == 2 && !picker->loading(); });
}

TEST_F(PickerTest, EmptyKeyAsksNothingAndOpenAiNeedsNoKey) {
    auto picker = makePicker();
    picker->setParameters("elevenlabs", QString(), std::nullopt);
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(picker->loading());
    picker->setParameters("openai", std::nullopt, QStringLiteral("nova"));
    ASSERT_EQ(picker->openAiVoices().size(), 6);
    EXPECT_TRUE(picker->openAiVoices().at(4).toMap().value("current").toBool());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PickerTest, FailuresShowTheStatusOrTheTimeOut) {
    auto picker = makePicker();
    server.respondAlways(Response::json(401, R"({"detail": "invalid"})"));
    picker->setParameters("elevenlabs", QStringLiteral("bad-key"), std::nullopt);
    waitFor([&] { return !picker->loading(); });
    EXPECT_EQ(picker->errorText(), "HTTP 401");

    server.respondAlways(Response::stalled());
    picker->setTimeout(300);
    picker->refresh();
    waitFor([&] { return !picker->loading(); });
    EXPECT_EQ(picker->errorText(), "No answer within 0.3 s");
    EXPECT_FALSE(picker->voices().has_value());
}

// The screen's words for each failure, in the interface's language; the English line stays for the log.
TEST_F(PickerTest, EachFailureIsToldByItsCauseInTheInterfacesLanguage) {
    struct Case {
        const char* name;
        Response reply;
        const char* key;
        const char* german;
    };
    const Case cases[] = {
        {"refused", Response::json(401, R"({"detail": "invalid"})"), "ttsVoiceListRefused",
         "Der Server antwortete mit HTTP 401. Prüfe den API-Schlüssel."},
        {"no answer", Response::stalled(), "ttsVoiceListTimedOut", "Keine Antwort innerhalb von 0.3 s"},
        {"unreadable", Response::json(200, R"({"voices": 3})"), "ttsVoiceListUnreadable",
         "Die Stimmenliste des Servers konnte nicht gelesen werden."},
        {"dropped", Response::dropped(), "ttsVoiceListUnreachable",
         "Die Stimmenliste ist nicht erreichbar. Prüfe die Verbindung."},
    };
    const L10n de = lookupL10n(QStringLiteral("de"));
    auto picker = makePicker();
    picker->setTimeout(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.respondAlways(c.reply);
        picker->setParameters("elevenlabs", QString::fromLatin1(c.name), std::nullopt);
        waitFor([&] { return !picker->loading(); });
        EXPECT_EQ(picker->errorKey(), QString::fromLatin1(c.key));
        EXPECT_EQ(picker->errorMessage(de), QString::fromUtf8(c.german));
        EXPECT_FALSE(picker->errorText().isEmpty());
    }
    server.respondAlways(Response::json(200, kVoices));
    picker->refresh();
    waitFor([&] { return !picker->loading(); });
    EXPECT_TRUE(picker->errorKey().isEmpty());
    EXPECT_TRUE(picker->errorMessage(de).isEmpty());
}

TEST_F(PickerTest, AnAnswerForAKeyNoLongerInUseIsDropped) {
    auto picker = makePicker();
    server.setHandler([](const LoopbackHttpServer::Request& r) {
        Response response = Response::json(200, r.header("xi-api-key") == "old" ? kVoices : R"({"voices": []})");
        if (r.header("xi-api-key") == "old") response.delayMs = 400;
        return response;
    });
    picker->setParameters("elevenlabs", QStringLiteral("old"), std::nullopt);
    QTest::qWait(50);
    picker->setParameters("elevenlabs", QStringLiteral("new"), std::nullopt);
    waitFor([&] { return picker->voices().has_value(); });
    QTest::qWait(600);  // the old answer arrives now
    EXPECT_EQ(picker->voices()->size(), 0);
    EXPECT_FALSE(picker->loading());
}

TEST_F(PickerTest, PreviewsToggleAndEndWithTheSample) {
    auto picker = makePicker();
    picker->setParameters("elevenlabs", QStringLiteral("xi-key"), std::nullopt);
    waitFor([&] { return picker->voices().has_value(); });
    picker->togglePreview("v-a");
    waitFor([&] { return picker->playingId() == "v-a"; });
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->calls, QStringList({"stop", "load http://127.0.0.1:9/alpha.mp3", "play"}));
    picker->togglePreview("v-b");
    waitFor([&] { return picker->playingId() == "v-b"; });
    picker->togglePreview("v-b");
    waitFor([&] { return !picker->playingId(); });
    picker->togglePreview("v-a");
    waitFor([&] { return picker->playingId() == "v-a"; });
    player->sendState(false, true);
    EXPECT_FALSE(picker->playingId());
    // A voice without a sample has nothing to play; a failing one resets the symbol.
    picker->togglePreview("v-c");
    EXPECT_FALSE(picker->playingId());
    player->failLoad = QStringLiteral("unreachable");
    picker->togglePreview("v-b");
    waitFor([&] { return !picker->playingId() && player->calls.last().startsWith("load"); });
}

namespace {

class AssistantTest : public SettingsTest {
protected:
    std::unique_ptr<AssistantSectionController> make(TtsService* speech = nullptr) {
        AssistantSectionController::Dependencies deps;
        deps.settings = settings.get();
        deps.resolvedProvider = [this]() -> QCoro::Task<TtsProvider> { co_return resolved; };
        deps.clearProviderCache = [this, speech] {
            ++cacheClears;
            if (speech) speech->clearProviderCache();
        };
        deps.speech = speech;
        deps.texts = [this]() -> const L10n& { return l10n.current(); };
        auto picker = std::make_unique<Picker>(network, QUrl("http://127.0.0.1:9"), nullptr);
        auto section = std::make_unique<AssistantSectionController>(std::move(deps), std::move(picker));
        for (int i = 0; i < 300 && (section->loading() || section->modelLoading()); ++i) QTest::qWait(10);
        EXPECT_FALSE(section->loading());
        return section;
    }
    void settle(AssistantSectionController& s) { awaitTask(s.settled()); }
    QString row(const char* key) { return rawRow(QString::fromLatin1(key)).value_or(QStringLiteral("<none>")); }
    static QStringList agentNames(const AssistantSectionController& s) {
        QStringList out;
        for (const QVariantMap& a : s.agents()) out << a.value("name").toString();
        return out;
    }
    static QVariantMap agent(const QString& name, const QString& id) { return {{"name", name}, {"id", id}}; }

    QNetworkAccessManager network;
    TtsProvider resolved = TtsProvider::system;
    int cacheClears = 0;
    L10nScope l10n{QStringLiteral("de")};
};

}  // namespace

TEST_F(AssistantTest, ASingleStoredAgentIdBecomesTheDefaultAgent) {
    putRawRow("elevenlabs_agent_id", "agent_single");
    auto section = make();
    EXPECT_EQ(agentNames(*section), QStringList{"Default"});
    EXPECT_EQ(row("elevenlabs_agents_json"), "Default|agent_single");
    EXPECT_EQ(row("elevenlabs_active_agent"), "<none>");
}

TEST_F(AssistantTest, DeletingAnAgentBeforeTheActiveOneKeepsThatAgentActive) {
    awaitTask(settings->setElevenLabsAgents({agent("One", "a1"), agent("Two", "a2"), agent("Three", "a3")}));
    awaitTask(settings->setElevenLabsActiveAgentIndex(1));
    auto section = make();
    section->removeAgent(0);
    settle(*section);
    EXPECT_EQ(section->activeIndex(), 0);
    EXPECT_EQ(row("elevenlabs_active_agent"), "0");
    EXPECT_EQ(row("elevenlabs_agent_id"), "a2");

    // Removing the active last agent moves to the new last one.
    section->setActiveAgent(1);
    section->removeAgent(1);
    settle(*section);
    EXPECT_EQ(agentNames(*section), QStringList{"Two"});
    EXPECT_EQ(row("elevenlabs_agent_id"), "a2");
    // The last agent gone: the list key goes, the single id stays.
    section->removeAgent(0);
    settle(*section);
    EXPECT_EQ(row("elevenlabs_agents_json"), "<none>");
    EXPECT_EQ(row("elevenlabs_active_agent"), "0");
    EXPECT_EQ(row("elevenlabs_agent_id"), "a2");
}

TEST_F(AssistantTest, AgentsWithSeparatorsAndOutOfRangePositionsLoadSafely) {
    awaitTask(settings->setElevenLabsAgents({agent("Fast | GPT-4o", "agent;;1"), agent("B", "b")}));
    awaitTask(settings->setElevenLabsActiveAgentIndex(5));
    auto section = make();
    EXPECT_EQ(agentNames(*section), QStringList({"Fast | GPT-4o", "B"}));
    EXPECT_EQ(section->activeIndex(), 1);
    EXPECT_EQ(row("elevenlabs_active_agent"), "5");
    EXPECT_FALSE(section->addAgent("   ", "agent_x"));
    EXPECT_FALSE(section->editAgent(0, "Name", " "));
    EXPECT_TRUE(section->addAgent("  Third ", " agent_3 "));
    settle(*section);
    EXPECT_EQ(awaitTask(settings->getElevenLabsAgents()).last(), agent("Third", "agent_3"));
}

TEST_F(AssistantTest, EachEngineKeepsItsOwnVoiceWhenTheProviderChanges) {
    // A voice stored before engines kept their own belongs to the engine it was chosen for.
    awaitTask(settings->setTtsVoiceId("nova"));
    awaitTask(settings->setTtsVoiceLabel("Nova"));
    resolved = TtsProvider::openai;
    auto section = make();
    EXPECT_EQ(section->effectiveProvider(), "openai");
    const auto voiceRows = [this] { return row("tts_voice_id") + " / " + row("tts_voice_label"); };

    section->setTtsProvider("elevenlabs");
    settle(*section);
    EXPECT_EQ(cacheClears, 1);
    EXPECT_EQ(row("tts_provider"), "elevenlabs");
    EXPECT_EQ(voiceRows(), "<none> / <none>") << "an OpenAI voice is no ElevenLabs voice";
    section->voicePicker().choose("v-a", "Alpha");
    settle(*section);

    // provider chosen -> the voice the speech service then reads
    const QList<std::pair<QString, QString>> steps{{"openai", "nova / Nova"},
                                                   {"elevenlabs", "v-a / Alpha"},
                                                   {"auto", "nova / Nova"},
                                                   {"openai", "nova / Nova"}};
    for (const auto& [provider, voice] : steps) {
        SCOPED_TRACE(provider.toStdString());
        section->setTtsProvider(provider);
        settle(*section);
        EXPECT_EQ(row("tts_provider"), provider);
        EXPECT_EQ(voiceRows(), voice);
    }
    EXPECT_EQ(cacheClears, 5);

    // Auto going to the system voice has no voice to offer.
    resolved = TtsProvider::system;
    auto later = make();
    EXPECT_EQ(later->effectiveProvider(), "openai");
    later->setTtsProvider("auto");
    settle(*later);
    EXPECT_EQ(later->effectiveProvider(), "");
    EXPECT_EQ(voiceRows(), "<none> / <none>");
    later->setTtsProvider("elevenlabs");
    settle(*later);
    EXPECT_EQ(voiceRows(), "v-a / Alpha") << "kept across a new start of the section";

    const QList<std::tuple<QString, std::optional<TtsProvider>, QString>> cases{
        {"auto", TtsProvider::system, ""},
        {"auto", TtsProvider::elevenlabs, "elevenlabs"},
        {"elevenlabs", TtsProvider::system, "elevenlabs"},
        {"openai", std::nullopt, "openai"}};
    for (const auto& [preference, engine, effective] : cases)
        EXPECT_EQ(AssistantSectionController::effectiveProviderFor(preference, engine), effective);
}

TEST_F(AssistantTest, AVoiceSampleIsSpokenWithTheChosenVoiceAndAFailureIsTold) {
    LoopbackHttpServer tts;
    ASSERT_TRUE(tts.listen());
    tts.respondAlways({200, "ID3 fake mp3", {{"Content-Type", "audio/mpeg"}}});
    QTemporaryDir temporary;
    TtsServiceOptions options;
    options.endpoints.openai = tts.baseUrl();
    options.endpoints.elevenLabs = tts.baseUrl();
    options.temporaryDirectory = temporary.path();
    FakeAudioPlayerPlatform* player = nullptr;
    options.player = [&player] {
        auto p = std::make_unique<FakeAudioPlayerPlatform>();
        player = p.get();
        return p;
    };
    TtsService speech(std::make_shared<SettingsServiceTtsSettings>(*settings), options);
    awaitTask(settings->setOpenAIApiKey("sk-test-openai-0123456789"));
    awaitTask(settings->setTtsProvider("openai"));
    auto section = make(&speech);
    QSignalSpy messages(section.get(), &AssistantSectionController::message);

    // The voice just tapped is the one the sample is spoken with, in the page's language.
    section->voicePicker().choose("shimmer", "Shimmer");
    EXPECT_TRUE(awaitTask(section->playPreview()));
    ASSERT_EQ(tts.requests().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(tts.requests().first().body).object();
    EXPECT_EQ(body.value("voice").toString(), "shimmer");
    EXPECT_EQ(body.value("input").toString(), l10n.current().ttsVoicePreviewSample());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->calls.contains("play"));
    EXPECT_FALSE(section->previewBusy());
    EXPECT_TRUE(messages.isEmpty());

    // A refused synthesis says so, and why, in the page's language.
    tts.respondAlways(Response::json(401, R"({"error": {"message": "Incorrect API key"}})"));
    EXPECT_FALSE(awaitTask(section->playPreview()));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().at(0).toString(),
              "OpenAI hat keine Sprachausgabe geliefert. Prüfe den API-Schlüssel und die gewählte Stimme.");
    EXPECT_EQ(messages.first().at(1).toString(), "error");
    EXPECT_FALSE(section->previewBusy());
}

TEST_F(AssistantTest, PickedVoiceAndModelAreStoredAsGiven) {
    auto section = make();
    EXPECT_EQ(section->modelId(), "eleven_flash_v2_5");
    section->voicePicker().choose("v-a", "Alpha");
    section->submitModelId("");
    section->submitModelId(" eleven_v3 ");
    section->setAssistantMode("elevenlabs");
    settle(*section);
    EXPECT_EQ(row("tts_voice_id"), "v-a");
    EXPECT_EQ(row("tts_voice_label"), "Alpha");
    EXPECT_EQ(row("tts_model_id"), " eleven_v3 ");
    EXPECT_EQ(row("assistant_mode"), "elevenlabs");
}

}  // namespace quillora::test
