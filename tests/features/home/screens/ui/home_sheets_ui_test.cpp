// The home screen's sheets and dialogs in a real window, with the real controllers and
// store, the loopback model and a scripted file dialog: the tag filter applied by its
// chips and Confirm, the move sheet answering a project or the inbox, the text import with a save
// that fails and keeps the text, the import progress, and a synthesis with its progress,
// result sheet and save. Pictures of each in English and Hungarian pass the glyph and
// clipping checks.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/audio/audio_file_picker.h"
#include "core/services/llm/fake_llm_settings.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"
#include "core/widgets/shared_widgets.h"
#include "features/home/widgets/empty_state_tips.h"
#include "core/notes/models/note_title.h"
#include "features/home/screens/home_import_controller.h"
#include "features/home/screens/home_synthesis_controller.h"
#include "servers/llm_provider_replies.h"
#include "servers/loopback_http_server.h"
#include "support/home_test_rig.h"
#include "support/item_finder.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"

namespace quillora::test {
namespace {

// What a rich-text editor shows, as plain text with its line breaks.
QString shownText(QQuickItem* edit) {
    QString text;
    // Reads the text without its markup, so it can be compared with the plain string the model
    // sent. If the call fails, the text stays empty and the caller's comparison fails.
    QMetaObject::invokeMethod(edit, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                              Q_ARG(int, edit->property("length").toInt()));
    // Qt marks paragraph and line breaks with U+2029 and U+2028; both become a newline here.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// Runs during static initialisation, before any test, because a Qt Quick Controls style must be
// chosen before the first QML file that uses the controls is loaded.
const bool kMaterial = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

class NoFiles : public AudioFilePicker {
public:
    // Completes at once with no value, so no native file dialog can open and block a test.
    QCoro::Task<std::optional<QStringList>> pickFiles(QStringList) override { co_return std::nullopt; }
};

// Filled by position in wordsIn(). All members are strings, so the compiler would not notice two
// swapped entries; keep both languages in this order.
struct Words {
    QString project, note1, note2, tag1, tag2, tag3, typed, synthesis;
};

// Any code other than "hu" gets the English words, so a new language in the suite needs its own
// branch here.
Words wordsIn(const QString& code) {
    if (code == "hu")
        return {QStringLiteral("Kerti munkák"), QStringLiteral("Májusban ültessük el a paradicsomot."),
                QStringLiteral("Vegyünk komposztot és öntözőtömlőt."), QStringLiteral("munka"), QStringLiteral("kert"),
                QStringLiteral("bevásárlás"), QStringLiteral("Holnap hívjam fel a kertészt az öntözőrendszer miatt."),
                QStringLiteral("Összegzés: a kert tavaszi munkái – ültetés, komposztálás és öntözés – jó ütemben "
                               "haladnak; a tömlőt még meg kell vásárolni.")};
    return {QStringLiteral("Garden works"), QStringLiteral("Plant the tomatoes in May."),
            QStringLiteral("Buy compost and a watering hose."), QStringLiteral("work"), QStringLiteral("garden"),
            QStringLiteral("shopping"), QStringLiteral("Call the gardener tomorrow about the watering system."),
            QStringLiteral("Summary: the spring garden work – planting, composting and watering – is on track; "
                           "the hose still has to be bought.")};
}

// The parameter is the language code. Each test gets a fresh fixture, with its own window, rig and
// loopback server, for each language.
class HomeSheetsUiTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so without a display each
        // test stops here with this message.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        Logger::setPrinter([](const QString&) {});
        SharedWidgets::registerQmlTypes();
        EmptyStateTips::registerQmlType();
        ASSERT_TRUE(llm.listen());
        llmSettings->anthropicKey = QStringLiteral("k");
        rig.makeLlm = [this] {
            LLMServiceOptions options;
            options.endpoints = LLMEndpoints::allAt(llm.baseUrl());
            // Ignores the requested delay and finishes at once, so a retry costs the test no time.
            options.retryWaiter = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
            return std::make_unique<LLMService>(llmSettings, options);
        };
        rig.audioImport = &audioImport;
        rig.l10n.setLocale(code());
        rig.home();
        // The import path and the translations must be on the engine before show() loads the
        // screen, since its imports and bindings are resolved during that load.
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        rig.l10n.attachTo(view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
    }
    void TearDown() override { Logger::resetPrinter(); }
    QString code() const { return QString::fromLatin1(GetParam()); }

    // The first call loads the screen; later calls only resize the window. A sheet that is open
    // therefore stays open and is laid out again at the new size, which several tests use for
    // their second picture.
    void show(QSize size) {
        view.resize(size);
        if (!view.rootObject()) {
            // Initial properties apply only to a root object created afterwards, so they come
            // before setSource().
            view.setInitialProperties({{"controller", QVariant::fromValue<QObject*>(&rig.home())},
                                       {"screen", QVariant::fromValue<QObject*>(&rig.screen())}});
            view.setSource(QUrl(QStringLiteral("qrc:/features/home/screens/home_screen.qml")));
            ASSERT_EQ(view.status(), QQuickView::Ready)
                << (view.errors().isEmpty() ? "" : view.errors().first().toString().toStdString());
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        }
        QTest::qWait(100);
    }
    // Walks the tree of visual items. A popup is a plain QObject and not an item in that tree,
    // hence the separate popup() lookup through the object children, which needs show() to have
    // loaded the root first.
    QQuickItem* find(const QString& name) const { return findItem(view.contentItem(), name); }
    QObject* popup(const QString& name) const { return view.rootObject()->findChild<QObject*>(name); }
    bool waitVisible(const QString& name, bool visible = true) {
        // Polls for up to 150 × 20 ms, about 3 seconds, while the event loop runs. A popup that
        // does not exist counts as not ready, even when the caller waits for it to be hidden.
        for (int i = 0; i < 150; ++i) {
            QObject* p = popup(name);
            if (p && p->property("visible").toBool() == visible) return true;
            QTest::qWait(20);
        }
        return false;
    }
    void click(QQuickItem* item) {
        // A failed assertion here leaves only click(), not the test that called it; the test goes
        // on and fails at its next check.
        ASSERT_TRUE(item);
        // Sends a real mouse press at the item's centre in window coordinates, so an item that is
        // still moving or lies under another may miss it.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void picture(const QString& state) {
        SCOPED_TRACE(state.toStdString());
        QTest::qWait(300);  // the sheet's rise
        const QSize size = view.size();
        // State, language and size make up the name, as in home_tag_filter_hu_600x500, so pictures
        // of one state at two sizes do not overwrite each other.
        ASSERT_TRUE(saveScreenshot(view, QStringLiteral("home_%1_%2_%3x%4").arg(state, code()).arg(size.width()).arg(size.height())));
        const QStringList missing = ScreenTextAudit::missingGlyphs(view.contentItem());
        EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
        const QStringList clipped = ScreenTextAudit::clippedTexts(view.contentItem());
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
    }
    ProjectModel projectWithNotes() {
        const Words w = wordsIn(code());
        const ProjectModel project = rig.addProject(w.project, QStringLiteral("🌱"));
        // n1 and n2 belong to the project, while n3 is added without one; the tests rely on this
        // split.
        rig.addNote("n1", 3, w.note1, project.id);
        rig.addNote("n2", 9, w.note2, project.id);
        rig.addNote("n3", 20, w.typed);
        TaskWaiter::wait(rig.home().refresh());
        rig.waitForNotes();
        return project;
    }
    void tagNotes() {
        const Words w = wordsIn(code());
        int i = 0;
        for (const QString& name : {w.tag1, w.tag2, w.tag3}) {
            const TagModel t = TaskWaiter::wait(rig.tags.getOrCreateTag(name));
            // Pairs them one to one: tag1 goes on n1, tag2 on n2 and tag3 on n3. The notes must
            // exist already, so projectWithNotes() runs first, and tagIds keeps the same order.
            TaskWaiter::wait(rig.tags.addTagToNote(QStringLiteral("n%1").arg(++i), t.id));
            tagIds << t.id;
        }
        TaskWaiter::wait(rig.home().refresh());
        rig.waitForNotes();
    }

    // Members are destroyed in reverse order: the view and its QML go first, while the controllers
    // in the rig still live, and the rig goes before the import service it points to. Keep the
    // view last.
    LoopbackHttpServer llm;
    std::shared_ptr<FakeLlmSettings> llmSettings = std::make_shared<FakeLlmSettings>();
    NoFiles picker;
    AudioImportService audioImport{AppStorageDirectoryResolver::instance(), picker};
    HomeTestRig rig;
    QStringList tagIds;
    QQuickView view;
};

TEST_P(HomeSheetsUiTest, TheTagFilterAppliesItsChipsOnConfirm) {
    projectWithNotes();
    tagNotes();
    for (const QSize size : {QSize(600, 500), QSize(1100, 800)}) {
        show(size);
        rig.screen().openTagFilter();
        ASSERT_TRUE(waitVisible("tagFilterSheet"));
        picture("tag_filter");
        click(find("tagFilterChip_" + tagIds[0]));
        click(find("tagFilterChip_" + tagIds[1]));
        QTest::qWait(50);
        ASSERT_TRUE(find("tagFilterCount"));
        EXPECT_TRUE(find("tagFilterCount")->isVisible());
        // The space after the digit rules out counts such as 20 and leaves the rest of the text to
        // the language.
        EXPECT_TRUE(find("tagFilterCount")->property("text").toString().startsWith("2 "));
        picture("tag_filter_selected");
        // Chips change only the sheet's own choice; the home state must stay untouched until
        // Confirm.
        EXPECT_TRUE(rig.home().state().selectedTagIds.isEmpty());
        // The 600 pixel round cancels and the 1100 pixel round confirms, so the second starts with
        // no filter applied.
        if (size.width() < 1000) {
            // Cancel leaves the filter as it was.
            click(find("tagFilterCancel"));
            ASSERT_TRUE(waitVisible("tagFilterSheet", false));
            EXPECT_TRUE(rig.home().state().selectedTagIds.isEmpty());
            continue;
        }
        click(find("tagFilterConfirm"));
        ASSERT_TRUE(waitVisible("tagFilterSheet", false));
        rig.waitForNotes();
        EXPECT_EQ(rig.home().state().selectedTagIds, (QStringList{tagIds[0], tagIds[1]}));
        QStringList listed = rig.listedIds();
        listed.sort();
        // n1 and n2 carry one chosen tag each, so listing both shows that a note needs any of the
        // tags, not all of them. n3 has only the third tag and stays out.
        EXPECT_EQ(listed, (QStringList{"n1", "n2"}));
    }
    // A search that matches nothing says so.
    rig.screen().openTagFilter();
    ASSERT_TRUE(waitVisible("tagFilterSheet"));
    QQuickItem* search = find("tagFilterSearch");
    ASSERT_TRUE(search);
    // None of the tag names in either language contains this text.
    search->setProperty("text", "qqqq");
    QTest::qWait(50);
    ASSERT_TRUE(find("tagFilterEmpty"));
    EXPECT_TRUE(find("tagFilterEmpty")->isVisible());
    EXPECT_EQ(find("tagFilterEmpty")->property("text").toString(), rig.l10n.current().noMatchingTags());
    picture("tag_filter_no_match");
}

TEST_P(HomeSheetsUiTest, TheMoveSheetAnswersTheChosenProjectOrTheInbox) {
    const ProjectModel project = projectWithNotes();
    show(QSize(900, 700));
    // Selects one note outside the project and one inside it, which gives the (2) expected in the
    // sheet's title.
    rig.home().startSelection("n3");
    rig.home().toggleSelection("n1");
    // Attached before the sheet first opens, so the counts below cover every answer given in this
    // test.
    QSignalSpy chosen(&rig.screen(), &HomeScreenController::moveTargetChosen);
    for (const QSize size : {QSize(600, 500), QSize(900, 700)}) {
        show(size);
        rig.screen().openMoveSheet();
        ASSERT_TRUE(waitVisible("note_move_sheet"));
        // The project rows may arrive after the sheet is visible, so this waits up to a second for
        // the row that is clicked later.
        for (int i = 0; i < 50 && !find("note_move_" + project.id); ++i) QTest::qWait(20);
        ASSERT_TRUE(find("moveSheetTitle"));
        EXPECT_TRUE(find("moveSheetTitle")->property("text").toString().endsWith(" (2)"));
        picture("move_sheet");
    }
    click(find("note_move_" + project.id));
    ASSERT_TRUE(waitVisible("note_move_sheet", false));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), project.id);
    // No picture is taken this time, so its 300 ms pause is missing. The loops below wait for the
    // row and then for "opened", which turns true only after the opening transition, unlike
    // "visible".
    rig.screen().openMoveSheet();
    ASSERT_TRUE(waitVisible("note_move_sheet"));
    for (int i = 0; i < 50 && !find("note_move_" + project.id); ++i) QTest::qWait(20);
    // Clicked once the sheet has risen, where its rows stay.
    for (int i = 0; i < 50 && !popup("note_move_sheet")->property("opened").toBool(); ++i) QTest::qWait(20);
    click(find("note_move_inbox"));
    ASSERT_TRUE(waitVisible("note_move_sheet", false));
    ASSERT_EQ(chosen.size(), 2);
    // The inbox is answered with this fixed marker in place of a project id.
    EXPECT_EQ(chosen.at(1).at(0).toString(), "__inbox__");
}

