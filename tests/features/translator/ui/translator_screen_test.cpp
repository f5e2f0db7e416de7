// The interpreter in a real window with the real recorder on a virtual microphone (a
// private PulseAudio server fed with speech), the real translation pipeline and the
// loopback speech-to-text and language-model servers: a turn on each side is transcribed,
// shown, translated and stored under "EN ↔ ES"; the history reopens it for a further
// turn and deletes it; leaving mid-turn stops and discards the recording. Pictures in
// English, Slovak and Japanese pass the glyph and clipping checks.
#include <QDir>
#include <QFile>
#include "core/network/network_thread.h"
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/navigation/navigator.h"
#include "core/database/daos/conversations_dao.h"
#include "core/providers/provider_container.h"
#include "core/services/audio/qt_audio_recorder_platform.h"
#include "core/services/llm/fake_llm_settings.h"
#include "core/services/llm_service.h"
#include "core/services/settings/settings_test_fixture.h"
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"
#include "core/services/transcription/fake_local_transcription_engines.h"
#include "core/services/transcription/fake_transcription_settings.h"
#include "core/services/transcription/unified_transcription_service.h"
#include "core/services/translation/translation_pipeline_service.h"
#include "core/widgets/shared_widgets.h"
#include "fakes/fake_realtime_transcription_session.h"
#include "fakes/fake_recorder_settings.h"
#include "core/services/audio/audio_recorder_service.h"
#include "features/settings/widgets/model_rejected_listener_controller.h"
#include "features/translator/screens/conversation_history_controller.h"
#include "features/translator/screens/translator_controller.h"
#include "features/translator/widgets/translator_views.h"
#include "l10n/l10n_scope.h"
#include "support/task_waiter.h"
#include "servers/llm_provider_replies.h"
#include "servers/stt_provider_server.h"
#include "core/theme/app_theme.h"
#include "support/dictation/virtual_microphone.h"
#include "support/drop_down_check.h"
#include "support/item_finder.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"

