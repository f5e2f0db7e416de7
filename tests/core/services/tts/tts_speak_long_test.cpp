// Reading a long text: chunks in order, each waited for, a stop ending the reading.
#include "tts_service_fixture.h"

using namespace quillora;
using namespace quillora::test;
using Response = LoopbackHttpServer::Response;

namespace {

// An OpenAI key is stored so that each spoken chunk becomes one request, whose "input" field shows
// what was read and in which order. The body "mp3" is no real audio; the fake player decides how
// long a playback lasts.
class TtsSpeakLong : public TtsServiceTest {
protected:
    void SetUp() override {
        TtsServiceTest::SetUp();
        settings->openaiKey = QStringLiteral("sk-openai-0123456789abcdefghijklmnopqrstuv");
        server.respondAlways({200, "mp3", {}});
    }

    QStringList spokenInputs() const {
        QStringList inputs;
        for (const auto& r : server.requests()) inputs << bodyOf(r).value("input").toString();
        return inputs;
    }

    const QString a300 = QString(300, 'a'), b250 = QString(250, 'b'), c300 = QString(300, 'c');
    // No two neighbours fit into one chunk of 500: 300 + 250 already exceeds it on either side of
    // the middle paragraph. The text therefore always makes three chunks.
    const QString threeChunks = a300 + "\n\n" + b250 + "\n\n" + c300;
};

TEST_F(TtsSpeakLong, ATextUnder500CharactersIsSpokenAsItIs) {
    // 200 + 4 + 295 is 499, one below the limit. The four line feeds must come through unchanged,
    // which shows that the chunking was not used.
    const QString text = QString(200, 'x') + "\n\n\n\n" + QString(295, 'y');  // 499 characters
    ASSERT_EQ(text.size(), 499);
    EXPECT_TRUE(run(service().speakLong(text)));
    EXPECT_EQ(spokenInputs(), QStringList{text});
}

TEST_F(TtsSpeakLong, From500CharactersTheChunksAreSpokenInOrderEachWaitedFor) {
    // 500 characters go through the chunking, which folds the run of line feeds.
    const QString text = QString(200, 'x') + "\n\n\n\n" + QString(296, 'y');
    ASSERT_EQ(text.size(), 500);
    service();
    // With a known duration the reading goes on once that many milliseconds have passed, without
    // needing a finished signal from the player.
    player->duration = 30;
    EXPECT_TRUE(run(service().speakLong(text)));
    EXPECT_EQ(spokenInputs(), QStringList{QString(200, 'x') + "\n\n" + QString(296, 'y')});

    server.clearRequests();
    EXPECT_TRUE(run(service().speakLong(threeChunks)));
    EXPECT_EQ(spokenInputs(), (QStringList{a300, b250, c300}));

    // Without a known duration, the next chunk waits until the player has finished.
    server.clearRequests();
    player->duration.reset();
    QObject::connect(player, &AudioPlayerPlatform::playerStateChanged, player, [this](bool playing) {
        // Each playback ends a little after it began.
        if (playing) QTimer::singleShot(30, player, [this] { player->sendState(false, true); });
    });
    EXPECT_TRUE(run(service().speakLong(threeChunks)));
    EXPECT_EQ(spokenInputs(), (QStringList{a300, b250, c300}));
    // One playback from the 500-character text and three from each of the two long readings: 1 + 3
    // + 3.
    EXPECT_EQ(player->calls.filter("play").size(), 7);
    EXPECT_TRUE(leftoverFiles().isEmpty());
}

TEST_F(TtsSpeakLong, AChunkThatFailsIsSkipped) {
    server.setHandler([](const LoopbackHttpServer::Request& r) {
        // Only the middle chunk holds a run of b, so it alone gets the 500 while its neighbours
        // are played.
        return r.body.contains("bbbb") ? Response::text(500, "busy") : Response{200, "mp3", {}};
    });
    service();
    player->duration = 10;
    EXPECT_TRUE(run(service().speakLong(threeChunks)));
    EXPECT_EQ(spokenInputs(), (QStringList{a300, b250, c300}));
    EXPECT_EQ(player->calls.filter("play").size(), 2);

    server.respondAlways(Response::text(500, "down"));
    server.clearRequests();
    // One spoken chunk is enough for true, so false needs all of them to fail. The three requests
    // below show that the reading still tries each chunk after the first failure.
    EXPECT_FALSE(run(service().speakLong(threeChunks)));
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(TtsSpeakLong, AStopEndsTheReadingAfterTheCurrentWait) {
    service();
    // Far longer than the test should run: if the stop did not cut the wait short, the second
    // chunk would follow only after ten seconds.
    player->duration = 10'000;  // each chunk would be waited for ten seconds
    auto reading = service().speakLong(threeChunks);
    QObject::connect(player, &AudioPlayerPlatform::playerStateChanged, &server, [this](bool playing) {
        if (playing) QTimer::singleShot(30, &server, [this] { service().stopSpeaking(); });
    });
    // The first chunk may already be playing before the connection above.
    QTimer::singleShot(100, &server, [this] { service().stopSpeaking(); });
    // The stopped reading still gives true, because its first chunk was spoken. The other two are
    // not even requested.
    EXPECT_TRUE(run(std::move(reading)));
    EXPECT_EQ(spokenInputs(), QStringList{a300});
    EXPECT_FALSE(service().isSpeaking());
}

TEST_F(TtsSpeakLong, ANewerRequestEndsTheReading) {
    service();
    player->duration = 10'000;
    auto reading = service().speakLong(threeChunks);
    QTimer::singleShot(80, &server, [this] { service().speak("interruption"); });
    EXPECT_TRUE(run(std::move(reading)));
    // The interruption is started from a timer and nobody awaits it, so the reading may end before
    // its request arrives. The loop allows up to 300 rounds of 10 ms and leaves as soon as the
    // second request is there.
    for (int i = 0; i < 300 && server.requests().size() < 2; ++i) pump(10);
    EXPECT_EQ(spokenInputs(), (QStringList{a300, "interruption"}));
}

TEST_F(TtsSpeakLong, WithTheSystemEngineEachChunkIsSpokenToItsEnd) {
    // Without the key the choice falls to the system voice, so the chunks show up as calls on the
    // engine and not as requests.
    settings->openaiKey.reset();
    EXPECT_TRUE(run(service().speakLong(threeChunks)));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->calls.filter("speak").size(), 3);
    EXPECT_EQ(engine->calls.filter("available?").size(), 0);  // no language is passed on
}

}  // namespace
