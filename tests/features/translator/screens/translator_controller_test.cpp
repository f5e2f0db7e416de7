// The interpreter's turns over a real settings store and database, a recorder writing
// real files and a scripted pipeline: both directions, failures, the detection lock,
// the 80-turn window, history round trips and leaving mid-turn.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "features/translator/screens/translator_controller.h"
#include "features/translator/services/translation_languages.h"
#include "l10n/l10n_delegate.h"
#include "translator_test_rig.h"

namespace quillora::test {
namespace {

class Translator : public SettingsTest {
protected:
    void SetUp() override { open(); }

    void open(const QString& uiLanguage = "en") {
        controller.reset();
        scope.setLocale(uiLanguage);
        controller = std::make_unique<TranslatorController>(rig.dependencies(*settings, dao(), scope));
        testerA = std::make_unique<QAbstractItemModelTester>(static_cast<QAbstractItemModel*>(controller->panelA()));
        testerB = std::make_unique<QAbstractItemModelTester>(static_cast<QAbstractItemModel*>(controller->panelB()));
        awaitTask(controller->_loadPair());
    }
    void TearDown() override {
        testerA.reset();
        testerB.reset();
        controller.reset();
    }

    ConversationsDao& dao() { return database->conversationsDao(); }

    // One whole turn of `side` with the pipeline answering `answer`.
    void turn(const QString& side, TranslatorRig::Answer answer) {
        rig.answers.append(answer);
        controller->toggleTurn(side);
        ASSERT_EQ(controller->recordingSideName(), side);
        QSignalSpy finished(controller.get(), &TranslatorController::turnFinished);
        controller->toggleTurn(side);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
        ASSERT_TRUE(controller->idle());
    }

    QStringList panel(const QString& side) {
        auto* model = static_cast<QAbstractItemModel*>(side == "a" ? controller->panelA() : controller->panelB());
        QStringList out;
        for (int i = 0; i < model->rowCount(); ++i) out << model->index(i, 0).data(TranslatorTranscriptModel::TextRole).toString();
        return out;
    }

    QList<ConversationWithCount> stored() { return awaitTask(dao().getConversationsWithCounts()); }