TEST_P(HomeSheetsUiTest, TheTextImportSavesAndAFailedSaveKeepsTheText) {
    const Words w = wordsIn(code());
    show(QSize(600, 500));
    rig.screen().importText();
    ASSERT_TRUE(waitVisible("importTextDialog"));
    picture("import_text");
    show(QSize(900, 700));
    // This pointer is used again after the dialog has closed and reopened, so the test depends on
    // the text area outliving a close.
    QQuickItem* area = find("textInputDialogArea");
    ASSERT_TRUE(area);
    EXPECT_FALSE(find("textInputDialogConfirm")->isEnabled()) << "an empty text can be saved";
    picture("import_text");
    area->setProperty("text", w.typed);
    QTest::qWait(50);
    click(find("textInputDialogConfirm"));
    ASSERT_TRUE(waitVisible("importTextDialog", false));
    // The list may fill only after the dialog has closed, so this polls for up to two seconds. No
    // notes were added beforehand, so the one listed must be the import.
    for (int i = 0; i < 100 && rig.listedIds().isEmpty(); ++i) QTest::qWait(20);
    ASSERT_EQ(rig.listedIds().size(), 1);
    EXPECT_EQ(rig.home().state().notes.first().transcript, w.typed);
    // Its card names it a text note, not a voice note, and shows no length of 0:00.
    const VoiceNote saved = rig.home().state().notes.first();
    QQuickItem* card = find("note_card_" + saved.id);
    ASSERT_TRUE(card);
    QQuickItem* title = findItem(card, "noteTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), rig.l10n.current().textNoteTitle(NoteTitle::clock(saved.createdAt)));
    for (QQuickItem* text : ScreenTextAudit::textItems(card))
        EXPECT_NE(text->property("text").toString(), "0:00") << ScreenTextAudit::describe(text).toStdString();
    picture("imported_text_note");

    // From here on each insert into notes fails with this message, so the successful save has to
    // come first. The wording is looked for again below, to show that it does not reach the user.
    rig.database.execute(QStringLiteral("CREATE TRIGGER no_notes BEFORE INSERT ON notes BEGIN "
                                        "SELECT RAISE(FAIL, 'disk full'); END"));
    rig.screen().importText();
    ASSERT_TRUE(waitVisible("importTextDialog"));
    area->setProperty("text", w.note1);
    QTest::qWait(50);
    click(find("textInputDialogConfirm"));
    // It comes back with the text and the error.
    QTest::qWait(300);
    // The pause before this gives the dialog time to close and return; checked straight after the
    // click, a dialog that had not closed yet would pass.
    ASSERT_TRUE(waitVisible("importTextDialog"));
    EXPECT_EQ(area->property("text").toString(), w.note1);
    // The failure by its kind, in the interface's language; the store's words are only logged.
    const QString message = popup("importTextDialog")->property("message").toString();
    EXPECT_EQ(message, rig.l10n.current().errorSaving(rig.l10n.current().errorDatabase()));
    EXPECT_FALSE(message.contains("disk full")) << message.toStdString();
    picture("import_text_failed");
    // Only the first import is stored; the failed one left no row behind.
    EXPECT_EQ(TaskWaiter::wait(rig.notes.getAllNotesGlobal()).size(), 1);
}

TEST_P(HomeSheetsUiTest, TheImportProgressCoversTheScreen) {
    projectWithNotes();
    show(QSize(900, 700));
    // The real import is over before a picture could be taken; the dialog is the same.
    QMetaObject::invokeMethod(&rig.screen().imports(), "progressStarted",
                              Q_ARG(QString, rig.l10n.current().importingAudio(3)));
    ASSERT_TRUE(waitVisible("homeProgressDialog"));
    picture("import_progress");
    QMetaObject::invokeMethod(&rig.screen().imports(), "progressEnded");
    ASSERT_TRUE(waitVisible("homeProgressDialog", false));
}

TEST_P(HomeSheetsUiTest, ASynthesisShowsItsProgressItsResultAndIsSavedOnce) {
    const ProjectModel project = projectWithNotes();
    const Words w = wordsIn(code());
    auto answer = LlmProviderReplies::chat(LLMProvider::anthropic, w.synthesis);
    // Holds the reply back long enough for the progress picture, which itself waits 300 ms, yet
    // well within the 3 seconds that waitVisible() allows for the result.
    answer.delayMs = 1500;
    llm.respondAlways(answer);
    rig.home().setProjectFilter(project.id, project.name, project.icon);
    rig.waitForNotes();
    show(QSize(900, 700));
    rig.screen().startSynthesis();
    ASSERT_TRUE(waitVisible("homeProgressDialog"));
    picture("synthesis_progress");
    ASSERT_TRUE(waitVisible("synthesisResultSheet"));
    EXPECT_TRUE(waitVisible("homeProgressDialog", false));
    picture("synthesis_result");
    show(QSize(600, 500));
    picture("synthesis_result");
    click(find("synthesisSaveAsNote"));
    ASSERT_TRUE(waitVisible("synthesisResultSheet", false));
    // The project also holds n1 and n2, so only notes whose provider is "synthesis" are counted:
    // after the save that is one of three.
    auto synthesisNotes = [&] {
        int n = 0;
        for (const VoiceNote& note : TaskWaiter::wait(rig.notes.getNotesByProject(project.id)))
            n += note.transcriptionProvider == QStringLiteral("synthesis") ? 1 : 0;
        return n;
    };
    EXPECT_EQ(synthesisNotes(), 1);

    // Now stored: the entry offers viewing it; viewing and saving again stores nothing new.
    rig.screen().startSynthesis();
    ASSERT_TRUE(waitVisible("synthesisChoiceSheet"));
    picture("synthesis_choice");
    click(find("synthesisView"));
    ASSERT_TRUE(waitVisible("synthesisResultSheet"));
    // Compares what the sheet shows with the model's answer, now that it is opened from the stored
    // synthesis.
    EXPECT_EQ(shownText(find("synthesisText")), w.synthesis);
    click(find("synthesisSaveAsNote"));
    ASSERT_TRUE(waitVisible("synthesisResultSheet", false));
    EXPECT_EQ(synthesisNotes(), 1);
}

// Runs the five tests once per language. The lambda puts the code at the end of the test name,
// which googletest limits to letters, digits and underscores, so a code such as "pt-BR" would need
// converting.
INSTANTIATE_TEST_SUITE_P(Languages, HomeSheetsUiTest, ::testing::Values("en", "hu"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillora::test
