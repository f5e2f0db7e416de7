// The note page as a person uses it, with the real view model over a test database and
// the real transcription queue: edits reach the store, tags and the task are made from
// their dialogs, the recording plays, the note is transcribed again; and the pictures of
// the page, its sheets and dialogs in English, German and Japanese pass the glyph and
// clipping checks.
#include <QEasingCurve>
#include <QFile>
#include <QFontMetricsF>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "support/unreachable_llm.h"

#include "core/services/llm/fake_llm_settings.h"
#include "servers/llm_provider_replies.h"
#include "servers/loopback_http_server.h"

#include "core/services/notes/note_detail_controller.h"
#include "core/testing/app_keys.h"
#include "core/theme/app_theme.h"
#include "core/services/transcription/transcription_test_rig.h"
#include "core/widgets/shared_widgets.h"
#include "features/home/screens/home_controller_list_hooks.h"
#include "features/note_detail/screens/note_detail_page_controller.h"
#include "core/services/audio/audio_player_service.h"
#include "core/services/audio/player_notifier.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "features/note_detail/widgets/note_detail_views.h"
#include "features/notes/widgets/writing_style_editor_controller.h"
#include "l10n/l10n_scope.h"
#include "support/audio_fixtures.h"
#include "support/foreign_text_audit.h"
#include "support/home_test_rig.h"
#include "support/item_finder.h"
#include "support/private_speaker.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"

namespace quillora::test {

namespace {

// Qt's QTRY macros report to a QTest run, not to GoogleTest: waits go through this.
template <class Predicate>
bool eventually(Predicate predicate, int timeoutMs = 5000) {
    // The wait keeps the event loop running between checks, so timers, transitions and coroutines
    // go on, and a predicate may itself block on TaskWaiter. It ends at the first true answer and
    // returns false when the time is up. Callers must therefore look at the result, or a timeout
    // passes silently.
    return QTest::qWaitFor(predicate, timeoutMs);
}

// Qt Quick Controls takes its style once, before the first QML that imports it is loaded. An
// initialiser at namespace scope runs ahead of every test. The bool exists only so that the lambda
// has something to initialise.
const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

// The test parameter is the language code that scope_ is built from. A test first fills the store
// through rig, then calls openPage(), then works the page through QML object names, and reads the
// outcome back from the store. Suites derived from this class share its helpers but list their own
// languages, and the tests written here are not repeated for them.
class NoteDetailScreenTest : public ::testing::TestWithParam<const char*> {
protected:
    // Runs once per suite, not once per test. Derived suites inherit the pair, so each of them
    // starts and stops the speaker around its own tests.
    static void SetUpTestSuite() { PrivateSpeaker::start(); }
    static void TearDownTestSuite() { PrivateSpeaker::stop(); }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, but TearDown still runs. That
        // is one reason why TearDown asks whether there is a page at all.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        SharedWidgets::registerQmlTypes();
        NoteDetailViews::registerQmlTypes();
        view_.engine()->addImportPath(QStringLiteral("qrc:/"));
        scope_.attachTo(view_.engine());
        // The root item follows the window, so the size given to openPage() is the size the page
        // is laid out in. The checks that compare sheets, slides or menus with the window's width
        // and height rest on this.
        view_.setResizeMode(QQuickView::SizeRootObjectToView);
    }
    void TearDown() override {
        // The page is closed while the database, the services and the view still exist, because
        // closing is asynchronous and members are destroyed only after TearDown. The short wait
        // then lets events posted by the closing arrive. Tests that open no page leave page_ null.
        if (page_) TaskWaiter::wait(page_->closeAsync());
        QTest::qWait(50);
    }

    // Builds the chain from the bottom up: the note's controller, its finished load, the page
    // controller over the shared services, then the QML page. Whatever changes that chain
    // (modelTasks_, queue_, navigator_, routeArgs_, routeIndex_) has to be set before the call.
    // For a second page, close page_ and move it to closedPages_ first, since a new controller is
    // assigned over it here.
    NoteDetailPageController& openPage(const QString& noteId, QSize size = QSize(900, 1100)) {
        controllers_.push_back(std::make_unique<NoteDetailController>(
            noteId, NoteDetailController::Services{&rig.notes, &rig.projects, &rig.tags, &rig.tasks, &rig.settings, &rig.vault}));
        // The spy has to be connected before the event loop runs again. wait() counts signals that
        // arrive while it waits, so a load that ended earlier would make it run into its 5
        // seconds.
        QSignalSpy loaded(controllers_.back().get(), &NoteDetailController::loadFinished);
        EXPECT_TRUE(loaded.wait(5000));
        NoteDetailPageController::Dependencies d;
        d.controller = controllers_.back().get();
        d.notes = &rig.notes;
        d.tags = &rig.tags;
        d.projects = &rig.projects;
        // With modelTasks_ set, the page works through a repository that can ask the loopback
        // model. It uses the same database as rig.tasks, so tests may go on reading results
        // through rig.tasks.
        d.tasks = modelTasks_ ? modelTasks_.get() : &rig.tasks;
        d.styles = &styles;
        d.settings = &rig.settings;
        d.vault = &rig.vault;
        // The test's own queue, when there is one, replaces the rig's. It must be built and
        // initialised before the page opens, because the page keeps the pointer it is given here.
        d.queue = queue_ ? queue_.get() : &rig.queue;
        d.database = &rig.database.db();
        d.player = &player_;
        d.home = &hooks_;
        // Takes the same task repository as the page by reading d.tasks, so that field has to be
        // filled before this line.
        works_.push_back(std::make_unique<NoteModelWork>(unreachableLlm(), rig.notes, *d.tasks, rig.settings, nullptr));
        works_.back()->setTexts([this] { return scope_.current(); });
        d.work = works_.back().get();
        // Copied text is dropped, which keeps the tests away from the desktop's clipboard.
        d.copyText = [](const QString&) {};
        d.l10n = [this] { return scope_.current(); };
        // The page's clock is the test database's, while the calendar in the task dialog goes by
        // the real date. Tests that touch both have to allow for the two being apart.
        d.now = [this] { return rig.database.now(); };
        NoteDetailPageController::Route route;
        route.noteId = noteId;
        route.noteIndex = routeIndex_;
        page_ = std::make_unique<NoteDetailPageController>(std::move(d), route);
        // Collects the text of each message and drops the other two arguments. With page_ as the
        // context the connection ends with that controller, but messages_ itself is not emptied
        // when another page opens.
        QObject::connect(page_.get(), &NoteDetailPageController::message, page_.get(),
                         [this](const QString& text, const QString&, const QString&) { messages_ << text; });

        view_.resize(size);
        // The view keeps the component with the object it made.
        auto* component = new QQmlComponent(view_.engine(), QUrl(QStringLiteral("qrc:/features/note_detail/screens/note_detail_screen.qml")), &view_);
        EXPECT_TRUE(component->isReady()) << component->errorString().toStdString();
        // Initial properties are set before the creation of the object completes, so the page's
        // bindings find their controller when they first run instead of reading null.
        QVariantMap initial{{"controller", QVariant::fromValue<QObject*>(page_.get())}};
        // Navigator and route arguments are handed over only when a test has set them. Otherwise
        // the page keeps its own defaults.
        if (navigator_) initial.insert("navigator", QVariant::fromValue<QObject*>(navigator_));
        if (!routeArgs_.isEmpty()) initial.insert("routeArgs", routeArgs_);
        QObject* object = component->createWithInitialProperties(initial);
        EXPECT_TRUE(object) << component->errorString().toStdString();
        // The view takes over the new root object and deletes the one it held. Until this point an
        // earlier page's items are still alive and bound to their old controllers, which is why
        // those are kept in the fixture's lists.
        view_.setContent(QUrl(), component, object);
        view_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view_));
        // Gives the page's opening motion and first layout time to finish, so that positions read
        // afterwards are the final ones.
        QTest::qWait(300);
        return *page_;
    }

    // Returns the first item of that name in the object tree, hidden ones included, or null when
    // none has been created yet. Waits on parts that appear later therefore test the pointer first
    // and then ask for visibility or focus.
    QQuickItem* item(const QString& name) {
        for (QObject* root : {static_cast<QObject*>(view_.rootObject()), static_cast<QObject*>(view_.contentItem())})
            if (auto* found = root ? root->findChild<QQuickItem*>(name) : nullptr) return found;
        return nullptr;
    }
    // Popups, dialogs and animations are QObjects but not QQuickItems, so item() cannot find them
    // and they are looked up here. Needs an open page, since the search starts at the view's root
    // object.
    QObject* object(const QString& name) { return view_.rootObject()->findChild<QObject*>(name); }
    void click(QQuickItem* target) {
        // A fatal assertion in a helper leaves only the helper. The calling test runs on, and a
        // missing target shows up again at its next wait.
        ASSERT_TRUE(target);
        // Layout changes of the last step settle first.
        QTest::qWait(100);
        // A real mouse event at the item's middle in window coordinates goes to whatever lies on
        // top there. The target must be inside the window and not under an open popup, or its wait
        // afterwards fails. Tests therefore wait until one dialog has gone before they click the
        // page again.
        const QPointF center = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view_, Qt::LeftButton, Qt::NoModifier, center.toPoint());
    }
    // QTest::keyClicks takes widgets only; a window gets one key at a time.
    void typeText(const QString& text) {
        QTest::qWait(100);
        // Keys go to whichever item has the focus, so the field must be focused first. Only
        // Latin-1 characters can be typed this way, because toLatin1() turns any other character
        // into 0.
        for (const QChar c : text) QTest::keyClick(&view_, c.toLatin1(), Qt::NoModifier, 10);
        QTest::qWait(100);
    }
    void typeReplacing(const QString& text) {
        // Select-all makes the first typed character replace the old content. An empty text would
        // type nothing and leave the content standing, merely selected.
        QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier);
        typeText(text);
    }
    // Tasks are looked for by a language model behind `llmServer_` (an Anthropic key is set).
    LLMServiceOptions modelOptions() {
        LLMServiceOptions options;
        // All providers are pointed at the loopback server. Its address is read once, at this
        // call, so the server has to be listening already, as askAModelForTasks() arranges.
        options.endpoints = LLMEndpoints::allAt(llmServer_.baseUrl());
        // Retries go ahead without their pause, so a failing reply does not slow the test by the
        // client's waiting times.
        options.retryWaiter = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        return options;
    }
    // Call it before openPage(), which picks up modelTasks_ once. The key is written into the
    // shared settings object, so a second LLMService built on llmSettings_ sees it as well.
    void askAModelForTasks() {
        ASSERT_TRUE(llmServer_.listen());
        llmSettings_->anthropicKey = QStringLiteral("test-key");
        modelTasks_ = std::make_unique<TasksRepository>(rig.database.db(), rig.reminders,
                                                        std::make_unique<LLMService>(llmSettings_, modelOptions()),
                                                        [this]() -> SettingsService& { return rig.settings; });
    }

    // Reads the note afresh from the store instead of from the page, so a match proves that the
    // edit was written. A missing note becomes an empty VoiceNote, which makes the comparison fail
    // rather than crash.
    VoiceNote stored(const QString& id) { return TaskWaiter::wait(rig.notes.getNoteById(id)).value_or(VoiceNote{}); }

    // Saves the picture, then audits the whole window, open popups included, since they are drawn
    // below the content item too. A picture that cannot be saved ends the helper, while the two
    // audits are separate expectations so that one run reports both missing glyphs and clipped
    // texts.
    void checkPicture(const QString& name) {
        QTest::qWait(250);
        ASSERT_TRUE(saveScreenshot(view_, name)) << name.toStdString();
        const QStringList missing = ScreenTextAudit::missingGlyphs(view_.contentItem());
        EXPECT_TRUE(missing.isEmpty()) << name.toStdString() << "\n" << missing.join('\n').toStdString();
        const QStringList clipped = ScreenTextAudit::clippedTexts(view_.contentItem());
        EXPECT_TRUE(clipped.isEmpty()) << name.toStdString() << "\n" << clipped.join('\n').toStdString();
    }

    // A note with every section of the page filled: project, title, summary, transcript, a
    // recording of 65 seconds, two tags and a task. Tests rely on its exact words, such as the
    // project "Work" and the tags "release" and "team", so a change here reaches many of them.
    VoiceNote fullNote() {
        const ProjectModel project = rig.addProject(QStringLiteral("Work"), QStringLiteral("💼"));
        const QString path = rig.recordingFile(QStringLiteral("full.m4a"), 48000);
        VoiceNote note = rig.addNote(QStringLiteral("full"), 5, QStringLiteral("We agreed to ship the beta on Friday and to ask Ana for the release notes."),
                                     project.id, [&](VoiceNote& n) {
                                         n.title = QStringLiteral("Weekly planning");
                                         n.summary = QStringLiteral("Beta ships Friday; Ana writes the release notes.");
                                         n.audioPath = path;
                                         n.duration = std::chrono::seconds(65);
                                         n.isTranscribed = true;
                                         n.transcriptionProvider = QStringLiteral("openai");
                                         n.transcriptionLanguage = QStringLiteral("en");
                                     });
        // Tags and task hang on the note's id and so come after it. The task falls due at 23:59
        // three days after the test database's present day, a date the picture test computes again
        // for itself.
        TaskWaiter::wait(rig.tags.addTagsByNames(note.id, {"release", "team"}));
        TaskWaiter::wait(rig.tasks.createTask(note.id, QStringLiteral("Ask Ana for the release notes"), std::nullopt,
                                              QDateTime(rig.database.now().date().addDays(3), QTime(23, 59))));
        return note;
    }

    // Members are destroyed in reverse order. The rig comes first because the repositories,
    // controllers and hooks below hold references into its database and services.
    HomeTestRig rig;
    LoopbackHttpServer llmServer_;
    std::shared_ptr<FakeLlmSettings> llmSettings_ = std::make_shared<FakeLlmSettings>();
    std::unique_ptr<TasksRepository> modelTasks_;
    WritingStyleRepository styles{rig.database.db()};
    AudioPlayerService playerService_;
    PlayerNotifier player_{playerService_};
    HomeControllerListHooks hooks_{rig.home()};
    L10nScope scope_{QString::fromLatin1(GetParam())};
    // One entry per opened page, kept to the end of the test: a page that has been closed but not
    // yet destroyed still points to its controller and its model work.
    std::vector<std::unique_ptr<NoteDetailController>> controllers_;
    std::vector<std::unique_ptr<NoteModelWork>> works_;
    // Controllers of pages already closed. They stay alive because the old QML page remains in the
    // view until openPage() sets the next one.
    std::vector<std::unique_ptr<NoteDetailPageController>> closedPages_;
    std::unique_ptr<NoteDetailPageController> page_;
    // This and the next two members are inputs that openPage() reads. They are set before the call
    // and keep their values for later calls, so a test that opens several pages changes them in
    // between.
    std::optional<int> routeIndex_;
    QVariantMap routeArgs_;
    // Not owned. The test that sets it also owns the object.
    QObject* navigator_ = nullptr;
    QStringList messages_;
    // Declared last so that the view goes before the objects its bindings read.
    QQuickView view_;
    // The cloud engine against a loopback provider, for the tests that transcribe.
    std::unique_ptr<TranscriptionTestRig> stt_;
    // The queue asks stt_ for its engine through a callback, so it is declared after stt_ and
    // destroyed before it.
    std::unique_ptr<TranscriptionQueue> queue_;
};

