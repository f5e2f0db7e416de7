// A new user's first road, in the application's own container and window chain: from
// the home screen to the settings, an OpenAI key typed and saved, back home, and a
// recording made with the window's record button (over a scripted microphone) transcribed
// with that key by a loopback server that answers as OpenAI's speech-to-text does. And
// every requested section opens by route.
#include <QFile>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/bootstrap/app_bootstrap.h"
#include "app/navigation/navigator.h"
#include "app/navigation/route_table.h"
#include "core/services/audio/settings_recorder_settings.h"
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"
#include "core/testing/app_keys.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/logger.h"
#include "core/widgets/shared_widgets.h"
#include "fakes/fake_audio_recorder_platform.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/notes_repository.h"
#include "features/settings/widgets/model_rejected_listener_controller.h"
#include "l10n/l10n_scope.h"
#include "servers/stt_provider_server.h"
#include "support/app_window_rig.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// The application's style, as its entry point chooses it, before any engine exists.
const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

const QString kKey = QStringLiteral("sk-road-key-0123456789abcdef");

class SettingsRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        ASSERT_TRUE(stt.listen());
        stt.respondAlways(SttProviderServer::whisperSuccess(QStringLiteral("call the bank tomorrow")));
        // A user who has chosen no engine yet; the OpenAI host is the loopback server.
        TaskWaiter::wait(database.db().setSetting(ServiceEndpoints::openAiKey, stt.baseUrl().toString()));
        TaskWaiter::wait(database.db().setSetting(QStringLiteral("transcription_provider"), QStringLiteral("none")));
        // The application's recorder over a scripted microphone: the machine has none.
        container.overrideWith(audioRecorderServiceProvider, [this](ProviderContainer& c) {
            auto settings = std::make_shared<SettingsRecorderSettings>(&c.read(settingsServiceProvider));
            auto* recorder = new AudioRecorderService(std::unique_ptr<AudioRecorderPlatform>(microphone),
                                                      &c.read(elevenLabsRealtimeTranscriptionServiceProvider),
                                                      settings.get(), [this]() -> QCoro::Task<QString> {
                                                          co_return recordings.path();
                                                      });
            return std::shared_ptr<AudioRecorderService>(recorder, [settings](AudioRecorderService* r) { delete r; });
        });
        // A language-model key (which chooses no engine) keeps the home screen's start-up
        // questions away from this road.
        const QString failure = rig.start(QSize(900, 1000), [this] {
            TaskWaiter::wait(container.read(settingsServiceProvider).setAnthropicApiKey(QStringLiteral("sk-ant-road-0123456789")));
        });
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    void TearDown() override {
        rig.stop();
        Logger::resetPrinter();
    }

    static QQuickItem* findDrawn(QQuickItem* root, const QString& name) {
        if (!root) return nullptr;
        if (root->objectName() == name && root->isVisible()) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = findDrawn(child, name)) return found;
        return nullptr;
    }
    QQuickItem* item(const QString& name) { return findDrawn(view.contentItem(), name); }
    bool waitFor(const std::function<bool()>& done, int ms = 5000) {
        for (int waited = 0; waited < ms && !done(); waited += 10) QTest::qWait(10);
        return done();
    }
    bool waitForItem(const QString& name) { return waitFor([&] { return item(name) != nullptr; }); }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTest::qWait(30);
    }

    NotesRepository& notes() { return container.read(notesRepositoryProvider); }

    SttProviderServer stt;
    QTemporaryDir recordings;
    // Owned by the recorder once the container made it.
    FakeAudioRecorderPlatform* microphone = new FakeAudioRecorderPlatform();
    AppWindowRig rig;
    TestDatabase& database = rig.database;
    ProviderContainer& container = rig.container;
    Navigator& navigator = rig.navigator;
    QQuickView& view = rig.view;
};

}  // namespace