namespace quillora::test {
namespace {

// Runs during static initialisation, before any test loads QML: Qt Quick Controls takes its style
// only before the first import of its controls.
const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

const char* const kHomePage = "import QtQuick\nItem { objectName: \"stubHome\"; property var navigator }\n";

// The parameter is the interface language. The microphone is shared by a whole suite, while
// servers, services, window and database fixture are made anew for each test. A test queues its
// replies in `heard` and `translations`, drives the window by object names and then reads the
// store, the servers' requests and `spoken`.
class TranslatorScreen : public SettingsTest, public ::testing::WithParamInterface<const char*> {
protected:
    static void SetUpTestSuite() {
        // The phrase only gives the recorder real sound. What the transcript shows comes from
        // `heard`, since the server's handler never looks at the audio.
        microphone_ = new VirtualMicrophone(QStringLiteral("Where is the train station, please?"));
        // Makes the virtual source the PulseAudio default, so that a recorder opening the default
        // input hears it.
        if (!microphone_->unavailable())
            QProcess::execute(QStringLiteral("pactl"), {"set-default-source", VirtualMicrophone::deviceId});
    }
    static void TearDownTestSuite() {
        delete microphone_;
        // TranslatorLanguageLists inherits both suite hooks and the same static pointer, so each
        // suite makes its own microphone and leaves the pointer empty for the next.
        microphone_ = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        // A skip or a failed ASSERT in SetUp keeps the test body from running, but TearDown still
        // runs and has to cope with a half-built fixture.
        if (microphone_->unavailable()) GTEST_SKIP() << microphone_->unavailable()->toStdString();
        SharedWidgets::registerQmlTypes();
        TranslatorViews::registerQmlTypes();
        l10n.setLocale(QString::fromLatin1(GetParam()));

        ASSERT_TRUE(sttServer.listen());
        // Replies are used up in the order requests arrive, whichever side spoke. Once the list is
        // empty, the server answers with an empty transcript.
        sttServer.setHandler([this](const LoopbackHttpServer::Request&) {
            return SttProviderServer::whisperSuccess(heard.isEmpty() ? QString() : heard.takeFirst());
        });
        // Provider, key, base address and the handler's whisper reply belong together: choosing
        // another provider here means changing all four.
        sttSettings.provider = TranscriptionProvider::openai;
        sttSettings.openAiKey = QStringLiteral("sk-openai-test-key-0123456789abcdefghijklmnop");
        sttEndpoints.openAiBaseUrl = sttServer.baseUrl();
        stt = std::make_unique<UnifiedTranscriptionService>(sttSettings, realtimeResults, local, &network, sttEndpoints);

        ASSERT_TRUE(llmServer.listen());
        // Works like the transcription handler: one queued translation for each request, in order,
        // then empty text.
        llmServer.setHandler([this](const LoopbackHttpServer::Request&) {
            return LlmProviderReplies::chat(LLMProvider::anthropic, translations.isEmpty() ? QString() : translations.takeFirst());
        });
        llmSettings->anthropicKey = QStringLiteral("k");
        LLMServiceOptions options;
        options.endpoints = LLMEndpoints::allAt(llmServer.baseUrl());
        llm = std::make_unique<LLMService>(llmSettings, options);
        // Built from both services, so it comes after them. As a later member it is also destroyed
        // before them.
        pipeline = std::make_unique<TranslationPipelineService>(*stt, *llm);

        // The platform is the real Qt one, only the realtime session and the settings are fakes.
        // The callback puts the files into `recordings`, the directory that filesRecorded()
        // counts.
        recorder = std::make_unique<AudioRecorderService>(std::make_unique<QtAudioRecorderPlatform>(), &realtime,
                                                          &recorderSettings,
                                                          [this]() -> QCoro::Task<QString> { co_return recordings.path(); });

        QFile home(pages.filePath("home.qml"));
        ASSERT_TRUE(home.open(QIODevice::WriteOnly));
        home.write(kHomePage);
        // Closing writes out the buffered text, so the page is complete on disk before its route
        // is loaded.
        home.close();

        navigator = std::make_unique<Navigator>(container, routes());
        // Translations, import path and initial properties all have to be in place before
        // setSource, which creates the root item and evaluates its bindings.
        l10n.attachTo(view.engine());
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(760, 820);
        view.setInitialProperties({{"navigator", QVariant::fromValue<QObject*>(navigator.get())},
                                   {"rejections", QVariant::fromValue<QObject*>(&rejections)}});
        view.setSource(QUrl(QStringLiteral("qrc:/app/home_chain.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready) << (view.errors().isEmpty() ? "" : view.errors().first().toString().toStdString());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override {
        // The pages go first, while the navigator and services they use still exist. Those members
        // are declared after `view` and so would be destroyed before it if this were left to the
        // destructor.
        view.setSource(QUrl());
        navigator.reset();
    }

    QList<RouteDefinition> routes() {
        return {
            {"home", QUrl::fromLocalFile(pages.filePath("home.qml")).toString(), {}, {}},
            {"translator", "qrc:/features/translator/screens/translator_screen.qml", {},
             [this](RouteContext& context) {
                 // Each call makes a new controller and hands it the page's scope. The QPointer
                 // doesn't own it and turns null once it is deleted, which the leaving test waits
                 // for.
                 translator = new TranslatorController(dependencies(), context.pageScope);
                 return QVariantMap{{"controller", QVariant::fromValue<QObject*>(translator.data())}};
             }},
            {"conversationHistory", "qrc:/features/translator/screens/conversation_history_screen.qml", {},
             [this](RouteContext& context) {
                 history = new ConversationHistoryController(
                     dao(), [this]() -> const L10n& { return l10n.current(); }, context.pageScope);
                 return QVariantMap{{"controller", QVariant::fromValue<QObject*>(history.data())}};
             }},
        };
    }

    // Joins the controller to the real recorder and pipeline. Speech is only written down and the
    // clipboard ignored, so the test needs no voice and leaves the desktop's clipboard alone.
    TranslatorController::Dependencies dependencies() {
        TranslatorController::Dependencies d;
        d.settings = settings.get();
        d.conversations = &dao();
        AudioRecorderService* rec = recorder.get();
        d.startRecording = [rec] { return rec->startRecording(std::nullopt, false); };
        d.stopRecording = [rec] { return rec->stopRecording(); };
        d.recorderError = [rec] { return rec->lastError; };
        TranslationPipelineService* p = pipeline.get();
        d.translateTurn = [p](QString path, TranslationPipelineService::PartialCallback cb, std::optional<QString> source,
                              QString target) { return p->translateTurn(path, cb, source, target); };
        d.speak = [this](QString text, QString language) -> QCoro::Task<bool> {
            // Language and text share one string, so a single list comparison checks both, as in
            // "en:At the end of the street, on the left."
            spoken << language + ":" + text;
            co_return true;
        };
        d.stopSpeaking = [] {};
        d.setClipboard = [](QString) {};
        // Looks the texts up at each call instead of holding on to those of one language.
        d.texts = [this]() -> const L10n& { return l10n.current(); };
        return d;
    }

    ConversationsDao& dao() { return database->conversationsDao(); }
    QQuickItem* find(const QString& name) { return findItem(view.contentItem(), name); }
    void click(const QString& name) {
        QQuickItem* item = find(name);
        // A failed ASSERT leaves only this helper. The calling test records the failure and
        // carries on with its next line.
        ASSERT_NE(item, nullptr) << name.toStdString();
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << name.toStdString();
        // The click goes through the window like a user's, so an item lying on top would catch it.
        // An item of 100 by 40 whose corner is at (10, 20) in the scene is clicked at (60, 40).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTest::qWait(50);
    }
    void picture(const QString& name) {
        // Gives transitions time to end, so that neither the picture nor the text checks catch a
        // half-moved page.
        QTest::qWait(400);
        // The language is part of the name, as in translator_empty_sk, so the runs don't overwrite
        // each other's pictures.
        const QString file = QStringLiteral("%1_%2").arg(name, QString::fromLatin1(GetParam()));
        EXPECT_TRUE(saveScreenshot(view, file)) << file.toStdString();
        EXPECT_EQ(ScreenTextAudit::missingGlyphs(view.contentItem()), QStringList()) << file.toStdString();
        EXPECT_EQ(ScreenTextAudit::clippedTexts(view.contentItem()), QStringList()) << file.toStdString();
    }
    // Speaks into the virtual microphone for a while on `side`, then lets the turn run.
    void speakTurn(const QString& side) {
        // The spy exists before the first click, and its count is checked before waiting: a turn
        // that ends early has already sent the signal, and wait() alone would sit out its 15
        // seconds.
        QSignalSpy finished(translator.data(), &TranslatorController::turnFinished);
        click("translatorTalk_" + side);
        ASSERT_TRUE(QTest::qWaitFor([&] { return translator->recordingSideName() == side; }, 5000));
        // Time for sound to reach the file; the test later expects more than 1000 bytes in each
        // recording.
        QTest::qWait(2500);
        click("translatorTalk_" + side);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(15000));
        ASSERT_TRUE(translator->idle());
    }
    void chooseLanguage(const QString& box, const QString& code) {
        QQuickItem* combo = find(box);
        ASSERT_NE(combo, nullptr);
        const QVariantList options = translator->languageOptions();
        // Takes the position in languageOptions() as the combo's index, so the combo must list the
        // options in that same order. An unknown code leaves the choice as it was.
        for (int i = 0; i < options.size(); ++i)
            if (options[i].toMap()["code"] == code) combo->setProperty("currentIndex", i);
    }
    int filesRecorded() const { return int(QDir(recordings.path()).entryList(QDir::Files).size()); }

    static inline VirtualMicrophone* microphone_ = nullptr;
    L10nScope l10n{QStringLiteral("en")};
    QTemporaryDir pages;
    QTemporaryDir recordings;
    ProviderContainer container;
    ModelRejectedListenerController rejections;
    QQuickView view;
    std::unique_ptr<Navigator> navigator;

    SttProviderServer sttServer;
    FakeTranscriptionSettings sttSettings;
    FakeLocalTranscriptionEngines local;
    ElevenLabsRealtimeTranscriptionService realtimeResults;
    NetworkThread network;
    SpeechToTextEndpoints sttEndpoints;
    std::unique_ptr<UnifiedTranscriptionService> stt;
    LoopbackHttpServer llmServer;
    std::shared_ptr<FakeLlmSettings> llmSettings = std::make_shared<FakeLlmSettings>();
    std::unique_ptr<LLMService> llm;
    std::unique_ptr<TranslationPipelineService> pipeline;
    FakeRealtimeTranscriptionSession realtime;
    FakeRecorderSettings recorderSettings;
    std::unique_ptr<AudioRecorderService> recorder;

    // Both are empty until their route's factory has run, so tests open the page before using
    // them.
    QPointer<TranslatorController> translator;
    QPointer<ConversationHistoryController> history;
    QStringList heard;
    QStringList translations;
    QStringList spoken;
};

TEST_P(TranslatorScreen, TurnsInBothDirectionsAreStoredReopenedAppendedAndDeleted) {
    // One entry for each speakTurn, in order: side a, side b, then side a again in the reopened
    // conversation. Adding a turn means adding an entry to both lists.
    heard = {"Where is the train station, please?", "Al final de la calle, a la izquierda.", "Thank you very much!"};
    translations = {QString::fromUtf8("¿Dónde está la estación de tren, por favor?"),
                    "At the end of the street, on the left.", QString::fromUtf8("¡Muchas gracias!")};

    ASSERT_TRUE(navigator->push("translator"));
    QQuickItem* start = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (start = find("translatorPairSave")) && start->isVisible(); }, 5000))
        << "the first visit asks for the languages";
    chooseLanguage("translatorPairYou", "en");
    chooseLanguage("translatorPairThem", "es");
    picture("translator_pair_picker");
    click("translatorPairSave");
    // Waits for the item to be gone from the tree, not just hidden, since find() has to return
    // null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find("translatorPairSave"); }, 3000)) << "the picker closes";
    EXPECT_EQ(translator->languageA(), "en");
    EXPECT_EQ(translator->languageB(), "es");
    picture("translator_empty");