// One pass through all popups of the page. Each is closed before the next is opened, so that a
// picture shows one of them over the page.
TEST_P(NoteDetailScreenTest, PicturesOfThePageItsSheetsAndDialogs) {
    const QString lang = QString::fromLatin1(GetParam());
    fullNote();
    NoteDetailPageController& page = openPage("full");
    checkPicture("note_detail_full_" + lang);
    EXPECT_EQ(page.recordingTimeText(), scope_.current().formats().dateTime(stored("full").createdAt));

    QMetaObject::invokeMethod(object("note_export_sheet"), "open");
    // `opened` turns true only when the enter transition has ended, so the picture is not taken
    // halfway through it. The opposite wait elsewhere is on `visible`, which stays true until the
    // exit transition has ended.
    ASSERT_TRUE(eventually([&] { return object("note_export_sheet")->property("opened").toBool(); }));
    checkPicture("note_detail_export_" + lang);
    QMetaObject::invokeMethod(object("note_export_sheet"), "close");

    page.editTask();
    ASSERT_TRUE(eventually([&] { return object("create_task_dialog")->property("opened").toBool(); }));
    checkPicture("note_detail_task_dialog_" + lang);
    // The due day and the calendar's month are written as the page's language writes them.
    const QDate dueDay = rig.database.now().date().addDays(3);
    const LocaleFormat format = scope_.current().formats();
    EXPECT_EQ(item("task_due_row")->property("title").toString(), format.date(dueDay));
    click(item("task_due_row"));
    ASSERT_TRUE(eventually([&] { return item("task_due_picker_grid")->isVisible(); }));
    // The calendar opens on the due day, or on the first day it offers (a year back).
    const QDate shownDay = std::max(dueDay, QDate::currentDate().addDays(-365));
    // When the test clock lies far back, the due day is outside the calendar. A task due two years
    // ago would give the day 365 days before today as the larger of the two dates, and that day's
    // month is what the heading must name. A due day within the last year or later is shown as it
    // is.
    EXPECT_EQ(item("task_due_picker_month")->property("text").toString(), format.monthYear(shownDay));
    checkPicture("note_detail_task_picker_" + lang);
    QMetaObject::invokeMethod(object("task_due_picker"), "close");
    ASSERT_TRUE(eventually([&] { return !item("task_due_picker_grid")->isVisible(); }));
    QMetaObject::invokeMethod(object("create_task_dialog"), "close");

    page.openTagSelector();
    ASSERT_TRUE(eventually([&] { return object("tag_selector_dialog")->property("opened").toBool(); }));
    checkPicture("note_detail_tag_selector_" + lang);
    QMetaObject::invokeMethod(object("tag_selector_dialog"), "close");

    const QVariant existing = QVariantList{};
    const QVariant suggested = QStringList{"release", "planning", "beta"};
    // Untyped parameters of a QML function are QVariants, so each argument has to be wrapped as
    // one or the call does not find the function. With an empty list of existing tags all three
    // suggestions count as new.
    QMetaObject::invokeMethod(object("tag_suggestions_dialog"), "show", Q_ARG(QVariant, existing), Q_ARG(QVariant, suggested));
    ASSERT_TRUE(eventually([&] { return object("tag_suggestions_dialog")->property("opened").toBool(); }));
    checkPicture("note_detail_tag_suggestions_" + lang);
    QMetaObject::invokeMethod(object("tag_suggestions_dialog"), "close");
    TaskWaiter::wait(page_->closeAsync());
    // Moving the controller away instead of letting openPage() overwrite it keeps it alive for the
    // old page's bindings until the view swaps its content.
    closedPages_.push_back(std::move(page_));

    rig.addNote("bare", 1);
    openPage("bare", QSize(600, 700));
    checkPicture("note_detail_minimal_" + lang);
}

// While the model looks for the note's task the page shows its progress; the task dialog
// then opens with the proposal, or empty with the reason in words: the note names no
// task, or the model could not be asked.
TEST_P(NoteDetailScreenTest, ATaskIsLookedForWithProgressAndTheDialogSaysWhatCameOfIt) {
    const QString lang = QString::fromLatin1(GetParam());
    const QString transcript = QStringLiteral("Tomorrow I have to call the bank about the fees.");
    rig.addNote("n", 2, transcript);
    askAModelForTasks();
    NoteDetailPageController& page = openPage("n");
    const L10n& t = scope_.current();
    using Response = LoopbackHttpServer::Response;
    const auto chat = [](const QString& text) {
        Response reply = LlmProviderReplies::chat(LLMProvider::anthropic, text);
        reply.delayMs = 1000;  // the progress is seen while the model works
        return reply;
    };
    // The refusal is held back for as long as the other replies, so the progress can be observed
    // in that case as well.
    Response refusal = LlmProviderReplies::error(401, "invalid x-api-key");
    refusal.delayMs = 1000;
    // The words of the refusal as the model client gives them in this language.
    llmServer_.respondAlways(refusal);
    // A second client with the same settings and server is asked first, and its error text becomes
    // the expected reason. The test thus follows the wording of each language without repeating it
    // here.
    LLMService sameModel(llmSettings_, modelOptions());
    const QString refused = TaskWaiter::wait(sameModel.generateTaskFromNote(transcript)).errorText(t);
    // With an empty reason the expected notice would no longer show whether the dialog passes the
    // reason on.
    ASSERT_FALSE(refused.isEmpty());

    // An empty notice means that the notice line must be hidden, and an empty picture means that
    // none is taken for the case.
    struct Case {
        const char* name;
        Response reply;
        QString title;
        QString notice;
        QString picture;
    };
    const QList<Case> cases{
        {"a task", chat(R"({"hasTask": true, "task": "Call the bank", "dueDate": null})"), "Call the bank", "", ""},
        {"no task in the note", chat(R"({"hasTask": false})"), "", t.taskNoneFound(), "none"},
        {"the model refuses", refusal, "", t.taskNotSuggested(refused), "refused"},
    };
    QObject* progress = object("note_task_progress");
    QObject* dialog = object("create_task_dialog");
    ASSERT_TRUE(progress && dialog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the earlier requests, including the one made for the expected error text.
        // Without this the wait below would be satisfied at once by an old request, before the
        // page had asked anything.
        llmServer_.clearRequests();
        llmServer_.respondAlways(c.reply);
        page.chooseMenuEntry("createTask");
        ASSERT_TRUE(eventually([&] { return !llmServer_.requests().isEmpty(); }));
        // The request has reached the server but its reply is still held for a second, so the page
        // must be showing its progress at this moment.
        EXPECT_TRUE(progress->property("visible").toBool()) << "no progress while the model works";
        QQuickItem* progressText = item("progressDialogText");
        ASSERT_TRUE(progressText);
        EXPECT_EQ(progressText->property("text").toString(), t.generatingTask());
        ASSERT_TRUE(eventually([&] { return dialog->property("opened").toBool(); }, 10000));
        EXPECT_TRUE(eventually([&] { return !progress->property("visible").toBool(); }));
        EXPECT_EQ(item("task_title_field")->property("text").toString(), c.title);
        QQuickItem* notice = item("task_dialog_notice");
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->isVisible(), !c.notice.isEmpty());
        EXPECT_EQ(notice->property("text").toString(), c.notice);
        if (!c.picture.isEmpty()) checkPicture(QStringLiteral("note_detail_task_%1_%2").arg(c.picture, lang));
        QMetaObject::invokeMethod(dialog, "close");
        // The next round uses the same dialog, so it has to be gone completely before the menu
        // entry is chosen again.
        ASSERT_TRUE(eventually([&] { return !dialog->property("visible").toBool(); }));
    }
    // The first case proposed a task and filled in its title, yet the dialog was closed without
    // confirming.
    EXPECT_FALSE(TaskWaiter::wait(rig.tasks.getTaskForNote("n")).has_value()) << "nothing is written until confirmed";
}

