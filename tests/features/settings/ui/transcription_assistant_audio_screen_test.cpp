// The settings page's transcription, assistant and audio groups on the X server with
// their real controllers: a Whisper model fetched from a loopback host with progress,
// cancelled, resumed and then chosen; a microphone picked among two virtual ones on a
// private PulseAudio server and recorded from; a voice previewed. Every section, sheet
// and dialog is pictured in English, German, Polish and Chinese and audited for missing glyphs
// and cut-off texts.
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <atomic>
#include <csignal>
#include <cmath>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "core/services/audio/qt_audio_recorder_platform.h"
#include "core/services/audio/settings_recorder_settings.h"
#include "core/services/transcription/parakeet/parakeet_service.h"
#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/tts/settings_service_tts_settings.h"
#include "core/services/tts/tts_service.h"
#include "fakes/fake_audio_player_platform.h"
#include "fakes/fake_realtime_transcription_session.h"
#include "core/services/audio/audio_recorder_service.h"
#include "features/settings/screens/settings_screen_controller.h"
#include "servers/loopback_http_server.h"
#include "support/item_finder.h"
#include "support/audio_fixtures.h"
#include "support/foreign_text_audit.h"
#include "support/screen_text_audit.h"
#include "support/settings_page_fixture.h"
#include "support/whisper_model_fixtures.h"

namespace quillora::test {

namespace {

// A model host that sends its file in small steps, so a download shows its progress,
// and that can hold a transfer at half of the file until the client gives up.
class SteppingModelHost : public QObject {
public:
    explicit SteppingModelHost(QByteArray body) : body_(std::move(body)) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }
    bool holdAtHalf = false;
    // Set: every request is answered with this status and no file.
    int failWith = 0;
    QList<QByteArray> ranges;  // the Range header of each request, empty when none

private:
    void serve(QTcpSocket* socket) {
        auto* buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) return;
            QByteArray range;
            for (const QByteArray& line : buffer->split('\n'))
                if (line.toLower().startsWith("range:")) range = line.mid(6).trimmed();
            buffer->clear();
            ranges << range;
            if (failWith) {
                socket->write("HTTP/1.1 " + QByteArray::number(failWith) + " Failed\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            const qint64 from = range.isEmpty() ? 0 : range.mid(6, range.indexOf('-') - 6).toLongLong();
            QByteArray head = range.isEmpty() ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 206 Partial Content\r\n";
            head += "Content-Length: " + QByteArray::number(body_.size() - from) + "\r\n";
            if (!range.isEmpty())
                head += "Content-Range: bytes " + QByteArray::number(from) + "-" + QByteArray::number(body_.size() - 1) +
                        "/" + QByteArray::number(body_.size()) + "\r\n";
            socket->write(head + "\r\n");
            const qint64 stopAt = holdAtHalf ? body_.size() / 2 : body_.size();
            auto* timer = new QTimer(socket);
            auto* at = new qint64(from);
            connect(timer, &QTimer::timeout, socket, [this, socket, timer, at, stopAt] {
                if (*at >= stopAt) {
                    timer->stop();
                    delete at;
                    if (stopAt >= body_.size()) socket->disconnectFromHost();
                    return;
                }
                const qint64 n = std::min<qint64>(48 * 1024, stopAt - *at);
                socket->write(body_.constData() + *at, n);
                *at += n;
            });
            timer->start(40);
        });
    }
    QTcpServer server_;
    QByteArray body_;
};

