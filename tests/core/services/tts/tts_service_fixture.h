#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "core/services/tts/tts_service.h"
#include "core/utils/logger.h"
#include "fake_tts_settings.h"
#include "fakes/fake_audio_player_platform.h"
#include "fakes/fake_system_speech_engine.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

namespace quillora::test {

// The keys and the audio the loopback server stands in with.
inline const QString kOpenAIKey = QStringLiteral("sk-openai-0123456789abcdefghijklmnopqrstuv");
inline const QString kElevenKey = QStringLiteral("el-0123456789abcdefghijklmnopqrstuvwxyz");
inline const QByteArray kAudio = QByteArrayLiteral("ID3\x03 fake mp3 frames");

// A player that behaves like a real one once told to play: it reports playing at once,
// and a known duration on load when `duration` is set.
class ReportingPlayer : public FakeAudioPlayerPlatform {
public:
    QCoro::Task<void> load(QString path) override {
        auto loading = FakeAudioPlayerPlatform::load(path);
        co_await loading;
        loadedBytes << readFile(path);
        if (duration) sendDuration(*duration);
    }
    QCoro::Task<void> play() override {
        auto playing = FakeAudioPlayerPlatform::play();
        co_await playing;
        sendState(true);
    }
    QCoro::Task<void> stop() override {
        auto stopping = FakeAudioPlayerPlatform::stop();
        co_await stopping;
        sendState(false);
    }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    std::optional<int> duration;
    QList<QByteArray> loadedBytes;
};

// A service wired to a loopback server standing in for both cloud voices, a fake player,
// a fake system synthesiser and a private temporary folder; log lines are kept.
class TtsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(temp.isValid());
        Logger::setPrinter([this](const QString& line) { logged << line; });
    }
    void TearDown() override {
        service_.reset();
        Logger::resetPrinter();
    }

    TtsService& service() {
        if (!service_) {
            TtsServiceOptions options;
            options.endpoints.openai = server.baseUrl();
            options.endpoints.elevenLabs = server.baseUrl();
            options.endpoints.timeout = timeout;
            options.temporaryDirectory = temporaryDirectory.isEmpty() ? temp.path() : temporaryDirectory;
            options.pollInterval = std::chrono::milliseconds(5);
            options.player = [this] {
                auto p = std::make_unique<ReportingPlayer>();
                player = p.get();
                return p;
            };
            options.systemEngine = [this]() -> std::unique_ptr<SystemSpeechEngine> {
                ++enginesMade;
                // As the Qt engine does when the system has none.
                if (!engineAvailable)
                    throw TtsError(TtsFailureCause::engineMissing, QStringLiteral("No system speech engine is installed"));
                auto e = std::make_unique<FakeSystemSpeechEngine>();
                engine = e.get();
                engine->languages = engineLanguages;
                engine->answer = engineAnswer;
                return e;
            };
            service_ = std::make_unique<TtsService>(settings, std::move(options));
        }
        return *service_;
    }

    template <typename T>
    static T run(QCoro::Task<T> task) {
        return TaskWaiter::wait(std::move(task));
    }

    bool speak(const QString& text, std::optional<QString> language = std::nullopt) {
        return run(service().speak(text, std::move(language)));
    }

    static QJsonObject bodyOf(const LoopbackHttpServer::Request& r) { return QJsonDocument::fromJson(r.body).object(); }

    // The synthesised files still in the temporary folder.
    QStringList leftoverFiles() const {
        return QDir(temp.path()).entryList({QStringLiteral("quillora_tts_*")}, QDir::Files);
    }

    QStringList linesWith(const QString& text) const { return logged.filter(text); }

    // Lets queued events and timers run for `ms`.
    static void pump(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    LoopbackHttpServer server;
    QTemporaryDir temp;
    QString temporaryDirectory;
    std::shared_ptr<FakeTtsSettings> settings = std::make_shared<FakeTtsSettings>();
    std::chrono::milliseconds timeout = std::chrono::seconds(5);
    ReportingPlayer* player = nullptr;
    FakeSystemSpeechEngine* engine = nullptr;
    bool engineAvailable = true;
    QStringList engineLanguages;
    int engineAnswer = 1;
    int enginesMade = 0;
    QStringList logged;

private:
    std::unique_ptr<TtsService> service_;
};

}  // namespace quillora::test