TEST_P(NoteDetailScreenTest, PictureOfTheStyleEditor) {
    const QString lang = QString::fromLatin1(GetParam());
    // Owned by the view, which outlives the sheet's bindings on it.
    auto* editor = new WritingStyleEditorController(
        styles, TaskWaiter::wait(styles.createCustomStyle("Crisp", "Short sentences.", "📝")), std::nullopt, &view_);
    view_.resize(QSize(800, 900));
    auto* component = new QQmlComponent(view_.engine(), &view_);
    // The sheet is tried alone, without a note page, inside a plain Item that gives the popup a
    // window to open in. Because `editor` is a required property, creation fails if it is not
    // passed. The made-up address serves as the base for resolving the component's imports.
    component->setData("import QtQuick\nimport Quillora\nItem { id: root; required property var editor\n"
                      "  WritingStyleEditor { objectName: \"editor\"; editor: root.editor } }",
                      QUrl(QStringLiteral("qrc:/style_editor_test.qml")));
    QObject* object = component->createWithInitialProperties({{"editor", QVariant::fromValue<QObject*>(editor)}});
    ASSERT_TRUE(object) << component->errorString().toStdString();
    view_.setContent(QUrl(), component, object);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    QObject* sheet = view_.rootObject()->findChild<QObject*>("editor");
    ASSERT_TRUE(sheet);
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(eventually([&] { return sheet->property("opened").toBool(); }));
    checkPicture("writing_style_editor_" + lang);
}

// Only this suite runs in Japanese, whose characters put the missing-glyph audit to its hardest
// use. The derived suites name their own, shorter lists.
INSTANTIATE_TEST_SUITE_P(Languages, NoteDetailScreenTest, ::testing::Values("en", "de", "fr", "ja"));

// The note page's sections, its export sheet and the style picker as they are drawn: the
// glyphs, colours, outlines and sizes a person sees, in English, German and French at 900x700.
class NotePageLooksTest : public NoteDetailScreenTest {
protected:
    // The drawn glyph `glyph` of an Icon below `root`, or null.
    static QQuickItem* drawnIcon(QQuickItem* root, const QString& glyph) {
        // isVisible() covers the parents too, so a hidden branch is left out as a whole and a
        // match is really on show. A popup has to be open before this search can find anything in
        // it.
        if (!root || !root->isVisible()) return nullptr;
        // A matching `name` alone is not enough, since other items have that property as well, the
        // tag chips for one. An Icon is recognised by having `size` besides it.
        if (root->property("name").toString() == glyph && root->property("size").isValid()) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = drawnIcon(child, glyph)) return found;
        return nullptr;
    }
    static QQuickItem* drawnText(QQuickItem* root, const QString& text) {
        if (!root || !root->isVisible()) return nullptr;
        // Compares the whole `text` property, which keeps its full wording even when the drawn
        // line is elided. Being cut off is the clipping audit's business in checkPicture().
        // inherits() also accepts types built on Text, such as labels.
        if (root->inherits("QQuickText") && root->property("text").toString() == text) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = drawnText(child, text)) return found;
        return nullptr;
    }
    // Controls expose the shape they are drawn on as `background`. Null for a missing control, so
    // a caller asserts once on the result.
    static QQuickItem* backgroundOf(QQuickItem* control) {
        return control ? control->property("background").value<QQuickItem*>() : nullptr;
    }
    QString lang() const { return QString::fromLatin1(GetParam()); }
    static constexpr QSize kWindow{900, 700};
};

TEST_P(NotePageLooksTest, ABareNoteShowsTheTranscribeGlyphTheSummaryIconAndARecordButtonOf46) {
    rig.addNote("bare", 1);
    openPage("bare", kWindow);
    QQuickItem* transcribe = item(AppKeys::noteTranscribeButton());
    ASSERT_TRUE(transcribe);
    EXPECT_TRUE(drawnIcon(transcribe, "subtitles")) << "the transcribe button carries the subtitles glyph";
    QQuickItem* summaryIcon = item("note_summary_empty_icon");
    EXPECT_TRUE(summaryIcon && summaryIcon->isVisible()) << "the empty summary box shows its icon above the text";

    QQuickItem* record = item("note_quick_record_button");
    QQuickItem* circle = backgroundOf(record);
    ASSERT_TRUE(circle);
    // The size is taken from the background, since the button around it may be larger than what is
    // seen of it.
    EXPECT_EQ(QSizeF(circle->width(), circle->height()), QSizeF(46, 46)) << "the drawn circle, not only the button";
    checkPicture("note_looks_bare_" + lang());
}

TEST_P(NotePageLooksTest, TheProjectChipWearsTheProjectsColourAndAnEditIconAndTheAudioShareIsOutlined) {
    fullNote();
    NoteDetailPageController& page = openPage("full", kWindow);
    QQuickItem* chip = item("note_project_chip");
    ASSERT_TRUE(chip);
    // The expected colour is read from the view model, so the test holds for whatever colour the
    // project was given.
    const QColor projectColour(page.projectChip().value("color").toString());
    QQuickItem* name = drawnText(chip, QStringLiteral("Work"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->property("color").value<QColor>(), projectColour);
    EXPECT_TRUE(drawnIcon(chip, "edit")) << "a small edit icon, not a drop-down arrow";
    EXPECT_FALSE(drawnIcon(chip, "expand_more"));

    QQuickItem* outline = backgroundOf(item("note_share_audio_button"));
    ASSERT_TRUE(outline);
    // `border` is a grouped property and arrives as an object of its own, from which the width is
    // read. One pixel or more means that an outline is drawn.
    EXPECT_GE(outline->property("border").value<QObject*>()->property("width").toReal(), 1.0);
    checkPicture("note_looks_full_" + lang());
}

TEST_P(NotePageLooksTest, TheExportSheetIsHeadedByADownloadIconInTheAccentColour) {
    fullNote();
    openPage("full", kWindow);
    // The content item is the same object whether the sheet is open or not, so it can be fetched
    // early. The searches in it come after the opening, because they pass over hidden items.
    auto* sheet = qobject_cast<QQuickItem*>(object("note_export_sheet")->property("contentItem").value<QObject*>());
    QMetaObject::invokeMethod(object("note_export_sheet"), "open");
    ASSERT_TRUE(eventually([&] { return object("note_export_sheet")->property("opened").toBool(); }));
    ASSERT_TRUE(sheet);
    QQuickItem* icon = drawnIcon(sheet, "download");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->property("color").value<QColor>(), AppTheme::primary());
    EXPECT_TRUE(drawnText(sheet, scope_.current().export_()));
    checkPicture("note_looks_export_" + lang());
}

// The picker opens at 60 % of the window, and its handle drags it between 30 % and 85 %.
TEST_P(NotePageLooksTest, TheStylePickerOpensAtSixtyPercentAndItsHandleDragsItBetweenThirtyAndEightyFive) {
    fullNote();
    TaskWaiter::wait(styles.createCustomStyle("Crisp", "Short sentences.", "📝"));
    NoteDetailPageController& page = openPage("full", kWindow);
    QObject* picker = object("writing_style_picker");
    ASSERT_TRUE(picker);
    page.rewrite();
    // Open is not enough: the styles arrive separately, and the section headings looked for below
    // are there only once `loading` has ended.
    ASSERT_TRUE(eventually([&] { return picker->property("opened").toBool() && !picker->property("loading").toBool(); }));
    QTest::qWait(300);
    const qreal height = kWindow.height();
    // At a window height of 700 this is 420 px, with one pixel allowed for rounding.
    EXPECT_NEAR(picker->property("height").toReal(), 0.6 * height, 1.0);
    // The section's name in small, letter-spaced capitals.
    QQuickItem* custom = drawnText(view_.contentItem(), scope_.current().styleCustom().toUpper());
    // The search compares the text itself, so the capitals have to be in the string and not merely
    // a capitalising font setting.
    ASSERT_TRUE(custom);
    const QFont font = custom->property("font").value<QFont>();
    EXPECT_EQ(font.pixelSize(), AppTheme::fontCaption());
    EXPECT_GT(font.letterSpacing(), 0.0);
    checkPicture("note_looks_style_picker_" + lang());

    // Presses 12 px below the picker's upper edge and moves in ten equal steps, for -600 these are
    // -60, -120 and so on, so that the drag is seen as a movement and not as one jump. The edge is
    // read at each call because it shifts with the height.
    const auto dragHandle = [&](int dy) {
        const QPoint handle(kWindow.width() / 2, int(picker->property("y").toReal()) + 12);
        QTest::mousePress(&view_, Qt::LeftButton, Qt::NoModifier, handle);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&view_, handle + QPoint(0, dy * step / 10), 10);
        QTest::mouseRelease(&view_, Qt::LeftButton, Qt::NoModifier, handle + QPoint(0, dy), 10);
        QTest::qWait(100);
    };
    // From 420 px, 600 px upwards would make 1020, so the limit of 0.85 * 700 = 595 has to hold
    // it. From there 600 px downwards would go below zero, and the limit of 0.3 * 700 = 210 has to
    // hold that.
    dragHandle(-600);
    EXPECT_NEAR(picker->property("height").toReal(), 0.85 * height, 1.0) << "dragged up, it stops at 85 %";
    dragHandle(600);
    EXPECT_NEAR(picker->property("height").toReal(), 0.3 * height, 1.0) << "dragged down, it stops at 30 %";
}

// The rewritten text is set at 15 px with one and a half lines between baselines, its own
// characters (markup, runs of blanks, line breaks) shown as they are.
TEST_P(NotePageLooksTest, TheRewriteResultIsSetAtOneAndAHalfLinesAndShowsItsTextAsItIs) {
    rig.addNote("bare", 1);
    openPage("bare", kWindow);
    QObject* sheet = object("rewrite_result_sheet");
    ASSERT_TRUE(sheet);
    QStringList lines;
    // Each line has something that a rich-text display would change: a tag would turn into bold
    // type, the entity into a single character, and the two blanks into one.
    for (int i = 1; i <= 8; ++i) lines << QStringLiteral("Line %1: <b>not bold</b> &amp;  two blanks").arg(i);
    const QString rewritten = lines.join('\n');
    QMetaObject::invokeMethod(sheet, "show", Q_ARG(QVariant, rewritten), Q_ARG(QVariant, QStringLiteral("📝")),
                              Q_ARG(QVariant, QStringLiteral("Crisp")));
    ASSERT_TRUE(eventually([&] { return sheet->property("opened").toBool(); }));
    QQuickItem* text = item("rewriteResultText");
    ASSERT_TRUE(text);
    QTest::qWait(200);
    const int lineCount = text->property("lineCount").toInt();
    // Exactly eight means that no line was wrapped at this width, so the height divided by the
    // count below is the true distance between lines.
    ASSERT_EQ(lineCount, 8);
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    EXPECT_EQ(text->property("font").value<QFont>().pixelSize(), 15);
    // The set spacing is 1.5, and 1.4 leaves room for rounding. With a font 18 px high, each line
    // must take at least 25.2 px, and plain single spacing fails.
    EXPECT_GE(text->property("contentHeight").toReal() / lineCount, 1.4 * metrics.height())
        << "each line takes " << text->property("contentHeight").toReal() / lineCount << " px";
    // getText() gives the characters the document holds, whereas `text` may hand back markup for a
    // formatted document. Such documents separate lines with the Unicode line and paragraph
    // separators, so both are turned back into newlines before the comparison.
    QString shown;
    QMetaObject::invokeMethod(text, "getText", Q_RETURN_ARG(QString, shown), Q_ARG(int, 0),
                              Q_ARG(int, text->property("length").toInt()));
    EXPECT_EQ(shown.replace(QChar::LineSeparator, '\n').replace(QChar::ParagraphSeparator, '\n'), rewritten);
    checkPicture("note_looks_rewrite_result_" + lang());
}

