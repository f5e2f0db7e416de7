// The home screen in a real window under the X server, with the real controllers, store
// and queue, a scripted microphone and the loopback speech-to-text server: a recording
// made in the window becomes the top card, marked while it is transcribed and showing
// its transcript when the queue is done; search narrows the list; the compact view
// switches. Pictures of its states at the smallest and a large window size, in English,
// German and Chinese, pass the glyph and clipping checks.
#include <QInputMethodEvent>
#include "core/network/network_thread.h"
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"
#include "core/services/transcription/fake_local_transcription_engines.h"
#include "core/services/transcription/fake_transcription_settings.h"
#include "core/services/transcription/unified_transcription_service.h"
#include "core/testing/app_keys.h"
#include "core/utils/logger.h"
#include "features/home/screens/notes_list_model.h"
#include "l10n/l10n_delegate.h"
#include "servers/stt_provider_server.h"
#include "support/home_page_parts_rig.h"
#include "support/home_screen_window.h"
#include "support/home_test_rig.h"
#include "support/item_finder.h"

namespace quillora::test {
namespace {

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

// Notes as a person writing in the language would dictate them.
QStringList transcriptsIn(const QString& code) {
    if (code == "de")
        return {QStringLiteral("Morgen um neun Herrn Müller wegen des Vertrags anrufen, danach der Buchhaltung die "
                               "Abrechnung für Mai schicken und Kaffee fürs Büro besorgen."),
                QStringLiteral("Idee: In der App sollte sich eine Ruhezeit einstellen lassen – keine "
                               "Benachrichtigungen nach zweiundzwanzig Uhr."),
                QStringLiteral("Einkaufsliste: Milch, Brot, Äpfel und Größe 42 für die Schuhe.")};
    if (code == "zh")
        return {QStringLiteral("明天上午九点给王经理打电话谈合同的事，然后把五月份的报销单发给财务，再给办公室买咖啡。"),
                QStringLiteral("想法：应用里应该可以设置“免打扰时间”——晚上十点以后不再发送通知。"),
                QStringLiteral("购物清单：牛奶、面包、苹果。")};
    return {QStringLiteral("Call Mr Miller at nine about the contract, then send the May expenses to accounting "
                           "and buy coffee for the office."),
            QStringLiteral("Idea: the app should have a quiet hour, no notifications after ten at night."),
            QStringLiteral("Shopping list: milk, bread and apples.")};
}

class HomeScreenTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        Logger::setPrinter([](const QString&) {});
        rig.l10n.setLocale(code());
        ASSERT_TRUE(server.listen());
        server.respondAlways([] {
            auto answer = SttProviderServer::whisperSuccess(QStringLiteral("buy milk and bread"));
            answer.delayMs = 600;  // long enough to see the card's transcribing mark
            return answer;
        }());
        sttSettings.provider = TranscriptionProvider::openai;
        sttSettings.openAiKey = QStringLiteral("sk-openai-test-key-0123456789abcdefghijklmnop");
        endpoints.openAiBaseUrl = server.baseUrl();
        stt = std::make_unique<UnifiedTranscriptionService>(sttSettings, realtime, local, &network, endpoints);
        rig.transcriberOverride = stt.get();
        rig.home();
    }
    void TearDown() override {
        // The queue transcribes through `stt`, which goes before the rig does: no job may
        // start or still run after this, also one whose enqueue is still being stored.
        TaskWaiter::wait(rig.queue.stop());
        Logger::resetPrinter();
    }

    QString code() const { return QString::fromLatin1(GetParam()); }

