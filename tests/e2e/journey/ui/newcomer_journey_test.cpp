// A newcomer's whole road through the real window, from a fresh profile: the first-run
// pages, the provider sheet and its way to the settings, a key, a recording made with the
// window's button over a scripted microphone and transcribed by a loopback server that
// answers as OpenAI does, the note page with its summary, a tag and a task, search, the
// projects page and an archive export, and a back-up saved from the settings and restored. Every control is
// found by its key and checked to be on the topmost page, visible and uncovered before it
// is clicked, as a person can only click what they see; each step leaves a picture in
// build/screenshots/journey_NN_<step>_en.png.
#include <QClipboard>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <utility>
#include <gtest/gtest.h>

#include "app/bootstrap/app_bootstrap.h"
#include "app/navigation/navigator.h"
#include "app/quillora_app.h"
#include "core/database/app_database.h"
#include "core/database/sql_connection.h"
#include "core/helpers/file_picker.h"
#include "app/providers/app_host.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "app/providers/settings_providers.h"
#include "core/services/audio/settings_recorder_settings.h"
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"
#include "core/services/settings/settings_service.h"
#include "core/testing/app_keys.h"
#include "core/utils/logger.h"
#include "core/widgets/shared_widgets.h"
#include "fakes/fake_audio_recorder_platform.h"
#include "fakes/scripted_save_file_dialog.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "l10n/l10n_scope.h"
#include "servers/llm_provider_replies.h"
#include "servers/stt_provider_server.h"
#include "support/item_finder.h"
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

const QString kKey = QStringLiteral("sk-journey-key-0123456789abcdef");
const QString kTranscript = QStringLiteral("call the bank tomorrow about the loan");
const QString kSummary = QStringLiteral("Call the bank about the loan.");
const QString kTaskTitle = QStringLiteral("Call the bank");

// The restore's file chooser: it answers with the file the back-up wrote.
class ScriptedFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) override {
        asked << extensions.join(',');
        co_return std::as_const(answer);
    }
    std::optional<QString> answer;
    QStringList asked;
};