// Two virtual microphones on a private PulseAudio server: "vmic_quiet" hears silence,
// "vmic_tone" a steady tone, each written at the pace of real time.
class TwoMicrophones {
public:
    static inline std::optional<QString> unavailable;
    static void start() {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
            unavailable = QStringLiteral("pulseaudio is not installed");
            return;
        }
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        quietFifo = runtime + "/vmic_quiet.fifo";
        toneFifo = runtime + "/vmic_tone.fifo";
        const bool started =
            AudioFixtures::run("pulseaudio", {"--daemonize=yes", "--exit-idle-time=-1", "--disallow-exit", "-n",
                                              "--load=module-native-protocol-unix",
                                              "--load=module-null-sink sink_name=speaker", "--load=module-always-sink"}) &&
            AudioFixtures::run("pactl", {"load-module", "module-pipe-source", "source_name=vmic_quiet",
                                         "source_properties=device.description=Quiet_microphone", "file=" + quietFifo,
                                         "format=s16le", "rate=16000", "channels=1"}) &&
            AudioFixtures::run("pactl", {"load-module", "module-pipe-source", "source_name=vmic_tone",
                                         "source_properties=device.description=Tone_microphone", "file=" + toneFifo,
                                         "format=s16le", "rate=16000", "channels=1"});
        if (!started) {
            unavailable = QStringLiteral("a private PulseAudio server could not be started");
            return;
        }
        feeder = std::thread([] {
            // The server reads a pipe only while its microphone is recorded from. A blocking
            // write to the idle one held the writer, and the other microphone went silent
            // with it (recordings came out empty); samples nobody reads are dropped instead,
            // as a real microphone's are.
            const int quiet = ::open(QFile::encodeName(quietFifo).constData(), O_WRONLY | O_NONBLOCK);
            const int tone = ::open(QFile::encodeName(toneFifo).constData(), O_WRONLY | O_NONBLOCK);
            if (quiet < 0 || tone < 0) return;
            const auto feed = [](int pipe, const QByteArray& samples) {
                // Pieces below the pipe's atomic size: a piece goes whole or not at all, so
                // the samples stay aligned.
                for (qsizetype at = 0; at < samples.size(); at += 640)
                    (void)!::write(pipe, samples.constData() + at, size_t(std::min<qsizetype>(640, samples.size() - at)));
            };
            QElapsedTimer clock;
            clock.start();
            qint64 written = 0;  // samples
            while (!stopping) {
                const qint64 due = clock.elapsed() * 16;
                QByteArray silence, wave;
                for (; written < due; ++written) {
                    const qint16 s = qint16(16000 * std::sin(2 * M_PI * 440.0 * double(written) / 16000.0));
                    wave.append(reinterpret_cast<const char*>(&s), 2);
                    silence.append(2, '\0');
                }
                feed(quiet, silence);
                feed(tone, wave);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ::close(quiet);
            ::close(tone);
        });
    }
    static void stop() {
        // A write after the server is gone fails instead of ending the program.
        std::signal(SIGPIPE, SIG_IGN);
        stopping = true;
        if (!quietFifo.isEmpty()) AudioFixtures::run("pulseaudio", {"--kill"});
        if (feeder.joinable()) feeder.join();
    }
    static inline QString quietFifo, toneFifo;
    static inline std::thread feeder;
    static inline std::atomic_bool stopping{false};
};

const QByteArray kVoices = R"({"voices": [
  {"voice_id": "v-rachel", "name": "Rachel", "category": "premade", "labels": {"gender": "female", "accent": "american"},
   "preview_url": "PREVIEW/rachel.mp3"},
  {"voice_id": "v-adam", "name": "Adam", "category": "premade", "labels": {"gender": "male", "accent": "american"},
   "preview_url": "PREVIEW/adam.mp3"},
  {"voice_id": "v-mine", "name": "My voice", "category": "cloned"}
]})";

class SettingsSectionsScreenTest : public SettingsPageFixture {
protected:
    static void SetUpTestSuite() { TwoMicrophones::start(); }
    static void TearDownTestSuite() { TwoMicrophones::stop(); }

    void SetUp() override {
        SettingsPageFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(voices.listen());
        QByteArray body = kVoices;
        body.replace("PREVIEW", voices.baseUrl().toString().toUtf8());
        voices.respondAlways(LoopbackHttpServer::Response::json(200, body));
        bridge = WhisperModelFixtures::bridgeOver(modelDir.path());
        downloads = WhisperModelFixtures::downloadsOf(network, host.base(), modelBody);
        ParakeetService::Options parakeetOptions;
        parakeetOptions.rootDirectory = parakeetDir.path();
        parakeet = std::make_unique<ParakeetService>(parakeetOptions);
        recorderSettings = std::make_unique<SettingsRecorderSettings>(settings.get());
        recorder = std::make_unique<AudioRecorderService>(std::make_unique<QtAudioRecorderPlatform>(), &realtime,
                                                          recorderSettings.get(),
                                                          [this]() -> QCoro::Task<QString> { co_return recordings.path(); });
    }
    void TearDown() override {
        SettingsPageFixture::TearDown();
        downloads->cancel();
    }

    void open(std::optional<SettingsSection> section, const QString& language = "en") {
        openPage(section, language, [this](SettingsScreenController::Dependencies& deps) {
            deps.settingsService = settings.get();
            deps.whisperBridge = bridge.get();
            deps.modelDownloads = downloads.get();
            deps.parakeet = parakeet.get();
            deps.whisperRuntimeAvailable = [this] { return whisperRuntime; };
            deps.isOnWifi = [] { return true; };
            deps.isOnMobileData = [] { return false; };
            deps.recorder = recorder.get();
            deps.outputDevices = []() -> QCoro::Task<QList<AudioInputDevice>> {
                co_return QList<AudioInputDevice>{{"out-1", "Speakers (High Definition Audio Device)"},
                                                  {"out-2", "HDMI: Living Room TV"},
                                                  {"out-3", "Headphones (Wireless BT Audio)"}};
            };
            deps.network = &network;
            deps.elevenLabsBase = voices.baseUrl();
            deps.previewPlayer = [this] {
                auto player = std::make_unique<FakeAudioPlayerPlatform>();
                previewPlayer = player.get();
                return player;
            };
            deps.resolvedTtsProvider = []() -> QCoro::Task<TtsProvider> { co_return TtsProvider::elevenlabs; };
            deps.clearTtsProviderCache = [] {};
            deps.tts = speech();
        });
    }
    // The speech service of the voice sample, synthesising at `speechHost`.
    TtsService* speech() {
        if (!speech_) {
            EXPECT_TRUE(speechHost.listen());
            TtsServiceOptions options;
            options.endpoints.openai = speechHost.baseUrl();
            options.endpoints.elevenLabs = speechHost.baseUrl();
            options.temporaryDirectory = recordings.path();
            options.player = [] { return std::make_unique<FakeAudioPlayerPlatform>(); };
            speech_ = std::make_unique<TtsService>(std::make_shared<SettingsServiceTtsSettings>(*settings), options);
        }
        return speech_.get();
    }