    QQuickItem* show(QSize size) {
        QQuickItem* root = window.show(size, 100);
        EXPECT_TRUE(root) << window.error.toStdString();
        return root;
    }
    // The overlay (menus, sheets) too.
    QQuickItem* find(const QString& name) const { return findItem(view.contentItem(), name); }
    void click(QQuickItem* item) {
        ASSERT_TRUE(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Saves the picture and runs the glyph and clipping checks on what it shows.
    void picture(const QString& state, QSize size) {
        SCOPED_TRACE(state.toStdString());
        QQuickItem* root = show(size);
        ASSERT_TRUE(root);
        // Longer than the page's margin, chevron and height animations (260 ms at most), so the
        // picture shows where things come to rest.
        QTest::qWait(400);
        const QStringList problems =
            window.picture(QStringLiteral("home_%1_%2_%3x%4").arg(state, code()).arg(size.width()).arg(size.height()));
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
    void addNotes(int count) {
        const QStringList texts = transcriptsIn(code());
        for (int i = 0; i < count; ++i) {
            const bool transcribed = i % 4 != 3;
            const QString path = rig.recordingFile(QStringLiteral("n%1.m4a").arg(i));
            rig.addNote(QStringLiteral("n%1").arg(i), 7 * i + 3, transcribed ? std::optional<QString>(texts[i % 3]) : std::nullopt,
                        std::nullopt, [&](VoiceNote& n) {
                            n.audioPath = path;
                            n.isPinned = i == 2;
                            if (i % 5 == 1) n.title = texts[(i + 1) % 3].left(40);
                            if (i % 6 == 0 && transcribed) n.summary = texts[(i + 2) % 3];
                            n.transcriptionProvider = QStringLiteral("openai");
                        });
        }
        TaskWaiter::wait(rig.home().loadNotes());
    }

    HomeTestRig rig;
    SttProviderServer server;
    FakeTranscriptionSettings sttSettings;
    FakeLocalTranscriptionEngines local;
    ElevenLabsRealtimeTranscriptionService realtime;
    NetworkThread network;
    SpeechToTextEndpoints endpoints;
    std::unique_ptr<UnifiedTranscriptionService> stt;
    HomePagePartsRig parts{rig};
    HomeScreenWindow window{parts};
    QQuickView& view = window.view;
};

TEST_P(HomeScreenTest, ARecordingInTheWindowBecomesTheTopCardAndGetsItsTranscript) {
    addNotes(3);
    ASSERT_TRUE(show(QSize(900, 700)));
    click(find("recordButton"));
    for (int i = 0; i < 100 && !rig.screen().isLocalRecording(); ++i) QTest::qWait(20);
    ASSERT_TRUE(rig.screen().isLocalRecording());
    QFile file(rig.microphone->path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4000, '\5'));
    file.close();
    click(find("recordButton"));
    for (int i = 0; i < 100 && rig.listedIds().size() < 4; ++i) QTest::qWait(20);
    ASSERT_EQ(rig.listedIds().size(), 4);
    const QString id = rig.listedIds().first();
    QTest::qWait(50);

    // Held weakly: a card rebuilt instead of patched must fail the test, not crash it.
    const QPointer<QQuickItem> card = find(AppKeys::noteCard(id));
    ASSERT_TRUE(card) << "no card for the new note";
    auto* list = find("homeNotesList");
    ASSERT_TRUE(list);
    EXPECT_LT(card->mapToItem(list, QPointF(0, 0)).y(), 40) << "the new card is not at the top";
    // The mark comes once the queue took the note.
    for (int i = 0; i < 100 && card && !card->property("transcribing").toBool(); ++i) QTest::qWait(10);
    ASSERT_TRUE(card) << "the card was rebuilt instead of patched";
    EXPECT_TRUE(card->property("transcribing").toBool());
    auto* spinner = findItem(card, "noteTranscribing");
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_FALSE(card->property("hasText").toBool());

    for (int i = 0; i < 250 && card && (!card->property("hasText").toBool() || card->property("transcribing").toBool()); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(card) << "the card was rebuilt instead of patched";
    EXPECT_TRUE(card->property("hasText").toBool()) << rig.messages().join(" | ").toStdString();
    EXPECT_FALSE(card->property("transcribing").toBool());
    auto* text = findItem(card, "noteText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), "buy milk and bread");
    EXPECT_EQ(find(AppKeys::noteCard(id)), card) << "the card was rebuilt instead of patched";
}

TEST_P(HomeScreenTest, SearchNarrowsTheListAndTheCompactViewSwitches) {
    addNotes(6);
    ASSERT_TRUE(show(QSize(900, 700)));
    click(find("homeSearchButton"));
    QQuickItem* field = find("homeSearchField");
    ASSERT_TRUE(field);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(field->hasActiveFocus()); }));
    // Typed as an input method commits it, so Chinese is typed the same way.
    const QString word = transcriptsIn(code())[2].left(code() == "zh" ? 4 : 8);
    QInputMethodEvent typing;
    typing.setCommitString(word);
    QCoreApplication::sendEvent(field, &typing);
    QTest::qWait(HomeController::searchDebounceMs + 100);
    rig.waitForNotes();
    EXPECT_EQ(rig.home().state().searchQuery, word);
    QStringList expected;
    for (const VoiceNote& note : TaskWaiter::wait(rig.notes.getAllNotesGlobal()))
        for (const auto& text : {note.title, note.transcript, note.summary})
            if (text && text->contains(word) && !expected.contains(note.id)) expected << note.id;
    QStringList found = rig.listedIds();
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);
    EXPECT_GT(found.size(), 0);
    EXPECT_LT(found.size(), 6);