// While the note is transcribed the title's spinner and the progress button's white one
// turn at their whole size, not shrunk to a dot by the style's padding.
TEST_P(NotePageLooksTest, WhileTheNoteIsTranscribedItsSpinnersAreDrawnWhole) {
    rig.addNote("bare", 1);
    openPage("bare", kWindow);
    // The state is set directly on the note's controller and no transcription runs, so the
    // spinners stay for as long as the test needs them.
    controllers_.back()->setTranscribing(true);
    controllers_.back()->setTranscribeProgress(scope_.current().waitingInQueue());
    QQuickItem* button = nullptr;
    // The button is looked up again on each try, because it may not exist before the page has
    // reacted to the new state. The last look leaves it in `button` for the checks below.
    ASSERT_TRUE(eventually([&] { button = item(AppKeys::noteTranscribingButton()); return button && button->isVisible(); }));
    struct Spinner {
        QQuickItem* item;
        qreal size;
    };
    // Depth first, the first visible busy indicator below the root, or null. The walk is a
    // std::function because a lambda cannot call itself by name.
    const auto spinnerIn = [&](QQuickItem* root) {
        QQuickItem* found = nullptr;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (found || !at || !at->isVisible()) return;
            if (at->inherits("QQuickBusyIndicator")) { found = at; return; }
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(root);
        return found;
    };
    QQuickItem* title = item("note_title_text");
    ASSERT_TRUE(title);
    // The title's spinner stands beside the title text, so the search begins at their common
    // parent. The content item is measured because padding shrinks it and not the control: it must
    // reach at least 19 of 20 px, and 17 of 18 px in the button.
    for (const Spinner& spinner : {Spinner{spinnerIn(title->parentItem()), 20}, Spinner{spinnerIn(button), 18}}) {
        ASSERT_TRUE(spinner.item);
        auto* drawn = spinner.item->property("contentItem").value<QQuickItem*>();
        ASSERT_TRUE(drawn);
        EXPECT_GE(drawn->width(), spinner.size - 1) << "the spinner turns in " << drawn->width() << " px";
    }
    auto* white = spinnerIn(button)->property("contentItem").value<QQuickItem*>();
    EXPECT_EQ(white->property("color").value<QColor>(), AppTheme::textPrimary());
    checkPicture("note_looks_transcribing_" + lang());
}

// The title is drawn level with its rename button, also when its text box kept the height
// of an earlier, narrower layout.
TEST_P(NotePageLooksTest, TheTitleAndItsRenameButtonShareOneMiddleLine) {
    fullNote();
    openPage("full", kWindow);
    QQuickItem* title = item("note_title_text");
    QQuickItem* rename = item("note_title_edit_button");
    ASSERT_TRUE(title && rename);
    const qreal box = title->height();
    const qreal drawn = title->property("contentHeight").toReal();
    const int alignment = title->property("verticalAlignment").toInt();
    // Finds where the drawn lines begin inside the text's box. With a box of 40 and lines of 20
    // the offset is 10 when centred, 20 when set at the bottom and 0 at the top, giving middles of
    // 20, 30 and 10. Comparing box middles alone would miss a text drawn at the top of a box that
    // is too tall.
    const qreal top = alignment == Qt::AlignVCenter ? (box - drawn) / 2 : alignment == Qt::AlignBottom ? box - drawn : 0;
    const qreal textMiddle = title->mapToScene(QPointF(0, top + drawn / 2)).y();
    const qreal buttonMiddle = rename->mapToScene(QPointF(0, rename->height() / 2)).y();
    EXPECT_NEAR(textMiddle, buttonMiddle, 3.0);
}

// Deleting the recording asks under an orange audio symbol and confirms in orange: the note
// itself stays.
TEST_P(NotePageLooksTest, TheDeleteRecordingQuestionWearsAnOrangeAudioSymbolAndAnOrangeDelete) {
    fullNote();
    NoteDetailPageController& page = openPage("full", kWindow);
    QObject* dialog = object("note_delete_audio_dialog");
    ASSERT_TRUE(dialog);
    // The menu entry only raises the question. The test closes it unanswered at the end, so the
    // recording is not removed.
    page.chooseMenuEntry("deleteAudio");
    ASSERT_TRUE(eventually([&] { return dialog->property("opened").toBool(); }));
    // The content item's parent is the dialog's whole frame. The title with its symbol and the
    // buttons lie outside the content item and would not be found from there.
    auto* box = dialog->property("contentItem").value<QQuickItem*>()->parentItem();
    QQuickItem* symbol = drawnIcon(box, "audiotrack");
    ASSERT_TRUE(symbol) << "no audio symbol by the title";
    EXPECT_EQ(symbol->property("color").value<QColor>(), AppTheme::warning());
    EXPECT_TRUE(drawnText(box, scope_.current().deleteAudioTitle()));
    QQuickItem* confirm = findDrawnItem(box, "confirmDialogConfirm");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(backgroundOf(confirm)->property("color").value<QColor>(), AppTheme::warning());
    checkPicture("note_looks_delete_audio_" + lang());
    QMetaObject::invokeMethod(dialog, "close");
}

TEST_P(NotePageLooksTest, PictureOfATranscribedNoteWithoutSummary) {
    rig.addNote("plain", 2, QStringLiteral("Call the bank tomorrow about the fees and the new card."), std::nullopt,
                [](VoiceNote& n) { n.isTranscribed = true; });
    openPage("plain", kWindow);
    QQuickItem* summarize = item("note_summarize_button");
    EXPECT_TRUE(summarize && summarize->isVisible());
    checkPicture("note_looks_plain_" + lang());
}

INSTANTIATE_TEST_SUITE_P(Languages, NotePageLooksTest, ::testing::Values("en", "de", "fr"));

// A typed note's page names its source in words of the interface's language, and the
// line fits beside the hint under the transcript.
class NoteDetailSourceLineTest : public NoteDetailScreenTest {};

TEST_P(NoteDetailSourceLineTest, ATypedNotesSourceLineIsInWords) {
    rig.addNote(QStringLiteral("typed"), 0, QStringLiteral("Buy milk, eggs and bread on the way home."), std::nullopt,
                [](VoiceNote& n) {
                    n.isTranscribed = true;
                    n.transcriptionProvider = QStringLiteral("manual");
                });
    NoteDetailPageController& page = openPage(QStringLiteral("typed"), QSize(900, 700));
    // The footer is waited for, as it need not be in place when the page has just opened. On
    // failure the text that stood there instead is printed.
    EXPECT_TRUE(eventually([&] { return page.transcriptFooter() == scope_.current().noteSourceTyped(); }))
        << page.transcriptFooter().toStdString();
    checkPicture(QStringLiteral("note_detail_source_typed_") + QString::fromLatin1(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, NoteDetailSourceLineTest, ::testing::Values("en", "de", "fr"));

// Run in English only. The literal "Transcribed in " checked in the first test depends on that.
class NoteDetailMainPathTest : public NoteDetailScreenTest {};

// One long walk over a single page, where each step waits for the store before the next begins.
// Later steps build on earlier ones: the tag counts rise from 1 to 2 to 3 and fall back to 2.
TEST_P(NoteDetailMainPathTest, EditsTagsTaskPlaybackAndTranscriptionReachTheStore) {
    const QString path = rig.recordings.filePath(QStringLiteral("talk.wav"));
    // A real audio file, needed twice: to be played and to be sent for transcription.
    ASSERT_TRUE(AudioFixtures::speech(path, QStringLiteral("first words")));
    rig.addNote("n", 2, QStringLiteral("first words"), std::nullopt, [&](VoiceNote& n) {
        n.title = QStringLiteral("Old title");
        n.summary = QStringLiteral("old summary");
        n.audioPath = path;
        n.isTranscribed = true;
    });
    stt_ = std::make_unique<TranscriptionTestRig>();
    stt_->settings.provider = TranscriptionProvider::openai;
    stt_->server.respondAlways(SttProviderServer::whisperSuccess(QStringLiteral("transcribed again")));
    queue_ = std::make_unique<TranscriptionQueue>(TranscriptionQueue::Dependencies{
        &rig.database.db(), &rig.transcriptionSettings, [this] { return &stt_->service(); }, [](const QString&) {}});
    // The queue has to be ready before openPage() gives it to the page in place of the rig's own.
    TaskWaiter::wait(queue_->init(&rig.noteStore));
    NoteDetailPageController& page = openPage("n");

    click(item("note_title_edit_button"));
    // Editing swaps the text for a field. Keys typed before that field has the focus would go
    // elsewhere, hence the wait before each typing.
    ASSERT_TRUE(eventually([&] { return item("note_title_field") && item("note_title_field")->hasActiveFocus(); }));
    typeReplacing("New title");
    QTest::keyClick(&view_, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return stored("n").title.value_or("") == QString("New title"); }));

    click(item("note_summary_edit_button"));
    ASSERT_TRUE(eventually([&] { return item("note_summary_field") && item("note_summary_field")->hasActiveFocus(); }));
    typeReplacing("short summary");
    click(item("note_summary_save_button"));
    ASSERT_TRUE(eventually([&] { return stored("n").summary.value_or("") == QString("short summary"); }));

    click(item("note_transcript_edit_button"));
    ASSERT_TRUE(eventually([&] { return item("note_transcript_field") && item("note_transcript_field")->hasActiveFocus(); }));
    typeReplacing("edited words");
    click(item("note_transcript_save_button"));
    ASSERT_TRUE(eventually([&] { return stored("n").transcript.value_or("") == QString("edited words"); }))
        << "field: " << page.transcriptField().toStdString() << ", editing: " << page.isEditingTranscript();

    click(item("note_add_tags_button"));
    ASSERT_TRUE(eventually([&] { return object("tag_selector_dialog")->property("opened").toBool(); }));
    click(item("tag_selector_search"));
    typeText("urgent");
    ASSERT_TRUE(eventually([&] { return item("tag_selector_create") && item("tag_selector_create")->isVisible(); }));
    click(item("tag_selector_create"));
    ASSERT_TRUE(eventually([&] { return TaskWaiter::wait(rig.tags.getTagsForNote("n")).size() == 1; }));
    EXPECT_EQ(TaskWaiter::wait(rig.tags.getTagsForNote("n")).first().name, "urgent");
    // The selector stays open with the new tag listed and ticked, and "Done" keeps it.
    QObject* selector = object("tag_selector_dialog");
    // The tag is in the store before the dialog's own lists have caught up, so all three
    // conditions are waited for together.
    ASSERT_TRUE(eventually([&] {
        return selector->property("opened").toBool() && selector->property("allTags").toList().size() == 1 &&
               selector->property("selectedIds").toList().size() == 1;
    }));
    // A name typed and left uncreated is made by "Done" too.
    click(item("tag_selector_search"));
    typeText("later");
    click(item("tag_selector_done"));
    ASSERT_TRUE(eventually([&] { return !object("tag_selector_dialog")->property("visible").toBool(); }));
    ASSERT_TRUE(eventually([&] { return TaskWaiter::wait(rig.tags.getTagsForNote("n")).size() == 2; }));

    // Closed without "Done", the dialog takes back the tag made in it.
    click(item("note_add_tags_button"));
    ASSERT_TRUE(eventually([&] { return selector->property("opened").toBool(); }));
    click(item("tag_selector_search"));
    typeText("mistake");
    ASSERT_TRUE(eventually([&] { return item("tag_selector_create") && item("tag_selector_create")->isVisible(); }));
    click(item("tag_selector_create"));
    ASSERT_TRUE(eventually([&] { return TaskWaiter::wait(rig.tags.getTagsForNote("n")).size() == 3; }));
    checkPicture("note_detail_tag_selector_created_en");
    // reject() is the way out without "Done". The check after it reads all tags and not only the
    // note's, so the tag must be gone from the store and not merely unlinked.
    QMetaObject::invokeMethod(selector, "reject");
    ASSERT_TRUE(eventually([&] { return !selector->property("visible").toBool(); }));
    ASSERT_TRUE(eventually([&] { return TaskWaiter::wait(rig.tags.getAllTags()).size() == 2; }));
    QStringList names;
    for (const TagModel& tag : TaskWaiter::wait(rig.tags.getTagsForNote("n"))) names << tag.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"later", "urgent"}));

    // No model key: the task dialog opens empty for a task written by hand.
    page.chooseMenuEntry("createTask");
    ASSERT_TRUE(eventually([&] { return object("create_task_dialog")->property("opened").toBool(); }));
    click(item("task_title_field"));
    typeText("Call the bank");
    click(item("task_confirm_button"));
    ASSERT_TRUE(eventually([&] { return TaskWaiter::wait(rig.tasks.getTaskForNote("n")).has_value(); }));
    ASSERT_TRUE(eventually([&] { return item("note_task_check") && item("note_task_check")->isVisible(); }));
    // The check mark can already be on the page while the dialog is still fading out above it, and
    // the dialog would then take the click.
    ASSERT_TRUE(eventually([&] { return !object("create_task_dialog")->property("visible").toBool(); }));
    click(item("note_task_check"));
    ASSERT_TRUE(eventually([&] { return TaskWaiter::wait(rig.tasks.getTaskForNote("n"))->isCompleted; }));

    if (const auto reason = PrivateSpeaker::skipReason()) {
        // A missing sound server counts as a failure and not as a skip, but the rest of the path
        // is still walked.
        ADD_FAILURE() << "no private sound server: " << *reason;
    } else {
        click(item("note_play_button"));
        ASSERT_TRUE(eventually([&] { return page.isPlaying(); }, 5000));
        // The playing state may change before any sound moves, so the position must advance too.
        // The same button then pauses.
        ASSERT_TRUE(eventually([&] { return player_.positionMs() > 0; }, 5000));
        click(item("note_play_button"));
        ASSERT_TRUE(eventually([&] { return !page.isPlaying(); }));
    }

    click(item("note_retranscribe_button"));
    ASSERT_TRUE(eventually([&] { return stored("n").transcript == QString("transcribed again"); }, 10000));
    ASSERT_TRUE(eventually([&] { return !page.isTranscribing(); }, 5000));
    // The message states how long it took, so only its beginning can be compared.
    ASSERT_TRUE(eventually([&] { return std::any_of(messages_.begin(), messages_.end(), [](const QString& m) { return m.startsWith("Transcribed in "); }); }));
    EXPECT_EQ(item("note_transcript_text")->property("text").toString(), "transcribed again");
    // The recording went to the provider's transcription endpoint.
    EXPECT_TRUE(std::any_of(stt_->server.requests().begin(), stt_->server.requests().end(),
                            [](const LoopbackHttpServer::Request& r) { return r.path().contains("audio/transcriptions"); }));
}

