// The home screen's selection as a person uses it, in a real window over the real home
// controller and store, with a loopback language model: three notes selected, the bar's
// buttons by their keys, a move through the sheet, a merge, a rewrite in a style and a
// delete with its confirmation, each seen in the store. And pictures of the selection
// bar, the overflow menu, the style picker, the rewrite result, the locked project and
// the whole page, in English, Hungarian, German and Chinese, through the glyph and clipping
// checks and showing no text of another language.
#include <QMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QFile>
#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

#include "core/database/system_project_ids.h"
#include "core/testing/app_keys.h"
#include "core/theme/app_theme.h"
#include "core/utils/logger.h"
#include "features/note_detail/widgets/note_detail_views.h"
#include "servers/llm_provider_replies.h"
#include "support/home_page_parts_rig.h"
#include "support/home_screen_window.h"
#include "support/item_finder.h"

namespace quillora::test {
namespace {

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

template <class Predicate>
bool eventually(Predicate predicate, int timeoutMs = 5000) {
    return QTest::qWaitFor(predicate, timeoutMs);
}

class HomeSelectionScreenTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        Logger::setPrinter([](const QString&) {});
        NoteDetailViews::registerQmlTypes();
        rig.l10n.setLocale(code());
        TaskWaiter::wait(rig.database.db().initBuiltInWritingStyles());
    }
    void TearDown() override { Logger::resetPrinter(); }

    QString code() const { return QString::fromLatin1(GetParam()); }

    // What a person writing in the language puts on the screen: notes, a locked project,
    // a style of their own and what it made of a note.
    struct UserTexts {
        QStringList notes;
        QString project, style, rewrite;
    };
    UserTexts userTexts() const {
        static const QMap<QString, UserTexts> byLanguage = {
            {QStringLiteral("en"),
             {{QStringLiteral("Call Mr Miller at nine about the contract."),
               QStringLiteral("Idea: a quiet hour in the app, no notifications after ten."),
               QStringLiteral("Shopping list: milk, bread, apples and eggs."),
               QStringLiteral("Next week's meeting moved to Thursday, in the boardroom.")},
              QStringLiteral("Secret"),
              QStringLiteral("Pirate"),
              QStringLiteral("Arr! Call Cap'n Miller at nine bells about the contract, or the treasure be lost to the deep.")}},
            {QStringLiteral("hu"),
             {{QStringLiteral("Holnap kilenckor fel kell hívni Kovács urat a szerződés miatt."),
               QStringLiteral("Ötlet: legyen csendes óra az alkalmazásban, este tíz után ne jöjjön értesítés."),
               QStringLiteral("Bevásárlólista: tej, kenyér, alma és tojás."),
               QStringLiteral("A jövő heti megbeszélés áttéve csütörtökre, a tárgyalóba.")},
              QStringLiteral("Titkos"),
              QStringLiteral("Kalóz"),
              QStringLiteral("Ahoj! Holnap kilenc harangszókor hívd fel Kovács kapitányt a szerződés ügyében, különben a "
                             "kincs odavész.")}},
            {QStringLiteral("de"),
             {{QStringLiteral("Morgen um neun Herrn Müller wegen des Vertrags anrufen."),
               QStringLiteral("Idee: eine ruhige Stunde in der App, keine Benachrichtigungen nach zehn."),
               QStringLiteral("Einkaufsliste: Milch, Brot, Äpfel und Eier."),
               QStringLiteral("Die Besprechung nächste Woche ist auf Donnerstag verschoben, im Sitzungssaal.")},
              QStringLiteral("Geheim"),
              QStringLiteral("Pirat"),
              QStringLiteral("Arr! Ruf Käpt'n Müller um neun Glasen wegen des Vertrags an, sonst geht der Schatz in der "
                             "Tiefe verloren.")}},
            {QStringLiteral("zh"),
             {{QStringLiteral("九点给米勒先生打电话谈合同的事。"),
               QStringLiteral("想法：应用里设一个安静时段，晚上十点以后不发通知。"),
               QStringLiteral("购物清单：牛奶、面包、苹果和鸡蛋。"),
               QStringLiteral("下周的会议改到星期四，在会议室开。")},
              QStringLiteral("机密"),
              QStringLiteral("海盗"),
              QStringLiteral("啊哈！九点钟给米勒船长打电话谈合同，不然宝藏就要沉入海底了。")}}};
        return byLanguage.value(code());
    }
    // The texts above as the screen shows them, which are no catalogue's.
    QStringList userData() const {
        const UserTexts texts = userTexts();
        QStringList data = texts.notes;
        for (const QString& note : texts.notes) data << titleOf(note);
        return data << texts.project << texts.style << texts.rewrite;
    }