    click(find("homeSearchButton"));
    rig.waitForNotes();
    EXPECT_EQ(rig.listedIds().size(), 6);
    // Leaving the search replaces the rows, so until the list has laid them out the card
    // found may be the outgoing one (index -1), deleted at the next turn of the loop.
    QPointer<QQuickItem> card;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool((card = find(AppKeys::noteCard("n0"))) && card->property("index").toInt() >= 0); }));
    EXPECT_FALSE(card->property("compact").toBool());
    const qreal tall = card->height();
    // The view switch sits in the header's menu.
    click(find("homeOverflowButton"));
    QTest::qWait(250);
    // The menu offers no floating bubble: this desktop cannot draw one.
    EXPECT_NE(find("homeMenu_import_text"), nullptr);
    EXPECT_EQ(find("homeMenu_floating"), nullptr);
    click(find("homeMenu_view_mode"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(card && card->property("compact").toBool()); }));
    EXPECT_LT(card->height(), tall);
    EXPECT_TRUE(TaskWaiter::wait(rig.settings.getCompactView()));
}

TEST_P(HomeScreenTest, AnEmptySearchAndAnEmptyTrashShowTheirOwnEmptyState) {
    addNotes(3);
    ASSERT_TRUE(show(QSize(900, 700)));
    const L10n texts = lookupL10n(code());
    const auto shownTitle = [&](const QString& name) {
        QQuickItem* state = find(name);
        return state && state->isVisible() ? state->property("title").toString() : QString();
    };
    rig.home().toggleSearch();
    // Typed into the field, as a person searches, so the picture shows what was asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(find("homeSearchField") && find("homeSearchField")->hasActiveFocus()); }));
    for (const char key : {'q', 'q', 'z', 'z', 'x', 'x'}) QTest::keyClick(&view, key);
    (void)QTest::qWaitFor([&] { return (rig.home().searchQuery()) == (QStringLiteral("qqzzxx")); });
    ASSERT_EQ(rig.home().searchQuery(), QStringLiteral("qqzzxx"));
    QTest::qWait(HomeController::searchDebounceMs + 100);
    rig.waitForNotes();
    ASSERT_TRUE(rig.listedIds().isEmpty());
    (void)QTest::qWaitFor([&] { return (shownTitle("notesNoMatchesState")) == (texts.noNotesMatch()); });
    ASSERT_EQ(shownTitle("notesNoMatchesState"), texts.noNotesMatch());
    // No tag filter is set, so the hint does not offer clearing one.
    EXPECT_EQ(find("notesNoMatchesState")->property("text").toString(), texts.noNotesMatchWordsHint());
    // Neither the first start's invitation nor its tips.
    const auto tipsShown = [&] {
        QQuickItem* tip = find("emptyStateTip_emptyStateTipRecord");
        return tip && tip->isVisible();
    };
    EXPECT_FALSE(find("notesEmptyState"));
    EXPECT_FALSE(tipsShown());
    for (const QSize size : {QSize(600, 500), QSize(1280, 800)}) picture("search_no_matches", size);

    rig.home().toggleSearch();
    rig.waitForNotes();
    // As the project picker hands the Trash over: with its name and icon for the chip.
    rig.home().setProjectFilter(QStringLiteral("__trash__"), texts.trash(), QString::fromUtf8("🗑️"));
    rig.waitForNotes();
    ASSERT_TRUE(rig.listedIds().isEmpty());
    (void)QTest::qWaitFor([&] { return (shownTitle("trashEmptyState")) == (texts.trashIsEmpty()); });
    ASSERT_EQ(shownTitle("trashEmptyState"), texts.trashIsEmpty());
    EXPECT_FALSE(find("notesEmptyState"));
    EXPECT_FALSE(tipsShown());
    for (const QSize size : {QSize(600, 500), QSize(1280, 800)}) picture("trash_empty", size);
}