// One start-up per process: this program holds one test.
TEST_F(SettingsRoadTest, EverySectionOpensByRouteAndASavedKeyTranscribesTheNextRecording) {

    const QList<QPair<QString, QString>> cases{
        {"apiKeys", "apiKeys"}, {"transcription", "transcription"}, {"llm", "aiAssistant"}, {"", ""}};
    for (const auto& [section, group] : cases) {
        ASSERT_TRUE(navigator.push("settings", {{"section", section}}));
        ASSERT_TRUE(waitForItem("settingsGroup_display_header")) << section.toStdString();
        for (const QString& key : QStringList{"display", "apiKeys", "transcription", "aiAssistant", "advanced"})
            EXPECT_EQ(item("settingsGroup_" + key + "_body") != nullptr, key == group)
                << "opened at " << section.toStdString() << ": " << key.toStdString();
        click("pageHeaderBack");
        ASSERT_TRUE(waitFor([&] { return navigator.currentRoute() == "home"; }));
    }

    // The home screen's settings entry pushes this route.
    ASSERT_TRUE(navigator.push("settings", {}));
    ASSERT_TRUE(waitForItem("settingsGroup_apiKeys_header"));
    // In the application's container the sync group has its section.
    ASSERT_TRUE(waitForItem("settingsGroup_sync_header"));
    click("settingsGroup_sync_header");
    ASSERT_TRUE(waitForItem("settingsGroup_sync_body"));
    ASSERT_TRUE(waitForItem("syncSignInTile"));
    QTest::qWait(300);  // the group has finished opening
    // The window switches language live; the road goes on in English.
    for (const QString& language : {QStringLiteral("de"), QStringLiteral("hu"), QStringLiteral("en")}) {
        rig.l10n.setLocale(language);
        QTest::qWait(200);
        EXPECT_NE(item("syncSignInTile"), nullptr) << "the open group closed with the change of language";
        EXPECT_TRUE(saveScreenshot(view, QStringLiteral("settings_group_sync_") + language));
        EXPECT_EQ(ScreenTextAudit::missingGlyphs(view.contentItem()).join('\n').toStdString(), "") << language.toStdString();
        EXPECT_EQ(ScreenTextAudit::clippedTexts(view.contentItem()).join('\n').toStdString(), "") << language.toStdString();
    }
    click("settingsGroup_sync_header");
    click("settingsGroup_apiKeys_header");
    ASSERT_TRUE(waitForItem("settingsKey_openai"));
    click("settingsKey_openai");
    for (const QChar c : kKey) QTest::keyClick(&view, c.toLatin1());
    ASSERT_TRUE(waitForItem("settingsDirtyMarker"));
    click("settingsSave");
    SettingsService& settings = container.read(settingsServiceProvider);
    ASSERT_TRUE(waitFor([&] { return TaskWaiter::wait(settings.getOpenAIApiKey()) == kKey; }));
    EXPECT_TRUE(waitFor([&] {
        return TaskWaiter::wait(settings.getTranscriptionProvider()) == TranscriptionProvider::openai;
    })) << "a key saved while no engine is chosen chooses it";
    ASSERT_TRUE(waitFor([&] { return item("settingsDirtyMarker") == nullptr; }));

    click("pageHeaderBack");
    ASSERT_TRUE(waitFor([&] { return navigator.currentRoute() == "home"; }));

    // A recording made with the window's own record button, as a user makes one: the
    // microphone is scripted, everything from the button to the store is the application's.
    ASSERT_TRUE(waitForItem("recordButton"));
    ASSERT_TRUE(TaskWaiter::wait(notes().getAllNotes()).isEmpty());
    click("recordButton");
    ASSERT_TRUE(waitFor([&] { return microphone->recording; })) << microphone->calls.join(' ').toStdString();
    QTest::qWait(1100);  // a recording of a second or so
    QFile file(microphone->path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4000, '\5'));
    file.close();
    click("recordButton");
    ASSERT_TRUE(waitFor([&] { return !microphone->recording; }));

    std::optional<VoiceNote> note;
    ASSERT_TRUE(waitFor(
        [&] {
            const QList<VoiceNote> stored = TaskWaiter::wait(notes().getAllNotes());
            note = stored.isEmpty() ? std::nullopt : std::optional<VoiceNote>(stored.first());
            return note && note->transcript == QStringLiteral("call the bank tomorrow");
        },
        15000))
        << (note ? note->transcript.value_or("(no transcript)").toStdString() : "no note was made");
    EXPECT_EQ(note->audioPath, microphone->path);
    // The home screen's card shows it too.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* card = item(AppKeys::noteCard(note->id));
        QQuickItem* text = card ? findDrawn(card, QStringLiteral("noteText")) : nullptr;
        return text && text->property("text").toString() == QStringLiteral("call the bank tomorrow");
    }));
    ASSERT_FALSE(stt.requests().isEmpty());
    EXPECT_EQ(stt.requests().last().path(), "/v1/audio/transcriptions");
    EXPECT_EQ(stt.requests().last().header("authorization"), "Bearer " + kKey.toUtf8());
}

}  // namespace quillora::test