class NewcomerJourney : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([this](const QString& line) { lines << line; });
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(openai.listen());
        openai.setHandler([](const LoopbackHttpServer::Request& request) {
            if (request.path().endsWith("/audio/transcriptions")) return SttProviderServer::whisperSuccess(kTranscript);
            if (LlmProviderReplies::isModelList(request))
                return LlmProviderReplies::modelList(LLMProvider::openai, {"gpt-4o-mini"});
            return LlmProviderReplies::chat(LLMProvider::openai, kSummary);
        });
        ASSERT_TRUE(groq.listen());
        groq.respondAlways(LoopbackHttpServer::Response::json(401, "{}"));
        // The installation's service addresses: the loopback servers, set before the start.
        for (const auto& [key, url] : {std::pair{ServiceEndpoints::openAiKey, openai.baseUrl()},
                                       std::pair{ServiceEndpoints::groqKey, groq.baseUrl()}})
            TaskWaiter::wait(database.db().setSetting(key, url.toString()));

        container.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(&database.db(), [](AppDatabase*) {}));
        // The machine has no microphone: the application's recorder over a scripted one.
        container.overrideWith(audioRecorderServiceProvider, [this](ProviderContainer& c) {
            auto settings = std::make_shared<SettingsRecorderSettings>(&c.read(settingsServiceProvider));
            auto* recorder = new AudioRecorderService(std::unique_ptr<AudioRecorderPlatform>(microphone),
                                                      &c.read(elevenLabsRealtimeTranscriptionServiceProvider),
                                                      settings.get(), [this]() -> QCoro::Task<QString> {
                                                          co_return recordings.path();
                                                      });
            return std::shared_ptr<AudioRecorderService>(recorder, [settings](AudioRecorderService* r) { delete r; });
        });
        // The save dialog answers as a person pressing Save at once: the proposed name in the
        // proposed folder.
        container.overrideWithValue(saveFileDialogProvider,
                                    std::shared_ptr<SaveFileDialog>(&saveDialog, [](SaveFileDialog*) {}));
        container.overrideWithValue(filePickerProvider, std::shared_ptr<FilePicker>(&filePicker, [](FilePicker*) {}));
        // The runner's seam for "Restart now": the request is counted.
        auto host = std::make_shared<AppHost>();
        host->executableDir = QCoreApplication::applicationDirPath();
        host->requestRestart = [this] { ++restarts; };
        container.overrideWithValue(appHostProvider, host);

        AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
        TaskWaiter::wait(bootstrap.run());

        SharedWidgets::registerQmlTypes();
        l10n.attachTo(view.engine());
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 800);
        app = std::make_unique<QuilloraApp>(container, l10n);
        view.setInitialProperties({{"app", QVariant::fromValue<QObject*>(app.get())}});
        view.setSource(QUrl(QStringLiteral("qrc:/app/quillora_app.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready)
            << (view.errors().isEmpty() ? "" : view.errors().first().toString().toStdString());
        app->start(&view);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override {
        view.setSource(QUrl());
        app.reset();
        container.dispose();
        Logger::resetPrinter();
    }

    // ---- finding, checking and clicking, as a person would ----------------------------

    // The navigator whose pages the window shows now.
    Navigator& nav() { return app->showOnboarding() ? app->onboardingNavigator() : app->navigator(); }

    QQuickItem* item(const QString& name) { return findDrawnItem(view.contentItem(), name); }

    static QList<QQuickItem*> topFirst(QQuickItem* item) {
        QList<QQuickItem*> children = item->childItems();
        // Paint order: by z, then in the order of the children; the last one is drawn on top.
        std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
        std::reverse(children.begin(), children.end());
        return children;
    }
    static bool under(QQuickItem* item, const QPointF& scene) { return item->contains(item->mapFromScene(scene)); }

    // The item that a click at `scene` reaches: the topmost visible, enabled item there
    // that takes the left button. In the popup layer a popup, or the shade of a modal
    // one, stops the click even where nothing of it takes the button.
    static QQuickItem* clickTarget(QQuickItem* item, const QPointF& scene) {
        if (!item->isVisible() || !item->isEnabled()) return nullptr;
        const bool popupLayer = item->inherits("QQuickOverlay");
        for (QQuickItem* child : topFirst(item)) {
            if (QQuickItem* hit = clickTarget(child, scene)) return hit;
            if (popupLayer && child->isVisible() && under(child, scene)) return child;
        }
        if (!popupLayer && (item->acceptedMouseButtons() & Qt::LeftButton) && under(item, scene)) return item;
        return nullptr;
    }

    static QString describe(const QQuickItem* item) {
        QStringList path;
        for (const QQuickItem* p = item; p && path.size() < 6; p = p->parentItem())
            path << (p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
        return path.join(QStringLiteral(" < "));
    }

    // Whether `control` lies on the top page of the window's navigator, or in an open
    // popup of that page, is drawn, and is what a click on its centre reaches.
    ::testing::AssertionResult clickable(const QString& name) {
        QQuickItem* control = item(name);
        if (!control) return ::testing::AssertionFailure() << name.toStdString() << " is not on screen";
        if (control->width() <= 0 || control->height() <= 0)
            return ::testing::AssertionFailure() << name.toStdString() << " has no size";
        for (const QQuickItem* p = control; p; p = p->parentItem())
            if (p->opacity() < 0.05) return ::testing::AssertionFailure() << name.toStdString() << " is transparent";
        const QPointF centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
        if (!QRectF(0, 0, view.width(), view.height()).contains(centre))
            return ::testing::AssertionFailure() << name.toStdString() << " lies outside the window";
        QQuickItem* page = nav().currentPage();
        bool onTop = page && page->isAncestorOf(control);
        if (!onTop && page) {
            for (QObject* object : page->findChildren<QObject*>()) {
                if (!object->inherits("QQuickPopup") || !object->property("visible").toBool()) continue;
                auto* content = object->property("contentItem").value<QQuickItem*>();
                QQuickItem* popupItem = content ? content->parentItem() : nullptr;
                if (popupItem && popupItem->isAncestorOf(control)) onTop = true;
            }
        }
        if (!onTop)
            return ::testing::AssertionFailure() << name.toStdString() << " is not on the topmost page ("
                                                 << nav().currentRoute().toStdString() << ")";
        QQuickItem* hit = clickTarget(view.contentItem(), centre);
        if (hit && hit != control && !control->isAncestorOf(hit) && !hit->isAncestorOf(control))
            return ::testing::AssertionFailure() << name.toStdString() << " is covered by " << describe(hit).toStdString();
        return ::testing::AssertionSuccess();
    }

    // A person scrolls a control below the fold into view before clicking it.
    void scrollIntoView(QQuickItem* target) {
        for (QQuickItem* up = target->parentItem(); up; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable")) continue;
            const qreal top = target->mapToItem(up, QPointF(0, 0)).y();
            if (top < 0 || top + target->height() > up->height()) {
                const qreal contentY = up->property("contentY").toReal();
                up->setProperty("contentY", std::max<qreal>(0, contentY + top - up->height() / 3));
                QTest::qWait(100);
            }
            return;
        }
    }
    void click(const QString& name) {
        ASSERT_TRUE(waitFor([&] { return item(name) != nullptr; })) << name.toStdString() << " never showed";
        scrollIntoView(item(name));
        // A popup that is still fading in is not yet there for a person.
        waitFor([&] { return static_cast<bool>(clickable(name)); }, 3000);
        ASSERT_TRUE(clickable(name));
        QQuickItem* control = item(name);
        const QPointF centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTest::qWait(50);
    }
    void type(const QString& text) {
        for (const QChar c : text) QTest::keyClick(&view, c.toLatin1());
    }
    bool waitFor(const std::function<bool()>& done, int ms = 5000) {
        for (int waited = 0; waited < ms && !done(); waited += 10) QTest::qWait(10);
        return done();
    }
    bool waitForItem(const QString& name, int ms = 5000) {
        return waitFor([&] { return item(name) != nullptr; }, ms);
    }

    // The picture of one step, after the window has settled; its texts drawn and uncut.
    void picture(const QString& step) {
        QTest::qWait(350);
        ++pictures;
        const QString name = QStringLiteral("journey_%1_%2_en").arg(pictures, 2, 10, QLatin1Char('0')).arg(step);
        EXPECT_TRUE(saveScreenshot(view, name)) << name.toStdString();
        EXPECT_EQ(ScreenTextAudit::missingGlyphs(view.contentItem()).join('\n').toStdString(), "") << name.toStdString();
    }

    int pushesOf(const QString& route) const {
        return static_cast<int>(std::count_if(lines.cbegin(), lines.cend(), [&](const QString& line) {
            return line.startsWith(QStringLiteral("[NAV] push ") + route + QStringLiteral(" ("));
        }));
    }
    // Whether any popup of the home page is open.
    bool homePopupOpen() {
        QQuickItem* home = item(QStringLiteral("homeScreen"));
        if (!home) return false;
        for (QObject* object : home->findChildren<QObject*>())
            if (object->inherits("QQuickPopup") && object->property("visible").toBool()) return true;
        return false;
    }
    QList<LoopbackHttpServer::Request> chats() const {
        QList<LoopbackHttpServer::Request> out;
        for (const auto& request : openai.requests())
            if (request.path().endsWith("/chat/completions")) out << request;
        return out;
    }
    // A note's title as the file `path` holds it, read apart from the application.
    static QString noteTitle(const QString& path, const QString& id) {
        SqlConnection db = SqlConnection::open(path);
        return fromSql<QString>(db.scalar("SELECT title FROM notes WHERE id = ?", {toSql(id)}).value_or(SqlValue{}));
    }
    std::string said() const { return lines.mid(std::max<qsizetype>(0, lines.size() - 40)).join('\n').toStdString(); }

    SttProviderServer openai;
    LoopbackHttpServer groq;
    QTemporaryDir recordings;
    // Owned by the recorder once the container made it.
    FakeAudioRecorderPlatform* microphone = new FakeAudioRecorderPlatform();
    ScriptedSaveFileDialog saveDialog;
    ScriptedFilePicker filePicker;
    TestDatabase database;
    ProviderContainer container;
    L10nScope l10n{QStringLiteral("en")};
    QQuickView view;
    std::unique_ptr<QuilloraApp> app;
    QStringList lines;
    int pictures = 0;
    int restarts = 0;
};

}  // namespace

// One start-up per process: this program holds one test.
TEST_F(NewcomerJourney, FromTheFirstStartToABackUp) {
    SettingsService& settings = container.read(settingsServiceProvider);
    NotesRepository& notes = container.read(notesRepositoryProvider);

    // First start: the first-run pages.
    ASSERT_TRUE(waitForItem("onboardingScreen")) << said();
    picture("first_start");

    // "Skip": the home screen, and over it the provider sheet.
    click("onboarding-skip");
    ASSERT_TRUE(waitFor([&] { return !app->showOnboarding() && app->navigator().currentRoute() == "home"; })) << said();
    ASSERT_TRUE(waitForItem("groqProviderPickerSheet")) << said();
    picture("provider_sheet");

    // "Open Settings": the settings above the home page, no sheet in sight.
    click("groqPickerOpenSettings");
    ASSERT_TRUE(waitFor([&] { return app->navigator().currentRoute() == "settings"; })) << said();
    ASSERT_TRUE(waitFor([&] { return item("groqProviderPickerSheet") == nullptr; })) << "the sheet stays over the settings";
    EXPECT_FALSE(homePopupOpen());
    picture("settings_over_sheet");

    // An OpenAI key typed into its field and saved.
    if (!waitForItem("settingsKey_openai", 1000)) click("settingsGroup_apiKeys_header");
    click("settingsKey_openai");
    type(kKey);
    ASSERT_TRUE(waitForItem("settingsDirtyMarker"));
    picture("openai_key_typed");
    click("settingsSave");
    ASSERT_TRUE(waitFor([&] { return TaskWaiter::wait(settings.getOpenAIApiKey()) == kKey; })) << said();
    ASSERT_TRUE(waitFor([&] { return item("settingsDirtyMarker") == nullptr; }));
    // OpenAI chosen as the voice engine too, if the key did not choose it.
    if (TaskWaiter::wait(settings.getTranscriptionProvider()) != TranscriptionProvider::openai) {
        if (!waitForItem("settingsProvider_openai", 1000)) click("settingsGroup_transcription_header");
        click("settingsProvider_openai");
        if (waitForItem("settingsDirtyMarker", 1000)) click("settingsSave");
        ASSERT_TRUE(waitFor([&] {
            return TaskWaiter::wait(settings.getTranscriptionProvider()) == TranscriptionProvider::openai;
        })) << said();
    }
    picture("openai_key_saved");

    // Back: the home page, the sheet closed, one settings page ever pushed, no question
    // asked over anything.
    click("pageHeaderBack");
    ASSERT_TRUE(waitFor([&] { return app->navigator().currentRoute() == "home"; })) << said();
    QTest::qWait(500);  // the start-up questions have had their turn
    EXPECT_EQ(item("groqProviderPickerSheet"), nullptr);
    EXPECT_FALSE(homePopupOpen()) << "a start-up question opened after the settings";
    EXPECT_EQ(pushesOf("settings"), 1);
    EXPECT_EQ(app->navigator().depth(), 1);
    picture("back_home");

    // A recording made with the window's button.
    ASSERT_TRUE(TaskWaiter::wait(notes.getAllNotes()).isEmpty());
    click("recordButton");
    ASSERT_TRUE(waitFor([&] { return microphone->recording; })) << microphone->calls.join(' ').toStdString();
    QTest::qWait(1100);
    picture("recording");
    {
        QFile file(microphone->path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4000, '\5'));
    }
    click("recordButton");
    ASSERT_TRUE(waitFor([&] { return !microphone->recording; }));

    // The card shows the transcript.
    std::optional<VoiceNote> note;
    ASSERT_TRUE(waitFor(
        [&] {
            const QList<VoiceNote> stored = TaskWaiter::wait(notes.getAllNotes());
            note = stored.isEmpty() ? std::nullopt : std::optional<VoiceNote>(stored.first());
            return note && note->transcript == kTranscript;
        },
        15000))
        << said();
    const QString card = AppKeys::noteCard(note->id);
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* text = item(card) ? findDrawnItem(item(card), QStringLiteral("noteText")) : nullptr;
        return text && text->property("text").toString() == kTranscript;
    })) << said();
    picture("card_transcript");

    // The note's page.
    click(card);
    ASSERT_TRUE(waitFor([&] { return app->navigator().currentRoute() == "noteDetail"; })) << said();
    picture("note_page");

    // "Summarize": the configured model server is asked and the summary shows.
    const qsizetype chatsBefore = chats().size();
    click("note_summarize_button");
    ASSERT_TRUE(waitFor([&] { return chats().size() > chatsBefore; }, 10000)) << "the summary never reached the loopback server";
    EXPECT_TRUE(chats()[chatsBefore].body.contains(kTranscript.toUtf8()));
    EXPECT_EQ(chats()[chatsBefore].header("authorization"), "Bearer " + kKey.toUtf8());
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* text = item("note_summary_text");
        return text && text->property("text").toString().contains(kSummary);
    }, 10000)) << said();
    picture("summary");

    // A tag, made in the tag chooser.
    click("note_add_tags_button");
    ASSERT_TRUE(waitForItem("tag_selector_search")) << said();
    click("tag_selector_search");
    type(QStringLiteral("bank"));
    click("tag_selector_create");
    // A tag made in the chooser is the note's at once; "Done" keeps it.
    ASSERT_TRUE(waitForItem("note_tag_bank")) << said();
    if (item("tag_selector_done")) click("tag_selector_done");
    ASSERT_TRUE(waitFor([&] { return item("tag_selector_search") == nullptr; })) << "the chooser stays open";
    ASSERT_TRUE(waitForItem("note_tag_bank")) << said();
    picture("tag_added");

    // A task, created from the note.
    click("note_menu_button");
    click("note_menu_createTask");
    ASSERT_TRUE(waitForItem("task_confirm_button", 10000)) << said();
    // The model's proposal is a text, not a task: the person types the task's title.
    if (item("task_title_field")->property("text").toString().isEmpty()) {
        click("task_title_field");
        type(kTaskTitle);
    }
    picture("task_dialog");
    click("task_confirm_button");
    ASSERT_TRUE(waitFor([&] {
        const auto task = TaskWaiter::wait(container.read(tasksRepositoryProvider).getTaskForNote(note->id));
        return task && task->title == kTaskTitle;
    })) << said();
    ASSERT_TRUE(waitForItem("note_task_title"));
    picture("task_created");

    // Back home; the search finds the note.
    click("pageHeaderBack");
    ASSERT_TRUE(waitFor([&] { return app->navigator().currentRoute() == "home"; })) << said();
    click("homeSearchButton");
    click("homeSearchField");
    type(QStringLiteral("bank"));
    ASSERT_TRUE(waitFor([&] { return item(card) != nullptr && item("homeSearchField") != nullptr; })) << said();
    picture("search");
    click("homeSearchButton");

    // The projects page; a project made there and exported.
    click("projectSelectorChip");
    ASSERT_TRUE(waitFor([&] { return app->navigator().currentRoute() == "projects"; })) << said();
    picture("projects_page");
    click("newProjectButton");
    click("projectNameField");
    type(QStringLiteral("Errands"));
    click("projectEditSubmit");
    QString projectId;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& project : TaskWaiter::wait(container.read(projectsRepositoryProvider).getAllProjects()))
            if (project.name == QStringLiteral("Errands")) projectId = project.id;
        return !projectId.isEmpty() && item("tileMore_" + projectId) != nullptr;
    })) << said();
    click("tileMore_" + projectId);
    click("projectExportEntry");
    picture("project_export_sheet");
    // As an archive: the one question (without the recordings), then the save dialog puts
    // the archive in the documents folder and the page says where.
    click("exportAsZipEntry");
    ASSERT_TRUE(waitForItem("includeAudioFiles")) << said();
    EXPECT_FALSE(item("includeAudioFiles")->property("checked").toBool());
    picture("project_archive_question");
    const qsizetype archiveSavesBefore = saveDialog.requests.size();
    click("confirmDialogConfirm");
    ASSERT_TRUE(waitFor([&] { return saveDialog.requests.size() > archiveSavesBefore; }, 15000)) << said();
    const auto archiveRequest = saveDialog.requests.last();
    EXPECT_EQ(archiveRequest.folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_TRUE(archiveRequest.fileName.endsWith(QStringLiteral(".zip"))) << archiveRequest.fileName.toStdString();
    const QString archive = QDir(archiveRequest.folder).filePath(archiveRequest.fileName);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(archive).size() > 0; }, 15000)) << archive.toStdString();
    {
        QFile saved(archive);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << archive.toStdString();
        EXPECT_EQ(saved.read(4), QByteArray("PK\x03\x04", 4)) << "not a zip archive: " << archive.toStdString();
    }
    const QString savedLine = l10n.current().fileSavedTo(archive);
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* text = item("snackbarText");
        return text && text->property("text").toString() == savedLine;
    }, 10000)) << "the page never said where the archive went; " << said();
    picture("project_exported");

    // The settings, a back-up, and that back-up restored.
    click("pageHeaderBack");
    ASSERT_TRUE(waitFor([&] { return app->navigator().currentRoute() == "home"; })) << said();
    click("homeOverflowButton");
    click("homeMenu_settings");
    ASSERT_TRUE(waitFor([&] { return app->navigator().currentRoute() == "settings"; })) << said();
    picture("settings");
    if (!waitForItem("settingsExportDatabase", 1000)) click("settingsGroup_advanced_header");
    const qsizetype savesBefore = saveDialog.requests.size();
    click("settingsExportDatabase");
    ASSERT_TRUE(waitFor([&] { return saveDialog.requests.size() > savesBefore; }, 15000)) << said();
    const QString backup = QDir(saveDialog.requests.last().folder).filePath(saveDialog.requests.last().fileName);
    EXPECT_EQ(saveDialog.requests.last().folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(backup).size() > 0; }, 15000)) << backup.toStdString();
    picture("backed_up");

    EXPECT_EQ(pushesOf("settings"), 2) << "one settings page for the key, one for the back-up";

    // The note changed after the back-up; the store file holds the change until the restore.
    const QString backedUpTitle = noteTitle(backup, note->id);
    const QString changedTitle = QStringLiteral("Changed after the back-up");
    ASSERT_NE(backedUpTitle, changedTitle);
    database.execute(QStringLiteral("UPDATE notes SET title = ? WHERE id = ?"), {toSql(changedTitle), toSql(note->id)});
    ASSERT_EQ(noteTitle(database.path(), note->id), changedTitle);

    // That back-up restored: the question comes first, and only a confirmed restore opens
    // the file chooser, which answers with the back-up.
    filePicker.answer = backup;
    click("settingsImportDatabase");
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* text = item("confirmDialogMessage");
        return text && text->property("text").toString() == l10n.current().importDatabaseWarning();
    })) << "the restore's question never showed; " << said();
    EXPECT_TRUE(filePicker.asked.isEmpty()) << "the file chooser opened before the question was answered";
    picture("restore_question");
    click("confirmDialogConfirm");
    ASSERT_TRUE(waitFor([&] { return !filePicker.asked.isEmpty(); }, 5000)) << said();
    // The restore's success: "Restart now" on the top page, uncovered.
    ASSERT_TRUE(waitForItem("dataTransferRestartNow", 15000)) << said();
    ASSERT_TRUE(waitFor([&] { return static_cast<bool>(clickable("dataTransferRestartNow")); }, 3000));
    EXPECT_TRUE(clickable("dataTransferRestartNow"));
    EXPECT_EQ(item("dataTransferRestartNow")->property("text").toString(), l10n.current().restartNow());
    EXPECT_EQ(noteTitle(database.path(), note->id), backedUpTitle) << "the store is not the back-up";
    picture("restored");
    // "Restart now" asks the runner for a new start.
    EXPECT_EQ(restarts, 0);
    click("dataTransferRestartNow");
    EXPECT_EQ(restarts, 1);
}

}  // namespace quillora::test