    // The first-run's picker and download dialogs, over this page.
    QObject* openDownloadDialogs() {
        QObject* flow = screen->makeModelDownload();
        QQmlComponent component(page->view().engine());
        component.setData("import Quillora\nWhisperModelDownloadDialogs {}", QUrl("qrc:/test/dialogs.qml"));
        QObject* dialogs = component.createWithInitialProperties({{"flow", QVariant::fromValue(flow)}},
                                                                page->view().rootContext());
        EXPECT_NE(dialogs, nullptr) << component.errorString().toStdString();
        if (!dialogs) return nullptr;
        dialogs->setParent(page->view().rootObject());
        qobject_cast<QQuickItem*>(dialogs)->setParentItem(page->view().rootObject());
        return dialogs;
    }
    static bool progressOpen(QObject* dialogs) {
        return dialogs->property("flow").value<QObject*>()->property("progressOpen").toBool();
    }
    QByteArray modelBody = QByteArray(1'600'000, 'q');
    SteppingModelHost host{modelBody};
    LoopbackHttpServer voices;
    QNetworkAccessManager network;
    QTemporaryDir modelDir, parakeetDir, recordings;
    std::unique_ptr<WhisperBridge> bridge;
    std::unique_ptr<ModelDownloadService> downloads;
    std::unique_ptr<ParakeetService> parakeet;
    FakeRealtimeTranscriptionSession realtime;
    std::unique_ptr<SettingsRecorderSettings> recorderSettings;
    std::unique_ptr<AudioRecorderService> recorder;
    FakeAudioPlayerPlatform* previewPlayer = nullptr;
    // Whether the page finds whisper.cpp loadable.
    bool whisperRuntime = true;
    LoopbackHttpServer speechHost;
    std::unique_ptr<TtsService> speech_;
};

}  // namespace

TEST_F(SettingsSectionsScreenTest, AWhisperModelIsFetchedWithProgressCancelledResumedAndChosen) {
    open(SettingsSection::transcription);
    ASSERT_TRUE(waitShown("settingsProviderCard"));
    QObject* dialogs = openDownloadDialogs();
    ASSERT_NE(dialogs, nullptr);

    host.holdAtHalf = true;
    QMetaObject::invokeMethod(dialogs, "pick");
    ASSERT_TRUE(waitShown("whisperPickerRow_small"));
    click("whisperPickerRow_medium");
    click("whisperPickerRow_small");
    click("whisperPickerDownload");
    ASSERT_TRUE(waitShown("confirmDialogConfirm"));
    click("confirmDialogConfirm");
    ASSERT_TRUE(waitShown("whisperDownloadBar"));
    ASSERT_TRUE(waitFor([&] { return item("whisperDownloadBar")->property("value").toDouble() > 0.2; }))
        << text("whisperDownloadText").toStdString();
    EXPECT_TRUE(text("whisperDownloadText").contains("% • ")) << text("whisperDownloadText").toStdString();
    EXPECT_TRUE(text("whisperDownloadText").endsWith("/ 1.5 MB")) << text("whisperDownloadText").toStdString();
    // Only a model on disk becomes the engine's choice: while it is fetched the choice stays.
    const QString modelBefore = row("whisper_local_model");
    EXPECT_NE(modelBefore, "small");

    click("whisperDownloadAction");
    ASSERT_TRUE(waitFor([&] { return !progressOpen(dialogs) && !shown("whisperDownloadBar"); }));
    EXPECT_TRUE(QFile::exists(bridge->getPath(WhisperModel::small) + ".part"));
    EXPECT_FALSE(QFile::exists(bridge->getPath(WhisperModel::small)));
    EXPECT_EQ(row("whisper_local_model"), modelBefore) << "a cancelled download chooses nothing";

    host.holdAtHalf = false;
    QMetaObject::invokeMethod(dialogs, "pick");
    ASSERT_TRUE(waitShown("whisperPickerDownload"));
    click("whisperPickerDownload");
    ASSERT_TRUE(waitShown("confirmDialogConfirm"));
    click("confirmDialogConfirm");
    ASSERT_TRUE(waitFor([&] { return progressOpen(dialogs); }));
    // Until its closing fade ends the modal dialog still takes the clicks meant for the page.
    ASSERT_TRUE(waitFor([&] { return !progressOpen(dialogs) && !shown("whisperDownloadBar"); }));
    ASSERT_GE(host.ranges.size(), 2);
    EXPECT_TRUE(host.ranges.last().startsWith("bytes=")) << "the second transfer resumed";
    EXPECT_TRUE(WhisperModels::isWholeFile(bridge->getPath(WhisperModel::small)));

    // Chosen and usable: the transcription group shows the model as there.
    ASSERT_TRUE(waitFor([&] { return text("settingsWhisperPanel_value") == "small"; }));
    ASSERT_TRUE(waitFor([&] { return item("settingsWhisperPanel")->property("ready").toBool(); }));
    EXPECT_EQ(row("transcription_provider"), "whisperLocal");
    picture("settings_transcription_whisper_ready_en");

    // The manager lists it as downloaded and chosen.
    click("settingsWhisperPanel_tap");
    ASSERT_TRUE(waitShown("whisperModelBadge_small"));
    EXPECT_EQ(text("whisperModelBadge_small"), "Downloaded");
    EXPECT_EQ(text("whisperManagerMain"), "Use selected");
    // Closing the manager reloads the screen's settings from this fixture's store; the
    // reload is let end here, as a store closed under it was used after it was gone.
    QSignalSpy reloaded(screen->property("settings").value<QObject*>(), SIGNAL(loadFinished()));
    click("whisperManagerMain");
    ASSERT_TRUE(waitShown("whisperManagerRows", false));
    EXPECT_TRUE(messages.contains("success: Model \"small\" is ready to use")) << messages.join("\n").toStdString();
    EXPECT_TRUE(reloaded.wait(5000) || !reloaded.isEmpty()) << "the settings were not reloaded";
}