    void addNotes() {
        const QStringList texts = userTexts().notes;
        for (int i = 0; i < texts.size(); ++i)
            rig.addNote(QStringLiteral("n%1").arg(i), 10 * i + 3, texts[i], std::nullopt,
                        [&](VoiceNote& n) { n.title = titleOf(texts[i]); });
        TaskWaiter::wait(rig.home().refresh());
    }
    // A title as a person would give it: the first words, or the first characters of a
    // language written without spaces.
    static QString titleOf(const QString& text) {
        return text.contains(QLatin1Char(' ')) ? text.section(QLatin1Char(' '), 0, 3) : text.left(6);
    }

    QQuickItem* show(QSize size = QSize(900, 760)) {
        QQuickItem* root = window.show(size, 150);
        EXPECT_TRUE(root) << window.error.toStdString();
        return root;
    }
    // Drawn items only: a hidden button of the bar is not there for a person.
    QQuickItem* find(const QString& name) const { return find(name, view.contentItem()); }
    // The same, among `under` and the items inside it.
    static QQuickItem* find(const QString& name, QQuickItem* under) {
        if (!under || !under->isVisible()) return nullptr;
        if (under->objectName() == name) return under;
        for (QQuickItem* child : under->childItems())
            if (QQuickItem* found = find(name, child)) return found;
        return nullptr;
    }
    void click(const QString& name) {
        QTest::qWait(120);
        QQuickItem* item = find(name);
        ASSERT_TRUE(item) << "no " << name.toStdString();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void longPress(const QString& name) {
        QTest::qWait(400);  // a sheet or dialog closing still takes the mouse
        QQuickItem* item = find(name);
        ASSERT_TRUE(item) << "no " << name.toStdString();
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, 24)).toPoint();
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::qWait(1100);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, centre);
    }
    std::optional<VoiceNote> stored(const QString& id) { return TaskWaiter::wait(rig.notes.getNoteById(id)); }
    // The rewrite in the store that carries `text`, if there is one yet.
    std::optional<VoiceNote> storedRewrite(const QString& text) {
        for (const VoiceNote& note : TaskWaiter::wait(rig.notes.getAllNotesGlobal()))
            if (note.transcriptionProvider == QStringLiteral("rewrite") && note.transcript == text) return note;
        return std::nullopt;
    }
    // Key by key into the focused field, as a person types.
    void type(const QString& text) {
        for (const QChar c : text) QTest::keyClick(&view, c.toLatin1());
    }
    void picture(const QString& state) {
        SCOPED_TRACE(state.toStdString());
        QTest::qWait(350);
        const QStringList problems = window.picture(QStringLiteral("home_%1_%2").arg(state, code()), code(), userData());
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }

    HomeTestRig rig;
    HomePagePartsRig parts{rig};
    HomeScreenWindow window{parts};
    QQuickView& view = window.view;
};