TEST_P(NoteDetailMainPathTest, TheTaskDialogKeepsAnUntouchedDueTimeAndDatesAPickedDayAt2359) {
    rig.addNote("n", 2, QStringLiteral("call the bank"));
    // The picker offers days around the real today, whatever the test database's clock says.
    const QDate day = QDate::currentDate().addDays(3);
    // An odd time of day, so that a dialog which rewrote the due moment to its 23:59 would be
    // caught.
    TaskWaiter::wait(rig.tasks.createTask("n", QStringLiteral("Call the bank"), std::nullopt, QDateTime(day, QTime(10, 30))));
    NoteDetailPageController& page = openPage("n");
    auto due = [&] { return TaskWaiter::wait(rig.tasks.getTaskForNote("n"))->dueDate; };
    QObject* dialog = object("create_task_dialog");
    ASSERT_TRUE(dialog);

    // Saved without touching the due row: the stored moment stays as it was.
    page.editTask();
    ASSERT_TRUE(eventually([&] { return dialog->property("opened").toBool(); }));
    click(item("task_title_field"));
    // The click lands in the middle of a wide field, to the right of the short title, and so puts
    // the cursor at its end. The mark is appended there.
    typeText("!");
    click(item("task_confirm_button"));
    ASSERT_TRUE(eventually([&] { return TaskWaiter::wait(rig.tasks.getTaskForNote("n"))->title == "Call the bank!"; }));
    EXPECT_EQ(due(), QDateTime(day, QTime(10, 30)));

    // A day picked in the calendar is due at 23:59 of it.
    ASSERT_TRUE(eventually([&] { return !dialog->property("visible").toBool(); }));
    page.editTask();
    ASSERT_TRUE(eventually([&] { return dialog->property("opened").toBool(); }));
    click(item("task_due_row"));
    QQuickItem* grid = item("task_due_picker_grid");
    ASSERT_TRUE(grid);
    ASSERT_TRUE(eventually([&] { return grid->isVisible(); }));
    // The day's cell of the shown month (the grid also shows its neighbours' days, dimmed).
    QQuickItem* dayCell = nullptr;
    std::function<void(QQuickItem*)> findCell = [&](QQuickItem* under) {
        for (QQuickItem* cell : under->childItems()) {
            // The number alone is ambiguous: a grid showing March may also hold the 2nd of April,
            // drawn dimmed. Full opacity picks out the day of the month on show. The calendar
            // opens on the task's due day, so the month is already the right one.
            if (cell->property("text").toString() == QString::number(day.day()) && cell->opacity() == 1.0) dayCell = cell;
            findCell(cell);
        }
    };
    findCell(grid);
    ASSERT_TRUE(dayCell);
    click(dayCell);
    ASSERT_TRUE(eventually([&] { return !grid->isVisible(); }));
    click(item("task_confirm_button"));
    ASSERT_TRUE(eventually([&] { return due() == QDateTime(day, QTime(23, 59)); })) << due()->toString().toStdString();
}

// A walk hands the neighbour's side to the navigator, and the page it opens slides in from
// that side: from the left for the previous note, from the right for the next.
TEST_P(NoteDetailMainPathTest, AWalkSlidesTheNeighbourInFromItsSide) {
    rig.addNote("a", 1, QStringLiteral("first"));
    rig.addNote("b", 2, QStringLiteral("second"));
    rig.addNote("c", 3, QStringLiteral("third"));
    QQmlComponent recorder(view_.engine());
    recorder.setData("import QtQml\nQtObject { property var asked: []\n"
                     "function replace(route, args) { asked = asked.concat([args]); return true }\n"
                     "function back(result) { return true } }", QUrl());
    std::unique_ptr<QObject> navigator(recorder.create());
    ASSERT_TRUE(navigator) << recorder.errorString().toStdString();
    navigator_ = navigator.get();
    // The middle of three notes, so that there is a neighbour on either side.
    routeIndex_ = 1;
    openPage("b");
    const auto asked = [&] { return navigator->property("asked").toList(); };
    click(item("note_next_button"));
    ASSERT_TRUE(eventually([&] { return asked().size() == 1; }));
    click(item("note_previous_button"));
    ASSERT_TRUE(eventually([&] { return asked().size() == 2; }));
    EXPECT_EQ(asked().at(0).toMap().value("slideFrom").toInt(), 1);
    EXPECT_EQ(asked().at(1).toMap().value("slideFrom").toInt(), -1);
    EXPECT_NE(asked().at(0).toMap().value("noteId"), asked().at(1).toMap().value("noteId"));

    struct Case { int side; bool fromTheRight; };
    for (const Case c : {Case{1, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.side);
        TaskWaiter::wait(page_->closeAsync());
        closedPages_.push_back(std::move(page_));
        routeArgs_ = {{"slideFrom", c.side}};
        openPage("b");
        QObject* slide = object("noteSlideIn");
        ASSERT_TRUE(slide);
        // The animation's end points are read instead of catching it in motion, since openPage()
        // has already waited past its start. In a window 900 wide it starts at 900 for side 1 and
        // at -900 for side -1, and ends at 0.
        const qreal from = slide->property("from").toReal();
        EXPECT_EQ(from > 0, c.fromTheRight) << from;
        EXPECT_EQ(qAbs(from), view_.rootObject()->property("width").toReal());
        EXPECT_EQ(slide->property("to").toReal(), 0);
        EXPECT_EQ(slide->property("easing").value<QEasingCurve>().type(), QEasingCurve::InOutQuad);
    }
    // The navigator is a local object of this test, so the fixture's bare pointer must not outlive
    // it.
    navigator_ = nullptr;
}

INSTANTIATE_TEST_SUITE_P(English, NoteDetailMainPathTest, ::testing::Values("en"));

// The tag selector over the real page: its strip of chosen tags with their remove marks,
// the close button and the add button at the search field's end, its texts in the
// language, and the pictures of its states.
class TagSelectorTest : public NoteDetailScreenTest {
protected:
    static QStringList sorted(QList<TagModel> tags) {
        QStringList names;
        for (const TagModel& tag : tags) names << tag.name;
        names.sort();
        return names;
    }
    QStringList noteTags() { return sorted(TaskWaiter::wait(rig.tags.getTagsForNote("n"))); }
    QStringList allTags() { return sorted(TaskWaiter::wait(rig.tags.getAllTags())); }
    QObject* selector() { return object("tag_selector_dialog"); }
    // How many tags the dialog holds ticked (a script array, or a list once converted).
    int ticked() {
        const QVariant ids = selector()->property("selectedIds");
        // A JavaScript array held by a QML `var` property reaches C++ as a QJSValue, whose length
        // is a script property.
        if (ids.metaType() == QMetaType::fromType<QJSValue>()) return ids.value<QJSValue>().property("length").toInt();
        return int(ids.toList().size());
    }
    // Tests compare the result with nullptr to say that a part is not shown. item() would not do
    // for that, because it returns hidden items as well.
    QQuickItem* drawn(const QString& name) { return findDrawnItem(view_.contentItem(), name); }
    // The dialog's own frame with its header, contents and buttons (not the page below).
    QQuickItem* dialogItem() { return selector()->property("contentItem").value<QQuickItem*>()->parentItem(); }
    // The names on the strip's chips, in reading order (row by row, left to right).
    QStringList chips() {
        QQuickItem* strip = drawn("tag_selector_strip");
        if (!strip) return {};
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* under) {
            for (QQuickItem* child : under->childItems()) {
                if (!child->isVisible()) continue;
                const QString name = child->objectName();
                // The remove mark shares its chip's prefix, as in tag_selector_chip_work and
                // tag_selector_chip_work_remove, so the ending tells them apart.
                if (name.startsWith("tag_selector_chip_") && !name.endsWith("_remove")) found << child;
                walk(child);
            }
        };
        walk(strip);
        const auto place = [strip](QQuickItem* chip) { return chip->mapToItem(strip, QPointF()); };
        // Places are taken relative to the strip, because chips may sit in nested items with
        // origins of their own. The row decides first and then the column: chips at (60, 0), (0,
        // 30) and (0, 0) come out as (0, 0), (60, 0), (0, 30).
        std::sort(found.begin(), found.end(), [&](QQuickItem* a, QQuickItem* b) {
            return place(a).y() != place(b).y() ? place(a).y() < place(b).y() : place(a).x() < place(b).x();
        });
        QStringList names;
        for (QQuickItem* chip : found) names << chip->property("name").toString();
        return names;
    }
    void openSelector() {
        click(item("note_add_tags_button"));
        ASSERT_TRUE(eventually([&] { return selector()->property("opened").toBool(); }));
        QTest::qWait(100);
    }
    void typeInSearch(const QString& text) {
        click(item("tag_selector_search"));
        typeReplacing(text);
    }
    bool closed() { return eventually([&] { return !selector()->property("visible").toBool(); }); }

    // The note "n" carries work and house; wood and garden exist besides.
    void SetUp() override {
        // The base set-up registers the QML types and attaches the texts, so it goes first. The
        // tags are stored before the page opens and are there when it loads.
        NoteDetailScreenTest::SetUp();
        rig.addNote("n", 2, QStringLiteral("plans for the garden shed"));
        TaskWaiter::wait(rig.tags.addTagsByNames("n", {"work", "house"}));
        TaskWaiter::wait(rig.tags.createTag("wood"));
        TaskWaiter::wait(rig.tags.createTag("garden"));
        openPage("n", QSize(800, 900));
    }
};

