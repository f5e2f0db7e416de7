// The output chosen in the settings is where the application's player and its speech
// output play: a private PulseAudio server with two null sinks, the players taken from
// the application's own providers, and the sink each stream lands on read back from the
// server.
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/settings/settings_test_fixture.h"
#include "core/services/tts/tts_service.h"
#include "core/services/audio/audio_player_service.h"
#include "servers/loopback_http_server.h"
#include "support/audio_fixtures.h"
#include "support/private_speaker.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

constexpr int kWaitMs = 15000;
const QString kSecondSink = QStringLiteral("headphones");

QString pactl(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    if (!process.waitForFinished(5000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The names of the sinks the server's playing streams are on.
QStringList sinksPlayedOn() {
    QHash<QString, QString> nameOfIndex;
    for (const QString& line : pactl({"list", "short", "sinks"}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        if (fields.size() > 1) nameOfIndex.insert(fields[0], fields[1]);
    }
    QStringList sinks;
    for (const QString& line : pactl({"list", "short", "sink-inputs"}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        if (fields.size() > 1) sinks << nameOfIndex.value(fields[1], fields[1]);
    }
    return sinks;
}


class ChosenOutputPlaybackTest : public SettingsTest {
protected:
    static void SetUpTestSuite() {
        PrivateSpeaker::start();
        if (!PrivateSpeaker::skipReason())
            secondSink = AudioFixtures::run("pactl", {"load-module", "module-null-sink", "sink_name=" + kSecondSink,
                                                      "sink_properties=device.description=Headphones"});
    }
    static void TearDownTestSuite() { PrivateSpeaker::stop(); }

    void SetUp() override {
        if (const auto reason = PrivateSpeaker::skipReason()) GTEST_SKIP() << *reason;
        ASSERT_TRUE(secondSink) << "the second sink could not be loaded";
        ASSERT_TRUE(QTest::qWaitFor([] {
            for (const QAudioDevice& d : QMediaDevices::audioOutputs())
                if (d.id() == kSecondSink.toUtf8()) return true;
            return false;
        }, 10000)) << "the second sink is not listed";
        ASSERT_TRUE(server.listen());
        wav = files.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(AudioFixtures::tone(wav, 3));
        container.overrideWithValue(settingsServiceProvider, std::shared_ptr<SettingsService>(settings.get(), [](auto*) {}));
        auto hosts = std::make_shared<ServiceEndpoints>();
        hosts->llm = LLMEndpoints::allAt(server.baseUrl());
        container.overrideWithValue(serviceEndpointsProvider, hosts);
    }
    void TearDown() override { container.dispose(); }

    // Waits until the server's streams are all on `sink`, and answers the sinks they are on.
    QString streamsOn(const QString& sink) {
        QStringList sinks;
        // The answer tells what went wrong when the wait runs out.
        (void)QTest::qWaitFor([&] {
            sinks = sinksPlayedOn();
            return !sinks.isEmpty() && sinks.count(sink) == sinks.size();
        }, kWaitMs);
        return sinks.join(',');
    }

    static inline bool secondSink = false;
    LoopbackHttpServer server;
    QTemporaryDir files;
    QString wav;
    ProviderContainer container;
};

TEST_F(ChosenOutputPlaybackTest, NotesPlayOnTheChosenOutputAndOnTheDefaultOnceTheChoiceIsCleared) {
    awaitTask(settings->setAudioOutputDevice(kSecondSink, "Headphones"));
    AudioPlayerService& player = container.read(audioPlayerServiceProvider);
    ASSERT_TRUE(TaskWaiter::wait(player.setFile(wav)));
    TaskWaiter::wait(player.playCurrentFile());
    EXPECT_EQ(streamsOn(kSecondSink), kSecondSink);
    TaskWaiter::wait(player.stop());

    // Back to the system's default, at the next file, without a new player.
    awaitTask(settings->setAudioOutputDevice(QString(), QString()));
    ASSERT_TRUE(TaskWaiter::wait(player.setFile(wav)));
    TaskWaiter::wait(player.playCurrentFile());
    EXPECT_EQ(streamsOn("speaker"), QStringLiteral("speaker"));
    TaskWaiter::wait(player.stop());
}

TEST_F(ChosenOutputPlaybackTest, SpeechOutputPlaysOnTheChosenOutput) {
    QFile tone(wav);
    ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
    server.respondAlways({200, tone.readAll(), {{"Content-Type", "audio/wav"}}});
    awaitTask(settings->setOpenAIApiKey("sk-output-test-key-0123456789abcdefghijklmnop"));
    awaitTask(settings->setTtsProvider("openai"));
    awaitTask(settings->setAudioOutputDevice(kSecondSink, "Headphones"));
    TtsService& tts = container.read(ttsServiceProvider);
    ASSERT_TRUE(TaskWaiter::wait(tts.speak(QStringLiteral("Read this on the headphones"))));
    EXPECT_EQ(streamsOn(kSecondSink), kSecondSink);
    ASSERT_EQ(server.requests().size(), 1);
    TaskWaiter::wait(tts.stopSpeaking());
}

}  // namespace
}  // namespace quillora::test