// The model sheet's download fails at the host: the sheet, which lies over the window's
// message bar, says so inside itself at once while it stays open, and the row still
// needs its download.
TEST_F(SettingsSectionsScreenTest, AFailedDownloadIsToldInsideTheOpenModelSheet) {
    open(SettingsSection::transcription);
    ASSERT_TRUE(waitShown("settingsProviderCard"));
    host.failWith = 500;
    click("settingsProvider_whisperLocal");
    ASSERT_TRUE(waitShown("confirmDialogConfirm"));
    click("confirmDialogConfirm");
    ASSERT_TRUE(waitShown("whisperModelAction_base"));
    QTest::qWait(300);  // the sheet has risen
    EXPECT_FALSE(shown("whisperManagerError")) << "a failure before any download";
    messages.clear();
    click("whisperModelAction_base");
    ASSERT_TRUE(waitShown("whisperManagerError")) << messages.join("\n").toStdString();
    ASSERT_FALSE(host.ranges.isEmpty()) << "the host was never asked";
    EXPECT_TRUE(shown("whisperManagerRows")) << "the sheet closed";
    const QString said = text("whisperManagerErrorText");
    EXPECT_EQ(said, "Download error: HTTP 500 while downloading the model");
    EXPECT_TRUE(messages.contains("error: " + said)) << messages.join("\n").toStdString();
    // In sight in the window, above the sheet's buttons, not scrolled away below them.
    QQuickItem* line = item("whisperManagerError");
    ASSERT_TRUE(line);
    const QRectF inWindow = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
    EXPECT_GT(inWindow.height(), 0);
    EXPECT_GE(inWindow.top(), 0);
    EXPECT_LE(inWindow.bottom(), page->view().height());
    EXPECT_LT(inWindow.top(), item("whisperManagerClose")->mapToScene(QPointF(0, 0)).y());
    EXPECT_EQ(text("whisperModelBadge_base"), page->l10n().current().whisperManagerNeedsDownload());
    EXPECT_TRUE(item("whisperManagerClose")->isEnabled()) << "the sheet still waits for the download";
    picture("settings_whisper_manager_download_failed_en");
    click("whisperManagerClose");
    ASSERT_TRUE(waitShown("whisperManagerRows", false));
}