    speakTurn("a");
    // The turn was spoken on side a, and the check is on the list of the side that has to read it.
    EXPECT_EQ(find("translatorTranscript_b")->property("count").toInt(), 1);
    picture("translator_side_a");
    speakTurn("b");
    picture("translator_both_sides");

    ASSERT_EQ(sttServer.requests().size(), 2);
    // lastForm() belongs to the second request, the turn on side b, hence "es" and not "en".
    EXPECT_EQ(sttServer.lastForm().field("language"), QByteArray("es")) << "side b is heard in its own language";
    // Each translation is spoken in the other side's language: side a's English comes out as
    // "es:", side b's Spanish as "en:".
    EXPECT_EQ(spoken, (QStringList{QString::fromUtf8("es:¿Dónde está la estación de tren, por favor?"),
                                   "en:At the end of the street, on the left."}));
    auto conversations = TaskWaiter::wait(dao().getConversationsWithCounts());
    // Turns in opposite directions share one conversation, so two turns give one row with a count
    // of 2.
    ASSERT_EQ(conversations.size(), 1);
    EXPECT_EQ(conversations[0].conversation.title, QString::fromUtf8("EN ↔ ES"));
    EXPECT_EQ(conversations[0].turnCount, 2);
    // The history's tiles carry this id in their object names, which is how the test finds the
    // right one later.
    const QString id = conversations[0].conversation.id;
    for (const ConversationTurn& t : TaskWaiter::wait(dao().getTurns(id)))
        EXPECT_GT(QFileInfo(t.audioPath.value_or("")).size(), 1000) << "the turn's recording stays on disk";