TEST_P(TagSelectorTest, TheStripShowsTheTicksItsMarksUntickAndOnlyDoneStoresThem) {
    openSelector();
    // The note's own tags first, in the order the page holds them.
    const QStringList own = chips();
    // The strip's order is taken as found and only a sorted copy is compared. `own` itself is used
    // below to check that a newly ticked tag comes last.
    QStringList ownSorted = own;
    ownSorted.sort();
    ASSERT_EQ(ownSorted, (QStringList{"house", "work"})) << own.join(' ').toStdString();

    // A chip speaks in its tag's stored colour: the name in it, the ground a faint tint of it.
    QColor workColor;
    for (const TagModel& tag : TaskWaiter::wait(rig.tags.getAllTags()))
        if (tag.name == "work") workColor = QColor::fromRgba(tag.colorValue());
    QQuickItem* workChip = drawn("tag_selector_chip_work");
    ASSERT_TRUE(workChip);
    QQuickItem* workName = nullptr;
    for (QQuickItem* label : ScreenTextAudit::textItems(workChip))
        if (label->property("text").toString() == "work") workName = label;
    ASSERT_TRUE(workName);
    EXPECT_EQ(workName->property("color").value<QColor>().rgb(), workColor.rgb());
    const QColor ground = workChip->property("background").value<QQuickItem*>()->property("color").value<QColor>();
    // The colour must agree apart from its alpha, which is the tint: 0.15, with a hundredth
    // allowed because alpha is stored in steps.
    EXPECT_EQ(ground.rgb(), workColor.rgb());
    EXPECT_NEAR(ground.alphaF(), 0.15, 0.01);

    // A ticked row joins the strip at its end; a chip's mark takes its tag out again.
    click(drawn("tag_selector_row_wood"));
    ASSERT_TRUE(eventually([&] { return chips() == own + QStringList{"wood"}; })) << chips().join(' ').toStdString();
    click(drawn("tag_selector_chip_work_remove"));
    ASSERT_TRUE(eventually([&] { return chips() == QStringList({"house", "wood"}); })) << chips().join(' ').toStdString();
    // Unticked in the list too; nothing reaches the store before "Done".
    EXPECT_EQ(ticked(), 2);
    // The strip already reads house and wood, but the store still has house and work.
    EXPECT_EQ(noteTags(), (QStringList{"house", "work"}));
    click(item("tag_selector_done"));
    ASSERT_TRUE(closed());
    ASSERT_TRUE(eventually([&] { return noteTags() == QStringList({"house", "wood"}); })) << noteTags().join(' ').toStdString();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();

    // The close button leaves the note's tags as they were, whatever was ticked or unticked.
    openSelector();
    click(drawn("tag_selector_chip_house_remove"));
    click(drawn("tag_selector_row_garden"));
    ASSERT_TRUE(eventually([&] { return chips() == QStringList({"wood", "garden"}); })) << chips().join(' ').toStdString();
    click(drawn("tag_selector_close"));
    ASSERT_TRUE(closed());
    // Nothing is expected to change, so there is nothing to wait for. The pause gives a wrong
    // write the time to show before the store is read.
    QTest::qWait(200);
    EXPECT_EQ(noteTags(), (QStringList{"house", "wood"}));

    // Every tag unticked: no strip at all, and "Done" leaves the note without tags.
    openSelector();
    click(drawn("tag_selector_chip_house_remove"));
    click(drawn("tag_selector_chip_wood_remove"));
    // The strip must be gone altogether, not drawn as an empty row.
    ASSERT_TRUE(eventually([&] { return drawn("tag_selector_strip") == nullptr; }));
    click(item("tag_selector_done"));
    ASSERT_TRUE(closed());
    ASSERT_TRUE(eventually([&] { return noteTags().isEmpty(); })) << noteTags().join(' ').toStdString();
}

TEST_P(TagSelectorTest, TheAddButtonMakesTheTypedTagAndTheCloseButtonTakesItBack) {
    const L10n& t = scope_.current();
    openSelector();
    EXPECT_EQ(drawn("tag_selector_add"), nullptr);
    // An existing name in another case offers nothing to make.
    typeInSearch("WOOD");
    QTest::qWait(100);
    EXPECT_EQ(drawn("tag_selector_add"), nullptr);
    EXPECT_EQ(drawn("tag_selector_create"), nullptr);

    typeInSearch("workshop");
    ASSERT_TRUE(eventually([&] { return drawn("tag_selector_add") != nullptr; }));
    EXPECT_EQ(drawn("tag_selector_create_label")->property("text").toString(), t.createTagNamed("workshop"));
    EXPECT_EQ(drawn("tag_selector_add")->property("toolTip").toString(), t.createTagNamed("workshop"));
    click(drawn("tag_selector_add"));
    // Made and linked at once; the dialog stays open with it listed, ticked and in the strip.
    ASSERT_TRUE(eventually([&] { return noteTags() == QStringList({"house", "work", "workshop"}); })) << noteTags().join(' ').toStdString();
    // The strip is waited for separately from the store, because the dialog learns of the new tag
    // after it has been written.
    ASSERT_TRUE(eventually([&] { return chips().size() == 3 && chips().last() == "workshop"; })) << chips().join(' ').toStdString();
    EXPECT_TRUE(selector()->property("opened").toBool());
    EXPECT_EQ(item("tag_selector_search")->property("text").toString(), "");

    // Closed with its button, the dialog takes back the tag it made.
    click(drawn("tag_selector_close"));
    ASSERT_TRUE(closed());
    // All tags are read, as a tag that was only unlinked from the note would still be listed here.
    ASSERT_TRUE(eventually([&] { return allTags() == QStringList({"garden", "house", "wood", "work"}); })) << allTags().join(' ').toStdString();
    EXPECT_EQ(noteTags(), (QStringList{"house", "work"}));
}