TEST_F(SettingsSectionsScreenTest, TheSecondMicrophoneIsChosenTestedAndRecordedFrom) {
    if (TwoMicrophones::unavailable) GTEST_SKIP() << TwoMicrophones::unavailable->toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] {
        int found = 0;
        for (const auto& d : QMediaDevices::audioInputs()) found += d.id() == "vmic_quiet" || d.id() == "vmic_tone";
        return found == 2;
    }, 10000)) << "the virtual microphones are not listed";
    open(std::nullopt);
    expand("audio");
    ASSERT_TRUE(waitShown("audioInputDevices"));
    QQuickItem* box = item("audioInputDevices");
    QStringList labels;
    for (const QVariant& e : box->property("model").toList()) labels << e.toMap().value("label").toString();
    const int tone = static_cast<int>(labels.indexOf(QStringLiteral("Tone_microphone")));
    ASSERT_GT(tone, 0) << labels.join(", ").toStdString();
    // Choose it as a person does: open the list, click the entry.
    click("audioInputDevices");
    ASSERT_TRUE(waitShown("audioInputDevice_" + QString::number(tone)));
    click("audioInputDevice_" + QString::number(tone));
    ASSERT_TRUE(waitFor([&] { return row("audio_input_device_id") == "vmic_tone"; }));
    EXPECT_EQ(row("audio_input_device_label"), "Tone_microphone");

    scrollTo("audioLevelTest");
    click("microphoneLevelButton");
    ASSERT_TRUE(waitShown("microphone-level-status", true)) << text("microphone-level-error").toStdString();
    ASSERT_TRUE(waitFor([&] { return text("microphone-level-status") != "Weak signal"; }, 8000))
        << text("microphone-level-figures").toStdString();
    picture("settings_audio_testing_en");
    click("microphoneLevelButton");
    ASSERT_TRUE(waitShown("microphone-level-status", false));

    // A recording from the window names no device: it takes the chosen one.
    const auto path = awaitTask(recorder->startRecording());
    ASSERT_TRUE(path) << recorder->lastError.value_or(QString()).toStdString();
    QTest::qWait(3000);
    const auto finished = awaitTask(recorder->stopRecording());
    ASSERT_TRUE(finished);
    double peak = 0;
    const double seconds = AudioFixtures::decodedSeconds(*finished, recordings.path(), &peak);
    EXPECT_GT(seconds, 2.5) << "of a three-second recording";
    EXPECT_GT(peak, 0.2) << "the tone microphone was recorded, not the silent one";
}

TEST_F(SettingsSectionsScreenTest, AVoiceIsPreviewedAndChosen) {
    awaitTask(settings->setElevenLabsApiKey("xi-test-key"));
    open(std::nullopt);
    expand("assistant");
    ASSERT_TRUE(waitShown("voiceRow_v-rachel"));
    EXPECT_EQ(voices.requests().last().header("xi-api-key"), "xi-test-key");
    scrollTo("voiceGroups");
    click("voicePreview_v-rachel");
    ASSERT_TRUE(waitFor([&] { return previewPlayer && previewPlayer->calls.contains("play"); }));
    EXPECT_TRUE(previewPlayer->loaded.endsWith("/rachel.mp3")) << previewPlayer->loaded.toStdString();
    ASSERT_TRUE(waitFor([&] { return item("voicePreview_v-rachel")->property("iconName").toString() == "stop"; }));
    previewPlayer->sendState(false, true);
    ASSERT_TRUE(waitFor([&] { return item("voicePreview_v-rachel")->property("iconName").toString() == "play_arrow"; }));
    click("voiceRow_v-adam");
    ASSERT_TRUE(waitFor([&] { return row("tts_voice_id") == "v-adam"; }));
    EXPECT_EQ(row("tts_voice_label"), "Adam");
}

TEST_F(SettingsSectionsScreenTest, TheChosenVoiceSpeaksASampleAndARefusalIsTold) {
    awaitTask(settings->setElevenLabsApiKey("xi-test-key"));
    speechHost.respondAlways(LoopbackHttpServer::Response::json(401, R"({"detail": {"status": "invalid_api_key"}})"));
    open(std::nullopt);
    expand("assistant");
    ASSERT_TRUE(waitShown("voiceRow_v-adam"));
    // On a loaded machine the group can still be opening when the row first shows: the row
    // is brought into view before the click, and the choice is stored before the sample.
    scrollTo("voiceRow_v-adam");
    click("voiceRow_v-adam");
    ASSERT_TRUE(waitFor([&] { return row("tts_voice_id") == "v-adam"; })) << "the voice was not chosen";
    scrollTo("assistantVoiceSample");
    ASSERT_TRUE(waitShown("assistantVoiceSample"));
    click("assistantVoiceSample");
    ASSERT_TRUE(waitFor([&] { return !speechHost.requests().isEmpty(); })) << "no sample was asked for";
    EXPECT_TRUE(speechHost.requests().first().target.startsWith("/v1/text-to-speech/v-adam/"))
        << speechHost.requests().first().target.data();
    // Refused: told by that cause, naming the provider.
    const QString failed = QStringLiteral("error: ") + page->l10n().current().ttsFailureRejected("ElevenLabs");
    ASSERT_TRUE(waitFor([&] { return messages.contains(failed); })) << messages.join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return item("assistantVoiceSample")->isEnabled(); }));
}

// A refused voice list says why in the page's language, not in the server's English.
TEST_F(SettingsSectionsScreenTest, ARefusedVoiceListIsToldInTheLanguage) {
    awaitTask(settings->setElevenLabsApiKey("xi-bad-key"));
    voices.respondAlways(LoopbackHttpServer::Response::json(401, R"({"detail": "invalid"})"));
    for (const QString lang : {"de", "zh"}) {
        SCOPED_TRACE(lang.toStdString());
        open(std::nullopt, lang);
        expand("assistant");
        ASSERT_TRUE(waitShown("voiceListErrorText"));
        scrollTo("voiceListError");
        const L10n& t = page->l10n().current();
        EXPECT_EQ(item("voiceListErrorText")->property("text").toString(), t.ttsVoiceListRefused("401"));
        picture("settings_voice_list_refused_" + lang);
        const QStringList foreign = ForeignTextAudit::foreignTexts(page->view().contentItem(), lang);
        EXPECT_TRUE(foreign.isEmpty()) << foreign.join('\n').toStdString();
    }
}