    L10nScope scope{QStringLiteral("en")};
    TranslatorRig rig;
    std::unique_ptr<TranslatorController> controller;
    std::unique_ptr<QAbstractItemModelTester> testerA, testerB;
};

TEST_F(Translator, FirstOpeningOffersADefaultPairAndStoresOnlyAChosenOne) {
    EXPECT_EQ(controller->languageA(), "en");
    EXPECT_EQ(controller->languageB(), "es");
    EXPECT_FALSE(controller->autoDetect());

    QSignalSpy picker(controller.get(), &TranslatorController::pairPickerRequested);
    awaitTask(controller->_loadPair());
    EXPECT_EQ(picker.count(), 1) << "the picker opens until a pair is chosen";
    EXPECT_FALSE(awaitTask(settings->isTranslatorConfigured()));

    open("de");
    EXPECT_EQ(controller->languageA(), "de");
    EXPECT_EQ(controller->languageB(), "en");
    EXPECT_EQ(controller->languageNameA(), "Deutsch");

    controller->applyPair("sk", "ja", true);
    settleDatabase(*database);  // the pair is written in the background
    EXPECT_TRUE(awaitTask(settings->isTranslatorConfigured()));
    open("fr");
    QSignalSpy noPicker(controller.get(), &TranslatorController::pairPickerRequested);
    awaitTask(controller->_loadPair());
    EXPECT_EQ(noPicker.count(), 0);
    EXPECT_EQ(controller->languageA(), "sk");
    EXPECT_EQ(controller->languageB(), "ja");
    EXPECT_TRUE(controller->autoDetect());
    EXPECT_EQ(controller->languageNameB(), "Japonais") << "a French interface names languages in French";
}

TEST_F(Translator, TurnsInBothDirectionsAreShownTranslatedSpokenAndStoredTogether) {
    QSignalSpy scrolls(controller.get(), &TranslatorController::scrollToLatestRequested);
    rig.answers.append({"Where is the station?", "en", "¿Dónde está la estación?", {}, 200});
    controller->toggleTurn("a");
    EXPECT_EQ(controller->statusA(), "Tap to stop");
    EXPECT_EQ(controller->statusB(), "Toca y habla");
    QSignalSpy finished(controller.get(), &TranslatorController::turnFinished);
    controller->toggleTurn("a");
    // Shown at once, while the translation runs.
    (void)QTest::qWaitFor([&] { return (panel("a")) == (QStringList{"Where is the station?"}); });
    ASSERT_EQ(panel("a"), QStringList{"Where is the station?"});
    EXPECT_EQ(panel("b"), QStringList{"Translating…"});
    EXPECT_EQ(controller->busySideName(), "a");
    EXPECT_EQ(controller->statusA(), "Translating…");
    ASSERT_TRUE(finished.wait(5000));

    turn("b", {"Al final de la calle.", "es", "At the end of the street.", {}});

    EXPECT_EQ(panel("a"), (QStringList{"Where is the station?", "At the end of the street."}));
    EXPECT_EQ(panel("b"), (QStringList{"¿Dónde está la estación?", "Al final de la calle."}));
    ASSERT_EQ(rig.calls.size(), 2);
    EXPECT_EQ(rig.calls[0].source, QString("en"));
    EXPECT_EQ(rig.calls[0].target, "es");
    EXPECT_EQ(rig.calls[1].source, QString("es"));
    EXPECT_EQ(rig.calls[1].target, "en");
    EXPECT_EQ(rig.spoken, (QList<QPair<QString, QString>>{{"¿Dónde está la estación?", "es"},
                                                          {"At the end of the street.", "en"}}));
    EXPECT_GE(rig.speechStops, 2) << "speech stops when a turn starts";
    EXPECT_GE(scrolls.count(), 4);

    const auto conversations = stored();
    ASSERT_EQ(conversations.size(), 1);
    EXPECT_EQ(conversations[0].conversation.title, QString("EN ↔ ES"));
    EXPECT_EQ(conversations[0].turnCount, 2);
    const auto turns = awaitTask(dao().getTurns(conversations[0].conversation.id));
    EXPECT_EQ(turns[0].side, "a");
    EXPECT_EQ(turns[0].translatedText, "¿Dónde está la estación?");
    EXPECT_EQ(turns[0].audioPath, rig.calls[0].path);
    EXPECT_EQ(turns[1].side, "b");
    EXPECT_EQ(rig.filesOnDisk(), 2) << "the recordings stay";
    EXPECT_TRUE(rig.clipboard.isEmpty()) << "auto-copy is off";
}

TEST_F(Translator, ATranslationTheVoiceCouldNotSpeakIsSaid) {
    QStringList said;
    QObject::connect(controller.get(), &TranslatorController::message, controller.get(),
                     [&](const QString& text, const QString& kind) { said << kind + ": " + text; });
    turn("a", {"Where is the station?", "en", "¿Dónde está la estación?", {}});
    EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();

    rig.speechWorks = false;
    turn("b", {"Al final de la calle.", "es", "At the end of the street.", {}});
    (void)QTest::qWaitFor([&] { return (said) == (QStringList{"error: The translation could not be read aloud."}); });
    ASSERT_EQ(said, QStringList{"error: The translation could not be read aloud."});
    // The turn itself is kept and shown.
    EXPECT_EQ(panel("a").last(), "At the end of the street.");
    EXPECT_EQ(stored().first().turnCount, 2);

    // A bubble read again fails the same way and is said again.
    controller->speakText("Hola", "b");
    (void)QTest::qWaitFor([&] { return (said.size()) == (2); });
    ASSERT_EQ(said.size(), 2);
}

// The voice began and then broke off: the reading's answer came already, so the break is
// said when the speech output reports it, in the interface's language, once per reading,
// and not after a stop.
TEST_F(Translator, AReadingThatBreaksOffAfterItBeganIsSaidOnce) {
    open("fr");
    const QString failed = lookupL10n(QStringLiteral("fr")).translatorSpeechFailed();
    QStringList said;
    QObject::connect(controller.get(), &TranslatorController::message, controller.get(),
                     [&](const QString& text, const QString& kind) { said << kind + ": " + text; });
    controller->speechBrokeOff();
    EXPECT_TRUE(said.isEmpty()) << "nothing of this screen was read";

    turn("a", {"Where is the station?", "en", "¿Dónde está la estación?", {}});
    ASSERT_EQ(rig.spoken.size(), 1);
    controller->speechBrokeOff();
    controller->speechBrokeOff();
    EXPECT_EQ(said, QStringList{"error: " + failed});

    controller->speakText("Hola", "b");
    controller->speechBrokeOff();
    EXPECT_EQ(said.size(), 2) << "a new reading that breaks off is said again";

    // A new turn stops the voice: what breaks off then is not told.
    said.clear();
    rig.answers.append({"Thanks", "en", "Gracias", {}});
    controller->toggleTurn("a");
    controller->speechBrokeOff();
    EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
}

TEST_F(Translator, FailedTurnsShowNoSpeechAndAreNeitherSpokenNorStored) {
    turn("a", {"", {}, "", QString("No speech recognized")});
    turn("b", {"Hola", "es", "", QString("Translate: empty response")});
    EXPECT_EQ(panel("a"), (QStringList{"No speech recognized", "No speech recognized"}));
    EXPECT_EQ(panel("b"), panel("a")) << "the pending turn is replaced by the failure";
    EXPECT_TRUE(rig.spoken.isEmpty());
    EXPECT_TRUE(stored().isEmpty());

    controller->toggleAutoCopy();
    turn("a", {"Hi", {}, "Hola", {}});
    EXPECT_EQ(rig.clipboard, QStringList{"Hola"}) << "only a translation reaches the clipboard";
}

TEST_F(Translator, RecorderRefusalsAreReportedAndLeaveTheScreenIdle) {
    QSignalSpy messages(controller.get(), &TranslatorController::message);
    rig.refuse = true;
    controller->toggleTurn("a");
    rig.recorderError = QString("Recorder busy");
    controller->toggleTurn("b");
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages[0][0].toString(), "Microphone not allowed");
    EXPECT_EQ(messages[1][0].toString(), "Recorder busy");
    EXPECT_TRUE(controller->idle());
}

TEST_F(Translator, WhileOneSideRecordsEverythingElseWaits) {
    controller->toggleTurn("a");
    ASSERT_EQ(controller->recordingSideName(), "a");
    controller->toggleTurn("b");
    controller->toggleVoice();
    controller->toggleAutoCopy();
    controller->applyPair("de", "fr", true);
    controller->newConversation();
    EXPECT_EQ(rig.started, 1);
    EXPECT_EQ(controller->recordingSideName(), "a");
    EXPECT_TRUE(controller->voiceEnabled());
    EXPECT_FALSE(controller->autoCopy());
    EXPECT_EQ(controller->languageA(), "en");
    EXPECT_FALSE(controller->canChangePair());
    EXPECT_FALSE(controller->canOpenHistory());
}

TEST_F(Translator, AutoDetectLocksASideAfterItsFirstGoodTurn) {
    controller->applyPair("en", "de", true);
    turn("b", {"", {}, "", QString("No speech recognized")});
    turn("b", {"Guten Tag", "deu", "Good day", {}});
    turn("b", {"Danke", "de", "Thanks", {}});
    turn("a", {"Bye", "en", "Tschüss", {}});
    ASSERT_EQ(rig.calls.size(), 4);
    EXPECT_EQ(rig.calls[0].source, std::nullopt);
    EXPECT_EQ(rig.calls[1].source, std::nullopt) << "detected until a turn succeeds";
    EXPECT_EQ(rig.calls[2].source, QString("de"));
    EXPECT_EQ(rig.calls[3].source, std::nullopt) << "each side locks on its own";
    EXPECT_EQ(rig.calls[2].target, "en") << "a lock changes no target";
    EXPECT_EQ(controller->lockedLanguage(TranslatorSide::a), QString("en"));

    controller->newConversation();
    EXPECT_FALSE(controller->lockedLanguage(TranslatorSide::b).has_value());
}

TEST_F(Translator, OnlyTheNewestEightyTurnsStayOnScreenButAllAreStored) {
    for (int i = 1; i <= 81; ++i) turn(i % 2 ? "a" : "b", {QString("t%1").arg(i), {}, QString("x%1").arg(i), {}});
    EXPECT_EQ(controller->turns().size(), 80);
    EXPECT_EQ(controller->turns().first().original, "t2");
    EXPECT_EQ(stored().first().turnCount, 81);
}

TEST_F(Translator, AConversationFromTheHistoryIsReopenedAndAppendedTo) {
    turn("a", {"One", {}, "Uno", {}});
    const QString first = *controller->currentConversationId();
    controller->newConversation();
    EXPECT_TRUE(panel("a").isEmpty());
    controller->applyPair("sk", "de", false);
    turn("a", {"Dva", {}, "Zwei", {}});
    ASSERT_EQ(stored().size(), 2);

    QSignalSpy loaded(controller.get(), &TranslatorController::conversationLoaded);
    controller->historyClosed(first);
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    EXPECT_EQ(controller->languageA(), "en");
    EXPECT_EQ(controller->languageB(), "es");
    EXPECT_EQ(panel("b"), QStringList{"Uno"});
    turn("b", {"Dos", {}, "Two", {}});
    EXPECT_EQ(awaitTask(dao().getTurns(first)).size(), 2);
    EXPECT_EQ(stored().size(), 2) << "no new conversation";
    EXPECT_EQ(awaitTask(settings->getTranslatorPair()).langA, "sk") << "the stored pair stays";
}

TEST_F(Translator, ADeletedConversationIsNoLongerCurrent) {
    turn("a", {"One", {}, "Uno", {}});
    const QString id = *controller->currentConversationId();
    awaitTask(dao().deleteConversation(id));

    QSignalSpy loaded(controller.get(), &TranslatorController::conversationLoaded);
    controller->historyClosed(QVariant());  // back from the history without a choice
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    EXPECT_FALSE(controller->currentConversationId().has_value());
    EXPECT_TRUE(controller->turns().isEmpty());

    turn("a", {"Two", {}, "Dos", {}});
    const auto conversations = stored();
    ASSERT_EQ(conversations.size(), 1);
    EXPECT_NE(conversations[0].conversation.id, id);
    EXPECT_EQ(conversations[0].turnCount, 1);

    // Choosing one that was deleted meanwhile reloads the pair and drops the current one.
    const QString second = conversations[0].conversation.id;
    awaitTask(dao().deleteConversation(second));
    controller->historyClosed(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!controller->currentConversationId().has_value()); }));
}