TEST_P(HomeSelectionScreenTest, SelectedNotesAreMovedMergedRewrittenAndDeleted) {
    if (code() != "en") GTEST_SKIP() << "the walk runs once; the pictures run in every language";
    const ProjectModel ideas = rig.addProject("Ideas", QStringLiteral("💡"));
    addNotes();
    // The first style of the picker, in sight without scrolling.
    const WritingStyle pirate = TaskWaiter::wait(parts.styles.getStylesForPicker()).first();
    parts.llm.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "Arr, call Miller at nine bells!"));
    ASSERT_TRUE(show());

    // Three selected: a long press, then taps.
    longPress(AppKeys::noteCard("n0"));
    ASSERT_TRUE(eventually([&] { return rig.home().state().selectedNoteIds.size() == 1; }));
    click(AppKeys::noteCard("n1"));
    click(AppKeys::noteCard("n2"));
    ASSERT_TRUE(eventually([&] { return rig.home().state().selectedNoteIds.size() == 3; }));
    QTest::qWait(150);
    for (const QString& key : {AppKeys::selectionDeleteButton(), AppKeys::selectionCancelButton(),
                               QStringLiteral("selectionMergeButton"), QStringLiteral("selectionMoveButton"),
                               QStringLiteral("selectionShareButton")})
        EXPECT_TRUE(find(key)) << key.toStdString();
    EXPECT_FALSE(find(AppKeys::selectionRenameButton()));
    EXPECT_FALSE(find("selectionRewriteButton"));
    EXPECT_FALSE(find("recordButton")) << "the recording area shows in selection mode";

    // Moved through the sheet.
    click("selectionMoveButton");
    ASSERT_TRUE(eventually([&] { return find("note_move_" + ideas.id) != nullptr; }));
    click("note_move_" + ideas.id);
    ASSERT_TRUE(eventually([&] { return stored("n2")->projectId == ideas.id; }));
    for (const QString& id : QStringList{"n0", "n1", "n2"}) EXPECT_EQ(stored(id)->projectId, ideas.id) << id.toStdString();
    EXPECT_FALSE(stored("n3")->projectId);
    ASSERT_TRUE(eventually([&] { return rig.home().state().selectedNoteIds.isEmpty(); }));

    // Two merged, after the question.
    longPress(AppKeys::noteCard("n0"));
    click(AppKeys::noteCard("n1"));
    ASSERT_TRUE(eventually([&] { return rig.home().state().selectedNoteIds.size() == 2; }));
    click("selectionMergeButton");
    ASSERT_TRUE(eventually([&] { return find("confirmDialogConfirm") != nullptr; }));
    click("confirmDialogConfirm");
    ASSERT_TRUE(eventually([&] { return !stored("n0") && !stored("n1"); }));
    ASSERT_TRUE(eventually([&] { return !parts.pushes.isEmpty(); }));
    const QString merged = parts.pushes.last().arguments.value("noteId").toString();
    ASSERT_TRUE(stored(merged));
    EXPECT_TRUE(stored(merged)->transcript->contains("Miller"));
    EXPECT_TRUE(stored(merged)->transcript->contains("quiet hour"));

    // One rewritten in a style.
    ASSERT_TRUE(eventually([&] { return find(AppKeys::noteCard("n2")) != nullptr; }));
    longPress(AppKeys::noteCard("n2"));
    ASSERT_TRUE(eventually([&] { return rig.home().state().selectedNoteIds.size() == 1; }));
    QTest::qWait(150);
    EXPECT_TRUE(find(AppKeys::selectionRenameButton()));
    EXPECT_FALSE(find("selectionMergeButton"));
    click("selectionRewriteButton");
    ASSERT_TRUE(eventually([&] { return find("style_" + pirate.id) != nullptr; }));
    click("style_" + pirate.id);
    std::optional<VoiceNote> rewrite;
    ASSERT_TRUE(eventually([&] { return (rewrite = storedRewrite("Arr, call Miller at nine bells!")).has_value(); }));
    EXPECT_EQ(rewrite->projectId, ideas.id);
    EXPECT_TRUE(rewrite->title->startsWith(pirate.icon + " " + pirate.name + ": ")) << rewrite->title->toStdString();

    // One deleted, after its confirmation.
    longPress(AppKeys::noteCard("n3"));
    ASSERT_TRUE(eventually([&] { return rig.home().state().selectedNoteIds == QSet<QString>{"n3"}; }));
    click(AppKeys::selectionDeleteButton());
    ASSERT_TRUE(eventually([&] { return find("confirmDialogConfirm") != nullptr; }));
    click("confirmDialogConfirm");
    ASSERT_TRUE(eventually([&] { return stored("n3")->projectId == SystemProjectIds::trash; }));
    EXPECT_TRUE(eventually([&] { return !rig.listedIds().contains("n3"); }));
}