// Both refresh buttons of the voice list, over the list and in its error box, show the
// refresh glyph before their words.
TEST_F(SettingsSectionsScreenTest, TheVoiceListsRefreshButtonsCarryTheRefreshGlyph) {
    awaitTask(settings->setElevenLabsApiKey("xi-test-key"));
    const auto glyphOf = [this](const QString& button) {
        QQuickItem* icon = findDrawnItem(item(button), "voiceRefreshIcon");
        return icon ? icon->property("name").toString() : QString();
    };
    open(std::nullopt);
    expand("assistant");
    ASSERT_TRUE(waitShown("voiceListRefresh"));
    EXPECT_EQ(glyphOf("voiceListRefresh"), "refresh");

    voices.respondAlways(LoopbackHttpServer::Response::json(401, R"({"detail": "invalid"})"));
    click("voiceListRefresh");
    ASSERT_TRUE(waitShown("voiceListRetry"));
    EXPECT_EQ(glyphOf("voiceListRetry"), "refresh");
    scrollTo("voiceListError");
    picture("settings_voice_list_retry_en");
}

// The two language sheets take at most 60 % of the window, and the interface's one draws
// its divider under the heading, as the transcription one does.
TEST_F(SettingsSectionsScreenTest, TheLanguageSheetsStayWithinSixtyPercentOfTheWindow) {
    // The sheet a drawn row lies in (a popup's item belongs to the popup).
    const auto sheetOf = [](QQuickItem* row) -> QObject* {
        for (QQuickItem* at = row; at; at = at->parentItem())
            if (at->inherits("QQuickPopupItem")) return at->parent();
        return nullptr;
    };
    struct Sheet {
        const char* group;
        QString opener;   // the row that opens the sheet
        QString lastRow;  // its Chinese entry, the last of the list
        QString picture;
    };
    const QList<Sheet> sheets{
        {"display", "settingsLanguageRow", "settingsLanguage_zh", "settings_language_picker_"},
        {"transcription", "settingsTranscriptionLanguage", "settingsTranscriptionLanguage_zh", "settings_transcription_language_sheet_"},
    };
    for (const QString lang : {"en", "de", "fr"}) {
        open(std::nullopt, lang);
        const qreal limit = page->view().height() * 0.6 + 1;
        for (const Sheet& sheet : sheets) {
            SCOPED_TRACE((lang + " " + sheet.opener).toStdString());
            expand(sheet.group);
            scrollTo(sheet.opener);
            click(sheet.opener);
            ASSERT_TRUE(waitShown(sheet.lastRow));
            QTest::qWait(250);
            QObject* popup = sheetOf(item(sheet.lastRow));
            ASSERT_TRUE(popup);
            EXPECT_LE(popup->property("height").toReal(), limit);
            picture(sheet.picture + lang);
            QMetaObject::invokeMethod(popup, "close");
            ASSERT_TRUE(waitShown(sheet.lastRow, false));
        }
        // The interface's language sheet draws its divider under the heading, as the
        // transcription one does.
        scrollTo("settingsLanguageRow");
        click("settingsLanguageRow");
        ASSERT_TRUE(waitShown("settingsLanguage_zh"));
        QQuickItem* divider = item("settingsLanguagePickerDivider");
        EXPECT_TRUE(divider && divider->isVisible() && divider->height() >= 1) << "no divider under the heading";
        QMetaObject::invokeMethod(sheetOf(item("settingsLanguage_zh")), "close");
        ASSERT_TRUE(waitShown("settingsLanguage_zh", false));
    }
}