TEST_F(Translator, LeavingMidTurnStopsAndDiscardsTheRecording) {
    controller->toggleTurn("a");
    ASSERT_EQ(controller->recordingSideName(), "a");
    ASSERT_EQ(rig.filesOnDisk(), 1);
    testerA.reset();
    testerB.reset();
    controller.reset();
    (void)QTest::qWaitFor([&] { return (rig.stopped) == (1); });
    ASSERT_EQ(rig.stopped, 1);
    (void)QTest::qWaitFor([&] { return (rig.filesOnDisk()) == (0); });
    ASSERT_EQ(rig.filesOnDisk(), 0);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(Translator, LeavingWhileTranslatingDropsTheResult) {
    rig.answers.append({"Hello", {}, "Hola", {}, 200});
    controller->toggleTurn("a");
    controller->toggleTurn("a");
    (void)QTest::qWaitFor([&] { return (rig.calls.size()) == (1); });
    ASSERT_EQ(rig.calls.size(), 1);
    testerA.reset();
    testerB.reset();
    controller.reset();
    QTest::qWait(400);
    EXPECT_TRUE(rig.spoken.isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(Translator, BubblesCopyAndPlayInTheirPanelsLanguage) {
    QSignalSpy messages(controller.get(), &TranslatorController::message);
    controller->copyText("Hola");
    EXPECT_EQ(rig.clipboard, QStringList{"Hola"});
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Copied to clipboard");
    controller->speakText("Hola", "b");
    EXPECT_EQ(rig.spoken.last(), (QPair<QString, QString>{"Hola", "es"}));
}

TEST(TranslationLanguagesTest, NamesDefaultsAndSideTexts) {
    EXPECT_EQ(TranslationLanguages::codes().size(), 40);
    EXPECT_EQ(TranslationLanguages::codes().first(), "sk");
    EXPECT_EQ(TranslationLanguages::codes().last(), "zh");
    const std::vector<std::tuple<QString, QString, QString>> names{
        {"de", "sk", "Nemčina"},  {"de", "de", "Deutsch"},   {"ja", "fr", "Japonais"},  {"uk", "ja", "ウクライナ語"},
        {"no", "pl", "norweski"}, {"ko", "ru", "Корейский"}, {"pa", "cs", "Paňdžábština"}, {"xx", "en", "XX"},
        {"ces", "sk", "Čeština"}, {"he", "in", "Ibrani"}};
    for (const auto& [code, ui, name] : names) EXPECT_EQ(TranslationLanguages::name(code, ui), name) << code.toStdString();
    // Every offered language has a name of its own in every interface language.
    for (const QString& ui : QStringList{"cs", "de", "en", "es", "fr", "hu", "it", "ja", "pl", "pt", "ru", "sk", "uk", "zh"})
        for (const QString& code : TranslationLanguages::codes())
            EXPECT_NE(TranslationLanguages::name(code, ui).toLower(), code) << ui.toStdString() << " " << code.toStdString();
    const std::vector<std::pair<QString, QString>> defaults{
        {"en", "en"}, {"sk_SK", "sk"}, {"iw", "he"}, {"in", "id"}, {"xx", "en"}, {"pt-BR", "pt"}};
    for (const auto& [ui, a] : defaults) EXPECT_EQ(TranslationLanguages::defaultLanguageA(ui), a) << ui.toStdString();
    EXPECT_EQ(TranslationLanguages::sideTexts("ja")->idle, "タップして話す");
    EXPECT_FALSE(TranslationLanguages::sideTexts("ko").has_value());
}

}  // namespace
}  // namespace quillora::test