// The rewrite action on a card, with no selection: the card's own note in the chosen
// style, beside its source, and the outcome said on the message bar.
TEST_P(HomeSelectionScreenTest, ACardsRewriteActionRewritesItsNoteInTheChosenStyle) {
    if (code() != "en") GTEST_SKIP() << "the walk runs once; the pictures run in every language";
    addNotes();
    const WritingStyle first = TaskWaiter::wait(parts.styles.getStylesForPicker()).first();
    parts.llm.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "Arr, call Miller at nine bells!"));
    ASSERT_TRUE(show());
    QQuickItem* action = nullptr;
    ASSERT_TRUE(eventually([&] { return (action = find("noteRewrite", find(AppKeys::noteCard("n0")))) != nullptr; }));
    QTest::qWait(150);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                      action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint());
    ASSERT_TRUE(eventually([&] { return find("style_" + first.id) != nullptr; }));
    click("style_" + first.id);
    std::optional<VoiceNote> rewrite;
    ASSERT_TRUE(eventually([&] { return (rewrite = storedRewrite("Arr, call Miller at nine bells!")).has_value(); })) << "requests to the model: " << parts.llm.requests().size();
    EXPECT_TRUE(rewrite->title->contains(titleOf(userTexts().notes[0]))) << rewrite->title->toStdString();
    EXPECT_TRUE(eventually([&] { return rig.listedIds().contains(rewrite->id); }));
    EXPECT_TRUE(eventually([&] { return !rig.messages().isEmpty() && rig.messages().last() == "info: Rewrite Complete"; }))
        << rig.messages().join(" / ").toStdString();
}

TEST_P(HomeSelectionScreenTest, PicturesOfTheSelectionTheMenuTheSheetsAndTheLockedProject) {
    const UserTexts texts = userTexts();
    const ProjectModel secret = rig.addProject(texts.project, QStringLiteral("🔒"), true);
    addNotes();
    ASSERT_TRUE(show());
    picture("layout");

    rig.home().toggleSelection("n0");
    rig.home().toggleSelection("n2");
    rig.home().toggleSelection("n3");
    picture("selection_bar");
    rig.home().clearSelection();
    rig.home().toggleSelection("n1");
    picture("selection_bar_one");
    rig.home().clearSelection();

    click("homeOverflowButton");
    ASSERT_TRUE(eventually([&] { return find("homeMenu_settings") != nullptr; }));
    picture("overflow_menu");
    QTest::keyClick(&view, Qt::Key_Escape);
    QTest::qWait(200);

    // The picker as the rewrite of a card opens it.
    TaskWaiter::wait(parts.styles.createCustomStyle(texts.style, "Write like a pirate", "🏴‍☠️",
                                                    std::nullopt, QStringLiteral("en")));
    parts.parts().selection().rewriteNote("n0");
    ASSERT_TRUE(eventually([&] { return find("writingStylePickerManage") != nullptr; }));
    picture("style_picker");
    click("writingStylePickerClose");
    QTest::qWait(250);

    // The rewrite result, as the note page shows it.
    QQmlComponent component(view.engine());
    component.setData("import Quillora\nRewriteResultSheet {}", QUrl());
    std::unique_ptr<QObject> sheet(component.createWithInitialProperties({}, view.engine()->rootContext()));
    ASSERT_TRUE(sheet) << component.errorString().toStdString();
    sheet->setParent(view.rootObject());
    // Made outside the page, it is told which window it opens in.
    sheet->setProperty("parent", QVariant::fromValue<QObject*>(view.contentItem()));
    QMetaObject::invokeMethod(sheet.get(), "show",
                              Q_ARG(QVariant, texts.rewrite), Q_ARG(QVariant, QStringLiteral("🏴‍☠️")), Q_ARG(QVariant, texts.style));
    picture("rewrite_result");
    QMetaObject::invokeMethod(sheet.get(), "close");
    QTest::qWait(250);

    // The locked project with its vault open: its list, and the header's open padlock.
    rig.home().setVaultUnlocked(true);
    rig.home().setProjectFilter(secret.id, secret.name, secret.icon);
    rig.waitForNotes();
    ASSERT_TRUE(eventually([&] { return find("homeLockButton") && find("homeLockButton")->isVisible(); }));
    picture("locked_project_open");

    rig.vault.unlocked = false;
    rig.home().lockVault();
    rig.home().setProjectFilter(secret.id, secret.name, secret.icon);
    rig.waitForNotes();
    ASSERT_TRUE(eventually([&] { return find("lockedProjectView") != nullptr; }));
    picture("locked_project");
    for (const QSize size : {QSize(600, 500), QSize(1280, 800)}) {
        view.resize(size);
        picture(QStringLiteral("locked_project_%1x%2").arg(size.width()).arg(size.height()));
    }
}