    // A fresh conversation, then the stored one back from the history, appended to.
    click("translatorNewConversation");
    EXPECT_EQ(find("translatorTranscript_a")->property("count").toInt(), 0);
    click("translatorHistory");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("conversationTile_" + id) != nullptr; }, 5000));
    picture("conversation_history");
    QSignalSpy loaded(translator.data(), &TranslatorController::conversationLoaded);
    click("conversationTile_" + id);
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    EXPECT_EQ(translator->currentConversationId(), id);
    speakTurn("a");
    conversations = TaskWaiter::wait(dao().getConversationsWithCounts());
    // Still one conversation, now with three turns: the third was appended to the reopened one and
    // did not start another.
    ASSERT_EQ(conversations.size(), 1);
    EXPECT_EQ(conversations[0].turnCount, 3);

    // Deleted in the history, it is no longer the one turns go to.
    click("translatorHistory");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("conversationTile_" + id) != nullptr; }, 5000));
    // Made once the tile is showing, after the load that produced it, so that what it counts is
    // the reload following the deletion.
    QSignalSpy reloaded(history.data(), &ConversationHistoryController::loadFinished);
    auto dialogShown = [&](bool shown) {
        return QTest::qWaitFor([&] {
            QQuickItem* confirm = find("confirmDialogConfirm");
            // A dialog that doesn't exist counts as not shown, so the same wait serves for opening
            // and for closing, whether closing hides the item or removes it.
            return shown == (confirm && confirm->isVisible());
        }, 3000);
    };
    click("conversationDelete");
    ASSERT_TRUE(dialogShown(true));
    click("confirmDialogCancel");
    ASSERT_TRUE(dialogShown(false));
    EXPECT_EQ(TaskWaiter::wait(dao().getConversationsWithCounts()).size(), 1) << "cancel keeps it";
    click("conversationDelete");
    ASSERT_TRUE(dialogShown(true));
    picture("conversation_delete_confirm");
    click("confirmDialogConfirm");
    ASSERT_TRUE(reloaded.count() > 0 || reloaded.wait(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("conversationsEmpty") && find("conversationsEmpty")->isVisible(); }, 3000));
    picture("conversation_history_empty");
    // The turns have to go with their conversation; the empty list on screen would not show rows
    // left behind.
    EXPECT_TRUE(TaskWaiter::wait(dao().getTurns(id)).isEmpty());
    QSignalSpy dropped(translator.data(), &TranslatorController::conversationLoaded);
    navigator->back();
    // The interpreter page stayed open under the history. On return its controller sends
    // conversationLoaded once more, this time with no current conversation.
    ASSERT_TRUE(dropped.count() > 0 || dropped.wait(5000));
    EXPECT_FALSE(translator->currentConversationId().has_value());
}