// The page's side margin holds for the header, the search bar and the cards alike (24,
// and 16 while the list is expanded); the list's scroll bar runs in that margin.
TEST_P(HomeScreenTest, TheCardsLineUpWithTheHeaderAndTheSearchBar) {
    addNotes(12);
    ASSERT_TRUE(show(QSize(900, 700)));
    const auto left = [&](const QString& name) {
        QQuickItem* item = find(name);
        return item ? item->mapToScene(QPointF(0, 0)).x() : -1.0;
    };
    const auto right = [&](const QString& name) {
        QQuickItem* item = find(name);
        return item ? item->mapToScene(QPointF(item->width(), 0)).x() : -1.0;
    };
    rig.home().toggleSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("homeSearchBar") && find("homeSearchBar")->isVisible(); }));
    QTest::qWait(300);
    const QString card = AppKeys::noteCard("n0");
    EXPECT_DOUBLE_EQ(left("projectSelectorChip"), 24);
    EXPECT_DOUBLE_EQ(left("homeSearchBar"), 24);
    EXPECT_DOUBLE_EQ(left(card), 24);
    EXPECT_DOUBLE_EQ(right("homeSearchBar"), 900 - 24);
    EXPECT_DOUBLE_EQ(right(card), 900 - 24);
    ASSERT_TRUE(find("homeNotesScrollBar"));
    EXPECT_GE(left("homeNotesScrollBar"), right(card));
    EXPECT_LE(right("homeNotesScrollBar"), 900);

    rig.home().toggleSearch();
    rig.waitForNotes();
    rig.home().toggleNotesExpanded();
    // The margin narrows over 220 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return left(card) == 16 && right(card) == 900 - 16; }))
        << left(card) << " " << right(card);
    EXPECT_DOUBLE_EQ(left("projectSelectorChip"), 16);
    EXPECT_LE(right("homeNotesScrollBar"), 900);
}

TEST_P(HomeScreenTest, PicturesOfEveryState) {
    for (const QSize size : {QSize(600, 500), QSize(1280, 800)}) picture("empty", size);
    addNotes(20);
    for (const QSize size : {QSize(600, 500), QSize(1280, 800)}) picture("notes", size);
    rig.home().toggleCompactView();
    for (const QSize size : {QSize(600, 500), QSize(1280, 800)}) picture("compact", size);
    rig.home().toggleCompactView();
    rig.home().toggleNotesExpanded();
    for (const QSize size : {QSize(600, 500), QSize(1280, 800)}) picture("expanded", size);
    rig.home().toggleNotesExpanded();
    rig.home().toggleSearch();
    for (const QSize size : {QSize(600, 500), QSize(1280, 800)}) picture("search", size);
    rig.home().toggleSearch();
    rig.waitForNotes();
    rig.startRecording();
    ASSERT_TRUE(rig.screen().isLocalRecording());
    for (const QSize size : {QSize(600, 500), QSize(1280, 800)}) picture("recording", size);
    rig.stopRecording();
}