// The menu's "Edit AI Context" opens the dialog under that heading, with the head-and-brain
// icon and the short explanation in small type, no examples, and a field that grows to
// six lines and then scrolls; the projects page's own wording is not used here.
TEST_P(HomeSelectionScreenTest, TheMenusAiContextDialogHasItsOwnHeadingAndExplanation) {
    const ProjectModel work = rig.addProject(userTexts().project, QStringLiteral("🌱"));
    addNotes();
    ASSERT_TRUE(show());
    rig.home().setProjectFilter(work.id, work.name, work.icon);
    rig.waitForNotes();
    click("homeOverflowButton");
    ASSERT_TRUE(eventually([&] { return find("homeMenu_edit_context") != nullptr; }));
    click("homeMenu_edit_context");
    ASSERT_TRUE(eventually([&] { return find("projectContextHeading") != nullptr; }));
    const L10n& t = rig.l10n.current();
    EXPECT_EQ(find("projectContextHeading")->property("text").toString(), t.editContext());
    ASSERT_TRUE(find("projectContextHeadingIcon"));
    EXPECT_EQ(find("projectContextHeadingIcon")->property("name").toString(), "psychology");
    QQuickItem* explanation = find("projectContextExplanation");
    ASSERT_TRUE(explanation);
    EXPECT_EQ(explanation->property("text").toString(), t.editContextHint());
    EXPECT_EQ(explanation->property("font").value<QFont>().pixelSize(), AppTheme::fontCaption());
    EXPECT_EQ(find("projectContextExamples"), nullptr);
    // Ten lines typed: the field shows six of them.
    click("projectContextField");
    for (int i = 0; i < 10; ++i) {
        type("line");
        QTest::keyClick(&view, Qt::Key_Return);
    }
    QTest::qWait(100);
    QQuickItem* field = find("projectContextField");
    ASSERT_TRUE(field);
    const qreal line = QFontMetricsF(field->property("font").value<QFont>()).lineSpacing();
    EXPECT_LE(find("projectContextScroller")->height(), 6 * line + 24 + 1);
    EXPECT_GT(find("projectContextScroller")->height(), 5 * line + 24);
    picture("context_dialog");
}