TEST_F(SettingsSectionsScreenTest, EverySectionSheetAndDialogIsPictured) {
    awaitTask(settings->setElevenLabsApiKey("xi-test-key"));
    awaitTask(settings->setAssistantMode("elevenlabs"));
    awaitTask(settings->setElevenLabsAgents({{{"name", "Support line"}, {"id", "agent_01hsupport"}},
                                             {{"name", "Fast | GPT-4o"}, {"id", "agent_01hfast"}}}));
    awaitTask(settings->setAudioInputDevice("vmic_tone", "Tone_microphone"));
    QFile model(bridge->getPath(WhisperModel::base));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.resize(2'000'000);
    model.close();
    for (const QString lang : {"en", "de", "pl", "zh"}) {
        awaitTask(controller.setTranscriptionProvider(TranscriptionProvider::elevenlabs));
        awaitTask(controller.setDiarize(false));
        open(SettingsSection::transcription, lang);
        ASSERT_TRUE(waitShown("settingsProviderCard"));
        click("settingsSwitch_diarize");
        ASSERT_TRUE(waitShown("settingsNumSpeakers"));
        scrollTo("settingsProviderCard");
        picture("settings_transcription_elevenlabs_" + lang);
        click("settingsProvider_groq");
        ASSERT_TRUE(waitShown("settingsGroqModels"));
        picture("settings_transcription_groq_" + lang);
        click("settingsProvider_whisperLocal");
        ASSERT_TRUE(waitShown("confirmDialogConfirm"));
        picture("settings_whisper_dialog_" + lang);
        click("confirmDialogConfirm");
        ASSERT_TRUE(waitShown("whisperModelRow_largeV3Turbo"));
        picture("settings_whisper_manager_" + lang);
        click("whisperManagerClose");
        ASSERT_TRUE(waitShown("whisperManagerRows", false));
        scrollTo("settingsWhisperPanel");
        picture("settings_transcription_whisper_" + lang);
        // This x86-64 Linux runs the engine: the sheet offers the install; without a known
        // checksum of the runtime the engine refuses it, the sheet tells why in the language
        // shown, and Parakeet is not made the engine.
        click("settingsProvider_parakeetLocal");
        ASSERT_TRUE(waitShown("parakeetInstall"));
        EXPECT_FALSE(shown("parakeetUnavailable"));
        EXPECT_TRUE(item("parakeetInstall")->isEnabled());
        picture("settings_parakeet_manager_" + lang);
        click("parakeetInstall");
        ASSERT_TRUE(waitShown("parakeetError"));
        const L10n& shownIn = page->l10n().current();
        EXPECT_EQ(text("parakeetError"), shownIn.parakeetInstallFailed(shownIn.parakeetFailureNoDigest()));
        picture("settings_parakeet_no_checksum_" + lang);
        click("parakeetManagerClose");
        ASSERT_TRUE(waitShown("parakeetInstall", false));
        EXPECT_NE(row("transcription_provider"), "parakeetLocal");
        scrollTo("settingsTranscriptionLanguage");
        click("settingsTranscriptionLanguage");
        ASSERT_TRUE(waitShown("settingsTranscriptionLanguage_zh"));
        picture("settings_transcription_language_" + lang);
        click("settingsTranscriptionLanguage_pl");
        ASSERT_TRUE(waitFor([&] { return row("default_language") == "pl"; }));

        QObject* dialogs = openDownloadDialogs();
        ASSERT_NE(dialogs, nullptr);
        QMetaObject::invokeMethod(dialogs, "pick");
        ASSERT_TRUE(waitShown("whisperPickerRow_largeV3Turbo"));
        picture("settings_whisper_picker_" + lang);
        click("whisperPickerRow_medium");
        click("whisperPickerDownload");
        ASSERT_TRUE(waitShown("confirmDialogConfirm"));
        picture("settings_whisper_confirm_" + lang);
        host.holdAtHalf = true;
        click("confirmDialogConfirm");
        ASSERT_TRUE(waitFor([&] { return shown("whisperDownloadBar") && item("whisperDownloadBar")->property("value").toDouble() > 0.1; }));
        picture("settings_whisper_progress_" + lang);
        click("whisperDownloadAction");
        ASSERT_TRUE(waitFor([&] { return !progressOpen(dialogs) && !shown("whisperDownloadBar"); }));
        QFile::remove(bridge->getPath(WhisperModel::medium) + ".part");
        host.holdAtHalf = false;

        open(std::nullopt, lang);
        expand("assistant");
        ASSERT_TRUE(waitShown("voiceRow_v-rachel"));
        scrollTo("settingsGroup_assistant");
        picture("settings_assistant_" + lang);
        // The voice groups are headed in the language, and nothing on the section speaks another.
        const L10n& texts = page->l10n().current();
        EXPECT_EQ(text("voiceGroupHeading_cloned"), texts.ttsVoiceGroupCloned());
        EXPECT_EQ(text("voiceGroupHeading_premade"), texts.ttsVoiceGroupPremade());
        const QStringList foreign = ForeignTextAudit::foreignTexts(page->view().contentItem(), lang, {"My voice"});
        EXPECT_TRUE(foreign.isEmpty()) << foreign.join('\n').toStdString();
        // The voice model's heading speaks the language too.
        ASSERT_TRUE(waitShown("assistantTtsModel"));
        EXPECT_EQ(text("assistantTtsModelHeading"), page->l10n().current().ttsModel());
        scrollTo("assistantAgents");
        picture("settings_assistant_agents_" + lang);
        click("assistantAddAgent");
        ASSERT_TRUE(waitShown("assistantAgentName"));
        picture("settings_assistant_agent_dialog_" + lang);
        EXPECT_EQ(item("assistantAgentName")->property("placeholderText").toString(), texts.assistantAgentNameHint());
        QTest::keyClick(&page->view(), Qt::Key_Escape);
        ASSERT_TRUE(waitShown("assistantAgentName", false));

        expand("audio");
        ASSERT_TRUE(waitShown("audioOutputDevices"));
        scrollTo("settingsGroup_audio");
        picture("settings_audio_" + lang);
        click("audioOutputDevices");
        ASSERT_TRUE(waitShown("audioOutputDevice_3"));
        picture("settings_audio_outputs_" + lang);
        QTest::keyClick(&page->view(), Qt::Key_Escape);
    }
}