// The empty list's tips are this desktop's: the recording tip in the language, and none
// about a floating bubble or sharing from another application.
TEST_P(HomeScreenTest, TheEmptyListShowsOnlyTheDesktopsTipsInTheLanguage) {
    QQuickItem* root = show(QSize(1280, 800));
    ASSERT_TRUE(root);
    QTest::qWait(150);
    const L10n& t = rig.l10n.current();
    QQuickItem* record = find("emptyStateTip_emptyStateTipRecord");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isVisible());
    EXPECT_EQ(record->property("heading").toString(), t.emptyStateTipRecord());
    EXPECT_EQ(record->property("body").toString(), t.emptyStateTipRecordDesc());
    EXPECT_EQ(find("emptyStateTip_emptyStateTipBubble"), nullptr);
    EXPECT_EQ(find("emptyStateTip_emptyStateTipImport"), nullptr);
    const QStringList problems = window.picture(QStringLiteral("home_empty_tips_%1").arg(code()), code());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// The engine labels that are words read in the language (a name such as Whisper stays).
TEST_P(HomeScreenTest, EngineLabelsThatAreWordsFollowTheLanguage) {
    const QString engines[] = {QStringLiteral("systemStt"), QStringLiteral("whisperLocal"), QStringLiteral("openai")};
    int minute = 3;
    for (const QString& engine : engines)
        rig.addNote(engine, minute += 7, QStringLiteral("note by ") + engine, std::nullopt,
                    [&](VoiceNote& n) { n.transcriptionProvider = engine; });
    TaskWaiter::wait(rig.home().loadNotes());
    QQuickItem* root = show(QSize(1280, 800));
    ASSERT_TRUE(root);
    QTest::qWait(150);
    // The cards are delegates: walked by their visual parents, not their owners.
    QStringList shown;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (!item->isVisible()) return;
        if (item->metaObject()->indexOfProperty("text") >= 0) shown << item->property("text").toString();
        for (QQuickItem* child : item->childItems()) collect(child);
    };
    collect(view.contentItem());
    const L10n& t = rig.l10n.current();
    EXPECT_TRUE(shown.contains("(" + t.providerShortSystem() + ")")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains("(" + t.providerShortWhisperLocal() + ")")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("(Whisper)")));
    const QStringList userData = {QStringLiteral("note by systemStt"), QStringLiteral("note by whisperLocal"),
                                  QStringLiteral("note by openai")};
    const QStringList problems = window.picture(QStringLiteral("home_engine_labels_%1").arg(code()), code(), userData);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// A recording the player cannot find is told in the language, in red, and stays until
// "OK"; "OK" clears the player's error, so that the same failure is told again.
TEST_P(HomeScreenTest, ThePlayersErrorIsToldInTheLanguageUntilOK) {
    const QString missing = rig.recordings.filePath(QStringLiteral("moved-away.m4a"));
    // Not transcribed yet: its card offers the player.
    rig.addNote(QStringLiteral("gone"), 5, std::nullopt, std::nullopt, [&](VoiceNote& n) { n.audioPath = missing; });
    TaskWaiter::wait(rig.home().loadNotes());
    rig.withPlayer = true;
    window.withMessageBar = true;
    ASSERT_TRUE(show(QSize(900, 700)));
    const L10n& t = rig.l10n.current();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        QQuickItem* play = find("notePlay");
        ASSERT_TRUE(play);
        click(play);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.snackbars.showing(); }, 5000)) << "the player's error was not shown";
        EXPECT_EQ(rig.snackbars.text(), t.playerFileNotFound(missing));
        EXPECT_EQ(rig.snackbars.kind(), "error");
        EXPECT_EQ(rig.snackbars.actionText(), t.ok());
        EXPECT_TRUE(rig.snackbars.persistent());
        EXPECT_TRUE(rig.player.state().lastError.has_value());
        if (attempt == 1) {
            QTest::qWait(150);
            const QStringList problems = window.picture(QStringLiteral("home_player_error_%1").arg(code()), code());
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        }
        QQuickItem* ok = find("snackbarAction");
        ASSERT_TRUE(ok);
        ASSERT_TRUE(ok->isVisible());
        click(ok);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.snackbars.showing(); }, 2000));
        EXPECT_FALSE(rig.player.state().lastError.has_value()) << "OK left the error set";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeScreenTest, ::testing::Values("en", "de", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillora::test