// As the issue was found: a locked project shown while the vault is closed, the record
// button pressed. The window asks for the vault's password first; the recording goes
// into the project, sealed; with the vault locked again neither the project's list nor
// a search shows it.
TEST_P(HomeSelectionScreenTest, ARecordingInALockedProjectAsksForThePasswordAndStaysHidden) {
    if (code() != "en") GTEST_SKIP() << "the walk runs once";
    const ProjectModel secret = rig.addProject("Secret", QStringLiteral("🔒"), true);
    rig.vault.unlocked = false;
    rig.addNote("visible", 30, QString("Buy milk for the office."));
    rig.recordingUnlockWith = [this] { return parts.parts().navigation().unlockForRecordingAsync(); };
    ASSERT_TRUE(show());
    rig.home().setProjectFilter(secret.id, secret.name, secret.icon);
    rig.waitForNotes();
    ASSERT_TRUE(eventually([&] { return find("lockedProjectView") != nullptr; }));

    click("recordButton");
    ASSERT_TRUE(eventually([&] { return find("vaultPassword") != nullptr; })) << "no password asked";
    EXPECT_FALSE(rig.screen().isLocalRecording()) << "recording before the vault opened";
    QTest::qWait(400);  // the dialog opening
    click("vaultPassword");
    type(parts.vault.password);
    click("vaultPasswordSubmit");
    ASSERT_TRUE(eventually([&] { return rig.screen().isLocalRecording(); })) << rig.messages().join(" | ").toStdString();
    EXPECT_TRUE(rig.vault.unlocked);
    // The dialog's closing still takes the mouse.
    ASSERT_TRUE(eventually([&] { return find("vaultPassword") == nullptr; }));
    QTest::qWait(400);
    QFile file(rig.microphone->path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4000, '\5'));
    file.close();
    click("recordButton");
    ASSERT_TRUE(eventually([&] { return !rig.screen().isLocalRecording(); }));
    const QString id = std::get<QString>(rig.database.scalar("SELECT id FROM notes ORDER BY rowid DESC LIMIT 1"));
    const Note recorded = *TaskWaiter::wait(rig.database.db().getNoteById(id));
    EXPECT_EQ(recorded.projectId, secret.id);
    TranscriptionQueue::NoteToTranscribe job{id, recorded.audioPath, 1000000};
    TaskWaiter::wait(rig.queue.enqueue(job));
    ASSERT_TRUE(eventually([&] { return rig.queue.isIdle() && rig.queue.getQueuedNoteIds().isEmpty(); }));
    const Note transcribed = *TaskWaiter::wait(rig.database.db().getNoteById(id));
    EXPECT_TRUE(VaultCipher::isEncrypted(transcribed.transcriptRaw)) << transcribed.transcriptRaw.value_or("").toStdString();

    rig.home().lockVault();
    rig.waitForNotes();
    ASSERT_TRUE(eventually([&] { return find("lockedProjectView") != nullptr; }));
    EXPECT_EQ(find(AppKeys::noteCard(id)), nullptr);
    rig.home().setProjectFilter(std::nullopt, std::nullopt, std::nullopt);
    rig.waitForNotes();
    rig.home().toggleSearch();
    ASSERT_TRUE(eventually([&] { return find("homeSearchField") != nullptr; }));
    click("homeSearchField");
    type("milk");
    QTest::qWait(HomeController::searchDebounceMs + 100);
    rig.waitForNotes();
    EXPECT_EQ(rig.home().state().searchQuery, "milk");
    // The search works (the inbox note is found) and leaves the locked one out.
    EXPECT_EQ(rig.listedIds(), QStringList{"visible"});
    EXPECT_EQ(find(AppKeys::noteCard(id)), nullptr);
    picture("locked_project_search_after_lock");
}