// The local engines' sheets in English, German and Chinese: the Whisper model sheet's own
// texts, the rows' lines and badges and both buttons, and the Parakeet sheet with its
// install, in the language and no text of another one beside them; then
// Whisper refused for want of its library, with the reason on the page and in its panel.
TEST_F(SettingsSectionsScreenTest, TheLocalEngineSheetsSpeakTheChosenLanguage) {
    QFile model(bridge->getPath(WhisperModel::base));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.resize(2'000'000);
    model.close();
    for (const QString lang : {"en", "de", "zh"}) {
        SCOPED_TRACE(lang.toStdString());
        awaitTask(controller.setTranscriptionProvider(TranscriptionProvider::elevenlabs));
        open(SettingsSection::transcription, lang);
        ASSERT_TRUE(waitShown("settingsProviderCard"));
        click("settingsProvider_whisperLocal");
        ASSERT_TRUE(waitShown("confirmDialogConfirm"));
        click("confirmDialogConfirm");
        ASSERT_TRUE(waitShown("whisperModelRow_largeV3Turbo"));
        picture("local_model_sheet_" + lang);

        const L10n& t = page->l10n().current();
        QStringList onSheet;
        // The sheet is a popup: its items lie in the window's overlay.
        for (QQuickItem* label : ScreenTextAudit::textItems(page->view().contentItem()))
            onSheet << label->property("text").toString();
        for (const QString& expected : {t.whisperManagerTitle(), t.whisperManagerIntro(), t.whisperManagerDownloaded(),
                                        t.whisperManagerNeedsDownload(), t.whisperManagerClose()})
            EXPECT_TRUE(onSheet.contains(expected)) << expected.toStdString() << " not in " << onSheet.join(" | ").toStdString();
        EXPECT_TRUE(onSheet.join('\n').contains(t.whisperModelBaseLine())) << onSheet.join(" | ").toStdString();
        const QStringList foreign = ForeignTextAudit::foreignTexts(page->view().contentItem(), lang);
        EXPECT_TRUE(foreign.isEmpty()) << foreign.join('\n').toStdString();
        click("whisperManagerClose");
        ASSERT_TRUE(waitShown("whisperManagerRows", false));
        ASSERT_TRUE(waitFor([&] { return row("transcription_provider") == "whisperLocal"; }));

        click("settingsProvider_parakeetLocal");
        ASSERT_TRUE(waitShown("parakeetInstall"));
        EXPECT_EQ(text("parakeetInstall"), t.parakeetInstall());
        EXPECT_FALSE(shown("parakeetUnavailable"));
        picture("local_engine_parakeet_sheet_" + lang);
        // The title's drawn line stands level with the close button beside it.
        QQuickItem* title = nullptr;
        for (QQuickItem* label : ScreenTextAudit::textItems(page->view().contentItem()))
            if (label->property("text").toString() == t.parakeetManageModel()) title = label;
        ASSERT_NE(title, nullptr);
        QQuickItem* close = item("parakeetManagerClose");
        EXPECT_NEAR(title->mapToScene(QPointF(0, title->property("contentHeight").toReal() / 2)).y(),
                    close->mapToScene(QPointF(0, close->height() / 2)).y(), 2.0);
        const QStringList foreignOnParakeet = ForeignTextAudit::foreignTexts(page->view().contentItem(), lang);
        EXPECT_TRUE(foreignOnParakeet.isEmpty()) << foreignOnParakeet.join('\n').toStdString();
        // Closing the sheet reloads the settings; the engine chosen right after, while that
        // reload may still run, is the one shown.
        click("parakeetManagerClose");
        ASSERT_TRUE(waitShown("parakeetInstall", false));

        whisperRuntime = false;
        click("settingsProvider_groq");
        ASSERT_TRUE(waitFor([&] { return row("transcription_provider") == "groq"; }));
        messages.clear();
        click("settingsProvider_whisperLocal");
        ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
        EXPECT_EQ(messages, QStringList{"error: " + t.whisperRuntimeUnavailable()});
        EXPECT_FALSE(shown("confirmDialogConfirm"));
        EXPECT_EQ(row("transcription_provider"), "groq");
        EXPECT_FALSE(shown("settingsWhisperPanel"));
        picture("settings_whisper_runtime_missing_" + lang);
        // Whisper stored before the library went: its panel says why it cannot run.
        awaitTask(controller.setTranscriptionProvider(TranscriptionProvider::whisperLocal));
        ASSERT_TRUE(waitShown("settingsWhisperPanel"));
        scrollTo("settingsWhisperPanel");
        EXPECT_FALSE(item("settingsWhisperPanel")->property("ready").toBool());
        EXPECT_EQ(item("settingsWhisperPanel")->property("note").toString(), t.whisperRuntimeUnavailable());
        picture("settings_whisper_runtime_panel_" + lang);
        whisperRuntime = true;
    }
}

}  // namespace quillora::test