TEST_P(TagSelectorTest, ItsTextsComeFromTheCatalogueInTheLanguage) {
    const QString lang = QString::fromLatin1(GetParam());
    const L10n& t = scope_.current();
    openSelector();
    EXPECT_EQ(item("tag_selector_search")->property("placeholderText").toString(), t.searchOrCreateTag());
    EXPECT_EQ(drawn("tag_selector_close")->property("toolTip").toString(), t.windowClose());
    checkPicture("tag_selector_chosen_" + lang);
    // Only the dialog's frame is audited for texts of another language, since the page below shows
    // the note's own words.
    EXPECT_EQ(ForeignTextAudit::foreignTexts(dialogItem(), lang), QStringList());

    typeInSearch("workshop");
    ASSERT_TRUE(eventually([&] { return drawn("tag_selector_empty") != nullptr; }));
    EXPECT_EQ(drawn("tag_selector_empty")->property("text").toString(), t.noMatchingTags());
    EXPECT_EQ(drawn("tag_selector_create_label")->property("text").toString(), t.createTagNamed("workshop"));
    checkPicture("tag_selector_typed_" + lang);
    EXPECT_EQ(ForeignTextAudit::foreignTexts(dialogItem(), lang), QStringList());

    // "Done" with a typed name that cannot be stored: the dialog stays open with it and says why.
    rig.database.execute(QStringLiteral("CREATE TRIGGER fail_tags BEFORE INSERT ON tags BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The trigger aborts each insert into the tags table from here on, so the typed name cannot be
    // stored when "Done" tries to create it.
    click(item("tag_selector_done"));
    ASSERT_TRUE(eventually([&] { return drawn("tag_selector_error") != nullptr; }));
    const QString error = drawn("tag_selector_error")->property("text").toString();
    // The message is built with an empty reason to get its fixed beginning. What the store gives
    // as the reason may follow in any wording.
    EXPECT_TRUE(error.startsWith(t.tagNotCreated("workshop", QString()))) << error.toStdString();
    EXPECT_TRUE(selector()->property("opened").toBool());
    EXPECT_EQ(item("tag_selector_search")->property("text").toString(), "workshop");
    checkPicture("tag_selector_error_" + lang);
    EXPECT_EQ(noteTags(), (QStringList{"house", "work"}));
    // Typing again takes the failure away.
    typeInSearch("works");
    ASSERT_TRUE(eventually([&] { return drawn("tag_selector_error") == nullptr; }));

    // With no tags at all the list says there are none yet.
    QMetaObject::invokeMethod(selector(), "show", Q_ARG(QVariant, QVariantList{}), Q_ARG(QVariant, QStringList{}));
    // The open dialog is given empty lists directly, which is simpler than removing the stored
    // tags and affects only what it shows.
    ASSERT_TRUE(eventually([&] { return drawn("tag_selector_empty") != nullptr; }));
    EXPECT_EQ(drawn("tag_selector_empty")->property("text").toString(), t.noTagsYet());
    EXPECT_EQ(drawn("tag_selector_strip"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, TagSelectorTest, ::testing::Values("en", "de"));

// The task and tag dialogs at the keyboard, with real key events on the window: the
// typing goes to the dialog's field as it opens and follows Tab to the next one, Enter
// answers, and Esc closes the topmost popup only (over the page in a stand-in for the
// navigator's stack, where an Esc would go back).
class NoteDialogsKeyboardTest : public NoteDetailScreenTest {
protected:
    // Puts the page into a focus item that counts the Esc presses which reach it. Unhandled keys
    // climb from the focused item through its parents, so an Esc that no popup took ends there as
    // a step back.
    void SetUp() override {
        NoteDetailScreenTest::SetUp();
        rig.addNote("n", 2, QStringLiteral("call the bank"));
        TaskWaiter::wait(rig.tags.createTag("work"));
        TaskWaiter::wait(rig.tasks.createTask("n", QStringLiteral("Call"), std::nullopt, std::nullopt));
        openPage("n", QSize(800, 900));
        QQmlComponent component(view_.engine());
        component.setData("import QtQuick\nItem { property int backs: 0; anchors.fill: parent; focus: true\n"
                          "Keys.onEscapePressed: event => { backs += 1; event.accepted = true } }", QUrl());
        stack_.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(stack_) << component.errorString().toStdString();
        stack_->setParentItem(view_.contentItem());
        view_.rootObject()->setParentItem(stack_.get());
        view_.requestActivate();
        // Items in a window that is not active have no active focus, and the tests' focus checks
        // would fail.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view_));
        stack_->forceActiveFocus();
    }
    void TearDown() override {
        view_.rootObject()->setParentItem(view_.contentItem());
        stack_.reset();
        NoteDetailScreenTest::TearDown();
    }
    int backs() { return stack_->property("backs").toInt(); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The pause lets focus changes and bindings that the key set off take effect before the
        // next key or check.
        QTest::keyClick(&view_, k, modifiers);
        QTest::qWait(80);
    }
    bool opened(const char* name) { return eventually([&] { return object(name)->property("opened").toBool(); }); }
    bool closed(const char* name) { return eventually([&] { return !object(name)->property("visible").toBool(); }); }
    std::optional<Task> task() { return TaskWaiter::wait(rig.tasks.getTaskForNote("n")); }

    std::unique_ptr<QQuickItem> stack_;
};

TEST_P(NoteDialogsKeyboardTest, EachDialogTakesTheTypingAsItOpensTabMovesItAndEnterAnswers) {
    struct Case {
        const char* dialog;
        std::function<void()> open;
        QStringList fields;  // in Tab order, each with the Tabs that lead to it
        QList<int> tabs;
        std::function<bool()> answered;  // what Enter did
    };
    // The cases run in order on the same page and build on each other. The title is focused at
    // once and turns "Call" into "Callx", and the notes field is two Tabs on because the due row
    // lies between. Enter on the typed "x" gives the note its first tag, and accepting "beta" its
    // second, hence the counts 1 and 2.
    const Case cases[] = {
        {"create_task_dialog", [&] { page_->editTask(); }, {"task_title_field", "task_notes_field"}, {0, 2},
         [&] { return task() && task()->title == "Callx" && task()->notes == QStringLiteral("y"); }},
        {"tag_selector_dialog", [&] { page_->openTagSelector(); }, {"tag_selector_search"}, {0},
         [&] { return TaskWaiter::wait(rig.tags.getTagsForNote("n")).size() == 1; }},
        {"tag_suggestions_dialog",
         [&] {
             QMetaObject::invokeMethod(object("tag_suggestions_dialog"), "show", Q_ARG(QVariant, QVariantList{}),
                                       Q_ARG(QVariant, QStringList{"beta"}));
         },
         {}, {}, [&] { return TaskWaiter::wait(rig.tags.getTagsForNote("n")).size() == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        c.open();
        ASSERT_TRUE(opened(c.dialog));
        const QStringList typed{"x", "y"};
        for (int i = 0; i < c.fields.size(); ++i) {
            for (int t = 0; t < c.tabs[i]; ++t) key(Qt::Key_Tab);
            EXPECT_TRUE(item(c.fields[i])->hasActiveFocus()) << c.fields[i].toStdString();
            typeText(typed[i]);
        }
        // Checked once more after all typing, so that a letter which landed in the wrong field
        // shows up.
        for (int i = 0; i < c.fields.size(); ++i)
            EXPECT_TRUE(item(c.fields[i])->property("text").toString().endsWith(typed[i])) << c.fields[i].toStdString();
        key(Qt::Key_Return);
        EXPECT_TRUE(eventually(c.answered));
        EXPECT_TRUE(closed(c.dialog)) << "Enter left it open";
        EXPECT_EQ(backs(), 0);
    }
}

TEST_P(NoteDialogsKeyboardTest, EscOverTheDatePickerClosesThePickerOnlyAndTheNextEscTheDialog) {
    page_->editTask();
    ASSERT_TRUE(opened("create_task_dialog"));
    click(item("task_due_row"));
    QQuickItem* grid = item("task_due_picker_grid");
    ASSERT_TRUE(eventually([&] { return grid->isVisible(); }));
    QTest::qWait(300);
    key(Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return !grid->isVisible(); }));
    // Leaves time for the dialog to close wrongly along with the picker, as its exit would
    // otherwise still be running when it is checked.
    QTest::qWait(300);
    EXPECT_TRUE(object("create_task_dialog")->property("visible").toBool()) << "the task dialog closed with the picker";
    EXPECT_EQ(backs(), 0);
    key(Qt::Key_Escape);
    ASSERT_TRUE(closed("create_task_dialog"));
    EXPECT_EQ(backs(), 0) << "the page went back with the dialog";
    // With no popup left the key must arrive. This also shows that the counter works, without
    // which the zeros above would prove nothing.
    key(Qt::Key_Escape);
    EXPECT_EQ(backs(), 1);
}

// The calendar without the mouse: the due row opened from the keyboard, the arrows move
// the day (a week up and down), Page Up and Page Down a month, never past the days it
// offers; Enter picks the day; Esc closes the calendar alone and the next Esc the dialog.
TEST_P(NoteDialogsKeyboardTest, TheDatePickersDayIsMovedWithTheArrowsAndPickedWithEnter) {
    const QDate today = QDate::currentDate();
    const LocaleFormat format = scope_.current().formats();
    QObject* picker = object("task_due_picker");
    QQuickItem* row = item("task_due_row");
    ASSERT_TRUE(picker && row);
    const auto shownMonth = [&] { return item("task_due_picker_month")->property("text").toString(); };
    // The calendar's day and a day from today, written alike for the failure's message.
    const auto selected = [&] { return picker->property("selected").toDate().toString(Qt::ISODate).toStdString(); };
    const auto day = [&](int fromToday) { return today.addDays(fromToday).toString(Qt::ISODate).toStdString(); };
    // From the title, Tab leads to the due row; a closed calendar gives the keys back to it.
    const auto openPicker = [&] {
        // Tab is pressed only on the first way in. After the calendar has closed, the due row must
        // already have the keys, and the assertion that follows tests just that.
        if (item("task_title_field")->hasActiveFocus()) key(Qt::Key_Tab);
        ASSERT_TRUE(row->hasActiveFocus()) << "the due row does not have the keys";
        key(Qt::Key_Return);
        ASSERT_TRUE(opened("task_due_picker"));
        QTest::qWait(200);
    };
    page_->editTask();
    ASSERT_TRUE(opened("create_task_dialog"));

    openPicker();
    EXPECT_EQ(shownMonth(), format.monthYear(today));
    struct Step {
        Qt::Key key;
        int days;  // where the day stands after it, from today
    };
    // The calendar starts on today because the task has no due date. Left and Right move by one
    // and Up and Down by seven, so Down from day 2 gives 9 and Up from day 8 gives 1. The heading
    // is compared each time, as a step may cross into another month.
    for (const Step step : {Step{Qt::Key_Right, 1}, Step{Qt::Key_Right, 2}, Step{Qt::Key_Down, 9}, Step{Qt::Key_Left, 8},
                            Step{Qt::Key_Up, 1}, Step{Qt::Key_Down, 8}}) {
        key(step.key);
        EXPECT_EQ(selected(), day(step.days)) << "after key " << step.key;
        EXPECT_EQ(shownMonth(), format.monthYear(today.addDays(step.days)));
    }
    key(Qt::Key_PageDown);
    EXPECT_EQ(shownMonth(), format.monthYear(today.addDays(8).addMonths(1)));
    key(Qt::Key_PageUp);
    // A month forward and back need not return to the same day, since the day is cut to the length
    // of the shorter month: 31 January goes to 28 February and from there to 28 January. The
    // expected date makes the same two moves instead of assuming today plus 8.
    EXPECT_EQ(selected(), today.addDays(8).addMonths(1).addMonths(-1).toString(Qt::ISODate).toStdString());
    // Esc: the calendar closes alone and the day stays unchosen.
    key(Qt::Key_Escape);
    ASSERT_TRUE(closed("task_due_picker"));
    EXPECT_TRUE(object("create_task_dialog")->property("visible").toBool()) << "the task dialog closed with the picker";
    EXPECT_EQ(row->property("title").toString(), scope_.current().noDueDate());

    // Enter picks the day the arrows reached.
    openPicker();
    // Nothing was chosen before, so the calendar starts on today again: 1 + 1 + 7 = 9 days on.
    for (const Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}) key(k);
    key(Qt::Key_Return);
    ASSERT_TRUE(closed("task_due_picker"));
    EXPECT_TRUE(object("create_task_dialog")->property("visible").toBool()) << "Enter in the calendar closed the dialog";
    EXPECT_EQ(row->property("title").toString(), format.date(today.addDays(9)));

    // A year back is as far as it goes.
    openPicker();
    // Fourteen months back from the chosen day, nine days ahead, lies beyond the 365 days offered,
    // so the last presses have to stop at the limit instead of passing it or being ignored short
    // of it.
    for (int i = 0; i < 14; ++i) key(Qt::Key_PageUp);
    EXPECT_EQ(selected(), day(-365));
    key(Qt::Key_Left);
    EXPECT_EQ(selected(), day(-365));
    key(Qt::Key_Return);
    ASSERT_TRUE(closed("task_due_picker"));
    EXPECT_EQ(row->property("title").toString(), format.date(today.addDays(-365)));
    click(item("task_confirm_button"));
    // The first and earliest day on offer is stored like any other picked day, due at 23:59.
    ASSERT_TRUE(eventually([&] { return task() && task()->dueDate == QDateTime(today.addDays(-365), QTime(23, 59)); }));
    EXPECT_EQ(backs(), 0);

    // Esc over the calendar, then over the dialog: the page stays.
    page_->editTask();
    ASSERT_TRUE(opened("create_task_dialog"));
    openPicker();
    key(Qt::Key_Escape);
    ASSERT_TRUE(closed("task_due_picker"));
    key(Qt::Key_Escape);
    ASSERT_TRUE(closed("create_task_dialog"));
    EXPECT_EQ(backs(), 0) << "the page went back with the dialog";
}

INSTANTIATE_TEST_SUITE_P(English, NoteDialogsKeyboardTest, ::testing::Values("en"));

// Where things stand on the page at the smallest window and a usual one, in English,
// German and French: the record button beside the sections, never over them; the menu
// inside the window with every entry whole; the sheets at their shares of the window;
// the tag suggestions with their icons and the "exists" badge.
class NoteDetailLooksTest : public NoteDetailScreenTest {
protected:
    QString lang() const { return QString::fromLatin1(GetParam()); }
    // The item's rectangle in window coordinates, so that items with different parents can be
    // compared with each other and with windowRect().
    static QRectF sceneRect(const QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }
    QRectF windowRect() const { return QRectF(0, 0, view_.width(), view_.height()); }
    // The page of `noteId` in a window of `size`, after the page shown before has closed.
    void reopenPage(const QString& noteId, QSize size) {
        if (page_) {
            TaskWaiter::wait(page_->closeAsync());
            closedPages_.push_back(std::move(page_));
        }
        openPage(noteId, size);
    }
    // The texts and controls of the sections that the record button's rectangle covers
    // where they are drawn (inside the page's scrolling view).
    QStringList coveredByRecordButton() {
        QQuickItem* fab = item("note_quick_record_button");
        QQuickItem* scroller = item("note_page_scroller");
        // A non-empty list makes the callers' comparison with an empty one fail. Returning nothing
        // here would let a page without the button or the scroller pass.
        if (!fab || !scroller) return {"no record button or no page scroller"};
        const QRectF button = sceneRect(fab), viewport = sceneRect(scroller);
        QList<QQuickItem*> parts = ScreenTextAudit::textItems(scroller);
        // Controls that the search for texts would miss. One that is not drawn for the note is
        // simply left out.
        for (const char* name : {"note_delete_button", "note_keep_audio_checkbox", "note_play_button", "note_player_slider"})
            if (QQuickItem* found = findDrawnItem(scroller, QString::fromLatin1(name))) parts << found;
        QStringList covered;
        for (QQuickItem* part : parts) {
            // Only the part inside the scroller's viewport counts. A text from 680 to 720 with a
            // viewport that ends at 690 takes part with its upper 10 px, and one scrolled out of
            // view has an empty rectangle and cannot be covered.
            const QRectF drawn = sceneRect(part).intersected(viewport);
            if (!drawn.isEmpty() && drawn.intersects(button)) covered << ScreenTextAudit::describe(part);
        }
        return covered;
    }
};

struct WindowSize {
    QSize size;
    const char* name;
};
// The name goes into the failure trace and the picture's file name, so each size keeps its own
// picture.
const WindowSize kWindowSizes[] = {{QSize(900, 700), "900x700"}, {QSize(600, 500), "600x500"}};

TEST_P(NoteDetailLooksTest, TheRecordButtonCoversNothingOfTheSectionsWhereverThePageIsScrolled) {
    fullNote();
    for (const WindowSize& w : kWindowSizes) {
        SCOPED_TRACE(w.name);
        reopenPage("full", w.size);
        QQuickItem* scroller = item("note_page_scroller");
        ASSERT_TRUE(scroller);
        // The farthest scroll position, or 0 when the page fits. Content of 1500 in a view of 600
        // gives 900, so the three shares stand at 0, 450 and 900.
        const qreal most = std::max(0.0, scroller->property("contentHeight").toReal() - scroller->height());
        for (const qreal share : {0.0, 0.5, 1.0}) {
            scroller->setProperty("contentY", most * share);
            QTest::qWait(80);
            EXPECT_EQ(coveredByRecordButton(), QStringList()) << "scrolled to " << share;
        }
        checkPicture(QStringLiteral("note_detail_scrolled_end_%1_%2").arg(w.name, lang()));
    }
}

TEST_P(NoteDetailLooksTest, TheMenuOpensInsideTheWindowWithEveryEntryWhole) {
    fullNote();
    for (const WindowSize& w : kWindowSizes) {
        SCOPED_TRACE(w.name);
        reopenPage("full", w.size);
        // Opened by a real click on its button, because where the menu comes up is what the test
        // is about.
        click(item("note_menu_button"));
        QObject* menu = object("note_menu");
        ASSERT_TRUE(menu);
        ASSERT_TRUE(eventually([&] { return menu->property("opened").toBool(); }));
        QTest::qWait(250);
        int entries = 0;
        for (const char* value : {"pin", "moveToProject", "archive", "export", "createTask", "deleteAudio", "delete"}) {
            QQuickItem* entry = findDrawnItem(view_.contentItem(), QStringLiteral("note_menu_") + value);
            ASSERT_TRUE(entry) << value;
            ++entries;
            EXPECT_TRUE(windowRect().contains(sceneRect(entry))) << value << " reaches outside the window";
            auto* label = entry->property("contentItem").value<QQuickItem*>();
            ASSERT_TRUE(label) << value;
            EXPECT_FALSE(label->property("truncated").toBool()) << value << " is cut: " << label->property("text").toString().toStdString();
            // The natural width of the label must fit the room it has, with half a pixel for
            // rounding. This holds by itself for content without a `truncated` property, which
            // would read as false above.
            EXPECT_LE(label->implicitWidth(), label->width() + 0.5) << value;
        }
        EXPECT_EQ(entries, 7);
        checkPicture(QStringLiteral("note_detail_menu_%1_%2").arg(w.name, lang()));
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_TRUE(eventually([&] { return !menu->property("visible").toBool(); }));
    }
}

TEST_P(NoteDetailLooksTest, TheRewriteResultOpensAtSeventyPercentOfTheWindow) {
    fullNote();
    for (const WindowSize& w : kWindowSizes) {
        SCOPED_TRACE(w.name);
        reopenPage("full", w.size);
        QObject* sheet = object("rewrite_result_sheet");
        ASSERT_TRUE(sheet);
        QMetaObject::invokeMethod(sheet, "show", Q_ARG(QVariant, QStringLiteral("Beta ships on Friday.")),
                                  Q_ARG(QVariant, QStringLiteral("📝")), Q_ARG(QVariant, QStringLiteral("Memo")));
        ASSERT_TRUE(eventually([&] { return sheet->property("opened").toBool(); }));
        QTest::qWait(250);
        // Measured as a share, so the same check serves both windows: 490 px of 700 and 350 px of
        // 500.
        EXPECT_NEAR(sheet->property("height").toReal() / view_.height(), 0.7, 0.01);
        checkPicture(QStringLiteral("note_detail_rewrite_result_%1_%2").arg(w.name, lang()));
        QMetaObject::invokeMethod(sheet, "close");
        ASSERT_TRUE(eventually([&] { return !sheet->property("visible").toBool(); }));
    }
}

TEST_P(NoteDetailLooksTest, TagSuggestionsShowTheSparkleTheButtonIconsAndTheExistsBadge) {
    fullNote();
    openPage("full", QSize(900, 700));
    // The note carries "release" and "team"; the model proposes one of them in another case.
    QVariantList existing;
    for (const TagModel& tag : TaskWaiter::wait(rig.tags.getAllTags()))
        existing << QVariantMap{{"id", tag.id}, {"name", tag.name}, {"color", QColor::fromRgba(tag.colorValue()).name(QColor::HexArgb)}};
    ASSERT_FALSE(existing.isEmpty());
    // "Release" differs from the stored "release" only in its capital, while "planning" is not
    // stored at all. Both outcomes of the comparison are checked below.
    const QVariant suggested = QStringList{"Release", "planning"};
    QObject* dialog = object("tag_suggestions_dialog");
    QMetaObject::invokeMethod(dialog, "show", Q_ARG(QVariant, QVariant(existing)), Q_ARG(QVariant, suggested));
    ASSERT_TRUE(eventually([&] { return dialog->property("opened").toBool(); }));
    QTest::qWait(200);
    QQuickItem* root = view_.contentItem();
    QQuickItem* sparkle = findDrawnItem(root, "tag_suggestions_icon");
    ASSERT_TRUE(sparkle) << "no sparkle icon by the title";
    EXPECT_EQ(sparkle->property("name").toString(), "auto_awesome");
    for (const char* button : {"tag_suggestions_all", "tag_suggestions_none"}) {
        QQuickItem* b = findDrawnItem(root, QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        QQuickItem* content = b->property("contentItem").value<QQuickItem*>();
        ASSERT_TRUE(content) << button;
        bool hasIcon = false;
        // Compares only the beginning, since the two buttons may carry different variants of the
        // check box glyph.
        for (QQuickItem* child : content->childItems()) hasIcon = hasIcon || child->property("name").toString().startsWith("check_box");
        EXPECT_TRUE(hasIcon) << button << " has no icon";
    }
    EXPECT_TRUE(findDrawnItem(root, "tag_suggestions_apply_icon")) << "the apply button has no icon";
    EXPECT_TRUE(findDrawnItem(root, "tag_suggestions_exists_Release")) << "an existing tag in another case is marked";
    EXPECT_FALSE(findDrawnItem(root, "tag_suggestions_exists_planning")) << "a new tag is not";
    checkPicture("note_detail_tag_suggestions_existing_" + lang());
}

// The date picker over the task dialog darkens the window further, never lighter, and its
// weekday row is light on the dark sheet with every name inside its column, also in Polish.
TEST_P(NoteDetailLooksTest, TheDatePickerDarkensTheWindowAndItsWeekdaysAreReadable) {
    fullNote();
    for (const WindowSize& w : kWindowSizes) {
        SCOPED_TRACE(w.name);
        reopenPage("full", w.size);
        page_->editTask();
        QObject* dialog = object("create_task_dialog");
        ASSERT_TRUE(eventually([&] { return dialog->property("opened").toBool(); }));
        QTest::qWait(300);
        // A point near the lower left corner, away from the dialog, where only the page under the
        // dimming layers is seen. Its grey value is taken before and after the picker opens, and a
        // larger one afterwards would mean a lighter window.
        const QPoint corner(4, view_.height() - 4);
        const int before = qGray(view_.grabWindow().pixel(corner));
        click(item("task_due_row"));
        QObject* picker = view_.contentItem()->findChild<QObject*>("task_due_picker");
        // Depending on who owns the picker it hangs below the window's content or below the
        // dialog, so the second place is tried when the first gives nothing.
        if (!picker) picker = dialog->findChild<QObject*>("task_due_picker");
        ASSERT_TRUE(picker);
        ASSERT_TRUE(eventually([&] { return picker->property("opened").toBool(); }));
        QTest::qWait(300);
        EXPECT_LE(qGray(view_.grabWindow().pixel(corner)), before) << "the picker washed the window lighter";
        checkPicture(QStringLiteral("note_detail_date_picker_%1_%2").arg(w.name, lang()));
        for (const char* locale : {"pl_PL", "fr_FR", "de_DE"}) {
            // Changes only the calendar's locale, so weekday names of other lengths are tried
            // without another run of the page in that language.
            picker->setProperty("calendarLocale", QVariant::fromValue(QLocale(QString::fromLatin1(locale))));
            QTest::qWait(150);
            QQuickItem* row = findDrawnItem(view_.contentItem(), "task_due_picker_weekdays");
            ASSERT_TRUE(row);
            int names = 0;
            for (QQuickItem* label : ScreenTextAudit::textItems(row)) {
                ++names;
                // Above the middle of the 0 to 255 range counts as light enough for the dark
                // sheet.
                EXPECT_GT(qGray(label->property("color").value<QColor>().rgb()), 128) << locale << " weekday drawn dark";
                EXPECT_LE(label->property("paintedWidth").toReal(), label->width() + 0.5)
                    << locale << " " << label->property("text").toString().toStdString() << " runs into its neighbour";
            }
            // Without the count a row with no labels would pass, as the loop above would have
            // nothing to check.
            EXPECT_EQ(names, 7) << locale;
        }
        QMetaObject::invokeMethod(picker, "close");
        QMetaObject::invokeMethod(dialog, "close");
        // Both popups are told to close, and the dialog must have gone before the next size closes
        // this page and opens another.
        ASSERT_TRUE(eventually([&] { return !dialog->property("visible").toBool(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, NoteDetailLooksTest, ::testing::Values("en", "de", "fr"));

}  // namespace

}  // namespace quillora::test