// The vault dialog of the home screen, opened from the locked project's view and from the
// record button: framed and centred on the window like every dialog, its texts drawn and
// fitting, its password field wider than the text it holds. A wrong password and Enter
// keep it open with "Wrong password" and record nothing; cancelled, nothing is recorded
// either; only the dialog's own "Record to Inbox" starts a recording, into the inbox.
TEST_P(HomeSelectionScreenTest, TheVaultDialogIsFramedAndAWrongPasswordKeepsItOpen) {
    const ProjectModel secret = rig.addProject(userTexts().project, QStringLiteral("🔒"), true);
    rig.vault.unlocked = false;
    rig.recordingUnlockWith = [this] { return parts.parts().navigation().unlockForRecordingAsync(); };
    ASSERT_TRUE(show());
    rig.home().setProjectFilter(secret.id, secret.name, secret.icon);
    rig.waitForNotes();
    ASSERT_TRUE(eventually([&] { return find("lockedProjectView") != nullptr; }));
    const L10n& texts = rig.l10n.current();

    const auto expectFramed = [&](const char* from) {
        SCOPED_TRACE(from);
        QQuickItem* field = find("vaultPassword");
        ASSERT_TRUE(field);
        // The popup's own item: centred on the window and no wider than a dialog.
        QQuickItem* frame = field;
        while (frame->parentItem() && frame->parentItem() != view.contentItem() &&
               frame->parentItem()->parentItem() != view.contentItem())
            frame = frame->parentItem();
        const QRectF box = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        EXPECT_NEAR(box.center().x(), view.width() / 2.0, 2.0);
        EXPECT_NEAR(box.center().y(), view.height() / 2.0, 24.0);
        EXPECT_GE(box.width(), 300.0);
        EXPECT_LE(box.width(), 440.0);
        const QRectF input = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        EXPECT_TRUE(box.contains(input)) << "the field is outside the dialog";
        const QFontMetricsF metrics(field->property("font").value<QFont>());
        const double room = field->width() - field->property("leftPadding").toDouble() - field->property("rightPadding").toDouble();
        EXPECT_GT(room, metrics.horizontalAdvance(texts.vaultPasswordHint()));
        for (const char* button : {"vaultPasswordSubmit", "vaultPasswordCancel", "vaultPasswordAlternative"}) {
            QQuickItem* b = find(button);
            if (!b && button == std::string("vaultPasswordAlternative")) continue;  // offered on the record path only
            ASSERT_TRUE(b) << button;
            EXPECT_TRUE(box.contains(b->mapRectToScene(QRectF(0, 0, b->width(), b->height())))) << button;
        }
    };

    // From the locked project's own button.
    click("lockedProjectUnlockButton");
    ASSERT_TRUE(eventually([&] { return find("vaultPassword") != nullptr; }));
    QTest::qWait(400);
    expectFramed("unlock button");
    EXPECT_EQ(find("vaultPasswordAlternative"), nullptr);
    picture("vault_dialog");
    click("vaultPasswordCancel");
    ASSERT_TRUE(eventually([&] { return find("vaultPassword") == nullptr; }));

    // From the record button: a wrong password and Enter.
    QTest::qWait(400);
    click("recordButton");
    ASSERT_TRUE(eventually([&] { return find("vaultPassword") != nullptr; }));
    QTest::qWait(400);
    expectFramed("record button");
    ASSERT_TRUE(find("vaultPasswordAlternative"));
    EXPECT_EQ(find("vaultPasswordAlternative")->property("text").toString(), texts.vaultRecordToInbox());
    click("vaultPassword");
    type(QStringLiteral("guess"));
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] {
        QQuickItem* error = find("vaultPasswordError");
        return error && error->property("text").toString() == texts.vaultWrongPassword();
    })) << "no wrong-password line";
    QTest::qWait(300);
    EXPECT_TRUE(find("vaultPassword")) << "the dialog closed";
    EXPECT_FALSE(rig.screen().isLocalRecording());
    EXPECT_FALSE(rig.vault.unlocked);
    picture("vault_dialog_wrong_password");

    // Cancelled: nothing recorded.
    click("vaultPasswordCancel");
    ASSERT_TRUE(eventually([&] { return find("vaultPassword") == nullptr; }));
    QTest::qWait(300);
    EXPECT_FALSE(rig.screen().isLocalRecording());
    EXPECT_EQ(std::get<long long>(rig.database.scalar("SELECT count(*) FROM notes")), 0);

    // The inbox, chosen in the dialog: the recording starts, for the inbox.
    QTest::qWait(300);
    click("recordButton");
    ASSERT_TRUE(eventually([&] { return find("vaultPasswordAlternative") != nullptr; }));
    QTest::qWait(400);
    click("vaultPasswordAlternative");
    ASSERT_TRUE(eventually([&] { return rig.screen().isLocalRecording(); })) << rig.messages().join(" | ").toStdString();
    EXPECT_FALSE(rig.vault.unlocked);
    EXPECT_TRUE(rig.messages().contains("info: " + texts.vaultLockedNewNotesToInbox())) << rig.messages().join(" | ").toStdString();
    QTest::qWait(400);
    rig.stopRecording();
    const Note recorded = *TaskWaiter::wait(rig.database.db().getNoteById(
        std::get<QString>(rig.database.scalar("SELECT id FROM notes ORDER BY rowid DESC LIMIT 1"))));
    EXPECT_EQ(recorded.projectId, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeSelectionScreenTest, ::testing::Values("en", "hu", "de", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillora::test