TEST_P(TranslatorScreen, LeavingMidTurnStopsAndDiscardsTheRecording) {
    ASSERT_TRUE(navigator->push("translator"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("translatorPairSave") != nullptr; }, 5000));
    QTest::qWait(400);  // the sheet has risen into place
    click("translatorPairSave");
    QTest::qWait(300);
    // Taken after the picker and before the recording, so the later comparison concerns this
    // turn's file alone.
    const int before = filesRecorded();
    click("translatorTalk_a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return translator->recordingSideName() == "a"; }, 5000));
    // Lets the recording run for a moment, so that leaving interrupts one that is under way and
    // not one just starting.
    QTest::qWait(800);
    navigator->back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return translator.isNull(); }, 5000));
    // Polled, because stopping the recorder and deleting its file may go on after the controller
    // is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !TaskWaiter::wait(recorder->isRecording()); }, 5000)) << "the microphone is free";
    EXPECT_TRUE(QTest::qWaitFor([&] { return filesRecorded() == before; }, 5000)) << "its file is gone";
    // Nothing was queued for the servers: an abandoned turn must neither be sent for transcription
    // nor leave a conversation in the store.
    EXPECT_TRUE(sttServer.requests().isEmpty());
    EXPECT_TRUE(TaskWaiter::wait(dao().getConversationsWithCounts()).isEmpty());
}

// Each of the two tests runs once per language, six runs in all. Japanese brings in glyphs that a
// Latin font lacks.
INSTANTIATE_TEST_SUITE_P(Languages, TranslatorScreen, ::testing::Values("en", "sk", "ja"));

// The language lists of the pair picker, open: every row readable, and the long list kept
// inside the window (it scrolls) rather than running over its top.
class TranslatorLanguageLists : public TranslatorScreen {};

TEST_P(TranslatorLanguageLists, AreReadableAndStayInsideTheWindow) {
    ASSERT_TRUE(navigator->push("translator"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("translatorPairSave") != nullptr; }, 5000));
    QTest::qWait(400);  // the sheet has risen into place
    // Both boxes are opened in the same sheet, one after the other, so each pass has to leave its
    // list closed.
    for (const QString box : {"translatorPairThem", "translatorPairYou"}) {
        SCOPED_TRACE(box.toStdString());
        click(box);
        QQuickItem* dropDown = find(box);
        ASSERT_TRUE(QTest::qWaitFor([&] { return DropDownCheck::openList(dropDown) != nullptr; }, 3000));
        // The list must have finished opening before its rows and edges are measured.
        QTest::qWait(300);
        // Comparing the joined text with an empty string makes a failure print the offending rows.
        EXPECT_EQ(DropDownCheck::unreadableRows(view, dropDown).join('\n').toStdString(), "");
        EXPECT_EQ(DropDownCheck::outsideWindow(view, dropDown, AppTheme::titleBarHeight()).toStdString(), "");
        QQuickItem* list = DropDownCheck::openList(dropDown);
        // Content taller than the list proves that the long case was really tested; a short list
        // would fit the window anyway.
        EXPECT_GT(list->property("contentHeight").toReal(), list->height()) << "every language in view: nothing to scroll";
        picture(box == "translatorPairThem" ? "dropdown_interpreter_them" : "dropdown_interpreter_you");
        QObject* open = dropDown->property("popup").value<QObject*>();
        QMetaObject::invokeMethod(open, "close");
        // A list still open could take the click meant for the next box.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !open->property("visible").toBool(); }, 3000));
        QTest::qWait(100);
    }
}

// A separate suite lets the lists run in their own languages, without repeating the turn tests in
// German.
INSTANTIATE_TEST_SUITE_P(Languages, TranslatorLanguageLists, ::testing::Values("en", "de"));

}  // namespace
}  // namespace quillora::test
