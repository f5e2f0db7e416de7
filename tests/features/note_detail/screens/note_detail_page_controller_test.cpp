// The note page's view model against a real test database and a loopback model server:
// what the sections and the menu show, walking to neighbours, the actions with their
// messages, and what becomes of edits and recordings when the page closes.
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "support/unreachable_llm.h"

#include "core/services/llm/fake_llm_settings.h"
#include "core/services/llm/llm_model_list_cache.h"
#include "fakes/fake_audio_recorder_platform.h"
#include "fakes/fake_realtime_transcription_session.h"
#include "fakes/fake_recorder_settings.h"
#include "features/note_detail/screens/home_list_hooks.h"
#include "features/note_detail/screens/note_detail_fixture.h"
#include "features/notes/widgets/move_to_project_sheet_controller.h"
#include "core/notes/text/note_detail_format.h"
#include "features/note_detail/screens/note_detail_page_controller.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/note_model_work.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "l10n/l10n_delegate.h"
#include "l10n/locale_format.h"
#include "servers/llm_provider_replies.h"
#include "support/home_test_rig.h"
#include "fakes/fake_audio_player_platform.h"
#include "core/services/audio/audio_player_service.h"
#include "core/services/audio/player_notifier.h"
#include "servers/loopback_http_server.h"
#include "core/widgets/snackbar_queue.h"
#include "core/services/tts/fake_tts_settings.h"
#include "core/services/tts/tts_service.h"
#include "fakes/fake_system_speech_engine.h"
#include "core/helpers/share_utils.h"
#include "fakes/recording_share_sheet.h"
#include "support/scripted_password_dialog.h"

namespace quillora::test {

namespace {

// Stands in for the home list and writes each call down as a line of text, so that a test can look
// for "auto n" or "highlights". Its coroutines end without suspending, so no event loop is needed
// between a call and its record.
class RecordingHomeHooks : public HomeListHooks {
public:
    void addTranscribingNote(const QString& noteId) override { calls << "transcribing " + noteId; }
    QCoro::Task<void> refreshTaskHighlights() override {
        calls << "highlights";
        co_return;
    }
    QCoro::Task<AutoTranscribeResult> autoTranscribeIfEnabled(VoiceNote note) override {
        calls << "auto " + note.id;
        co_return answer;
    }
    QStringList calls;
    // What the next auto-transcription request is told. A test sets it before it stops a
    // recording, for instance to `noApiKey` to get the message about the missing key.
    AutoTranscribeResult answer = AutoTranscribeResult::enqueued;
};

// Builds a queue event as the page receives it. The note id is fixed to "n", so a test using it
// opens a note of that id.
TranscriptionStatus status(TranscriptionJobStatus kind, std::optional<QString> error = std::nullopt,
                           std::optional<QString> provider = std::nullopt) {
    TranscriptionStatus s;
    s.noteId = "n";
    s.status = kind;
    s.error = error;
    s.provider = provider;
    return s;
}

// One message signal of a page; the signal's third argument is not kept.
struct Said {
    QString text;
    QString kind;
};

class NoteDetailPageTest : public NoteDetailFixture {
protected:
    NoteDetailPageTest() {
        // The server has to listen before options() is called below, because the model endpoints
        // are built from its base URL.
        EXPECT_TRUE(server.listen());
        // The model list cache is shared by the whole process; cleared here, it brings no list
        // over from an earlier test.
        LLMModelListCache::clear();
        llmSettings->anthropicKey = QStringLiteral("test-key");
        auto platform = std::make_unique<FakeAudioRecorderPlatform>();
        // A borrowed pointer, taken before ownership moves into the recorder; it is valid as long
        // as `recorder` lives.
        mic = platform.get();
        recorder = std::make_unique<AudioRecorderService>(std::move(platform), &realtime, &recorderSettings,
                                                          [this]() -> QCoro::Task<QString> { co_return recordings.path(); });
        // Tasks proposed by the same loopback model.
        pageTasks = std::make_unique<TasksRepository>(t.db(), reminders, std::make_unique<LLMService>(llmSettings, options()),
                                                      [this]() -> SettingsService& { return settings; });
        // From here on services(), page() and `work` use the repository that has a model. The
        // fixture's own `tasks` stays usable for direct reads and writes, since both work on the
        // same database. The swap comes before `work` is built, as `work` is given the repository
        // it points to at that moment.
        tasksRepository = pageTasks.get();
        work = std::make_unique<NoteModelWork>(llm(), notes, *tasksRepository, settings, nullptr);
        // Looked up on each call, so the worker's messages follow the current value of `language`.
        work->setTexts([this] { return lookupL10n(language); });
        work->setMessageHost(&snackbars);
    }

    // Sends every provider to the loopback server. The retry waiter returns at once, so a repeated
    // request costs no waiting time, and the five-second limit leaves room for the 300 ms replies
    // some tests ask for.
    LLMServiceOptions options() {
        LLMServiceOptions o;
        o.endpoints = LLMEndpoints::allAt(server.baseUrl());
        o.defaultTimeout = std::chrono::seconds(5);
        o.retryWaiter = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        return o;
    }

    std::shared_ptr<LLMService> llm() { return std::make_shared<LLMService>(llmSettings, options()); }

    // By default over a controller whose first load has ended; `loaded` false opens the
    // page while the note is still being read.
    std::unique_ptr<NoteDetailPageController> page(const QString& noteId, NoteDetailPageController::Route route = {},
                                                   bool loaded = true) {
        // Controllers are kept until the fixture ends, so they outlive their pages. That lets a
        // test delete a page and still read the state of its controller, and makes
        // `controllers.back()` the controller of the page opened last.
        controllers.push_back(loaded ? loadedController(noteId)
                                     : std::make_unique<NoteDetailController>(noteId, services()));
        NoteDetailPageController::Dependencies d;
        d.controller = controllers.back().get();
        d.notes = &notes;
        d.tags = &tags;
        d.projects = &projects;
        d.tasks = tasksRepository;
        d.styles = &styles;
        d.settings = &settings;
        d.vault = &vault;
        d.database = &t.db();
        d.recorder = recorder.get();
        d.home = &home;
        d.work = work.get();
        d.copyText = [this](const QString& text) { clipboard = text; };
        d.l10n = [this] { return lookupL10n(language); };
        d.now = [this] { return t.now(); };
        d.snackbars = &snackbars;
        d.unlockVault = [this](QString password) { return unlockWith(password); };
        d.tts = tts.get();
        // Null unless a test has set `pagePlayer` before it calls page().
        d.player = pagePlayer;
        // Filled in here, so that a test passes a route with just the fields it cares about and
        // the id cannot differ from the controller's.
        route.noteId = noteId;
        auto p = std::make_unique<NoteDetailPageController>(std::move(d), route);
        // The page is also the context of the connection, so `said` gets nothing more once the
        // page is deleted; tests that delete it read `snackbars` instead.
        QObject::connect(p.get(), &NoteDetailPageController::message, p.get(),
                         [this](const QString& text, const QString& kind, const QString&) { said.push_back({text, kind}); });
        return p;
    }

    // The vault's own check: the right password opens the fake vault.
    QCoro::Task<bool> unlockWith(QString password) {
        // Counted before the check, so wrong passwords count too. The fake vault opens on the
        // right password alone, and a wrong one leaves its state as it was.
        ++unlockAttempts;
        const bool right = password == QLatin1String("right-password");
        if (right) vault.unlocked = true;
        co_return right;
    }
    int unlockAttempts = 0;

    QStringList texts() const {
        QStringList out;
        for (const Said& s : said) out << s.text;
        return out;
    }
    // The `value` of each entry in list order, so comparing the result checks the order as well as
    // the contents.
    QStringList values(const QVariantList& entries) const {
        QStringList out;
        for (const QVariant& e : entries) out << e.toMap().value("value").toString();
        return out;
    }
    // Writes a file of 2048 bytes into the recordings directory; the size test relies on that
    // length for its "2.0 kB".
    QString audioFile(const QString& name) {
        const QString path = recordings.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'a'));
        return path;
    }
    // Lets queued work of the page run for a moment.
    void settle(NoteDetailPageController* sender) {
        // Returns at the first `changed` signal or after 300 ms. The result is ignored on purpose:
        // a page that reports no change is no failure here.
        QSignalSpy spy(sender, &NoteDetailPageController::changed);
        spy.wait(300);
    }

    LoopbackHttpServer server;
    QString language = QStringLiteral("en");  // of the pages opened after it is set
    std::shared_ptr<FakeLlmSettings> llmSettings = std::make_shared<FakeLlmSettings>();
    WritingStyleRepository styles{t.db()};
    QTemporaryDir recordings;
    FakeRealtimeTranscriptionSession realtime;
    FakeRecorderSettings recorderSettings;
    // Not owned; it points into the platform held by `recorder`.
    FakeAudioRecorderPlatform* mic = nullptr;
    std::unique_ptr<AudioRecorderService> recorder;
    RecordingHomeHooks home;
    SnackbarQueue snackbars;
    // Has to be set before page(), which copies the pointer into the page's dependencies.
    PlayerNotifier* pagePlayer = nullptr;
    // Speech through a recording system voice.
    FakeSystemSpeechEngine* voice = nullptr;
    // `voice` is declared above this member, so its null initialiser has already run. The factory
    // sets it when the service creates its engine, and until then `voice` is null.
    std::unique_ptr<TtsService> tts = [this] {
        TtsServiceOptions options;
        options.pollInterval = std::chrono::milliseconds(5);
        options.systemEngine = [this]() -> std::unique_ptr<SystemSpeechEngine> {
            auto engine = std::make_unique<FakeSystemSpeechEngine>();
            voice = engine.get();
            return engine;
        };
        return std::make_unique<TtsService>(std::make_shared<FakeTtsSettings>(), std::move(options));
    }();
    // Declared before `work`, which refers to it; members are destroyed in reverse order, so the
    // worker goes first.
    std::unique_ptr<TasksRepository> pageTasks;
    std::vector<std::unique_ptr<NoteDetailController>> controllers;
    std::vector<Said> said;
    QString clipboard;
    // The owner of the pages' model work, which outlives every page.
    std::unique_ptr<NoteModelWork> work;
};

TEST(NoteDetailFormat, SizesTimesAndTheSlider) {
    // The recording's size in the units and separators of the page's language.
    QTemporaryDir dir;
    QFile file(dir.filePath("a.m4a"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 5 * 1048576 + 524288 is exactly 5.5 * 1048576 bytes, so the single decimal needs no rounding
    // and shows each language's separator.
    file.write(QByteArray(5 * 1048576 + 524288, 'x'));
    file.close();
    const struct {
        const char* language;
        const char* text;
    } sizes[] = {{"en", "5.5 MB"}, {"fr", "5,5 Mo"}, {"de", "5,5 MB"}, {"ru", "5,5 МБ"}};
    for (const auto& s : sizes)
        EXPECT_EQ(NoteDetailFormat::fileSizeOf(file.fileName(), LocaleFormat(s.language)).value_or(""),
                  QString::fromUtf8(s.text)) << s.language;
    // A missing file gives no value at all and not a size of zero.
    EXPECT_FALSE(NoteDetailFormat::fileSizeOf(dir.filePath("gone.m4a"), LocaleFormat("en")).has_value());

    using std::chrono::milliseconds;
    using std::chrono::seconds;
    // The two formats differ past an hour: elapsed() lets the minutes run on, so 3725 s is 62 min
    // 5 s and "62:05", while playerTime() splits off the hour and gives "1:02:05".
    EXPECT_EQ(NoteDetailFormat::elapsed(seconds(65)), "01:05");
    EXPECT_EQ(NoteDetailFormat::elapsed(seconds(3725)), "62:05");
    EXPECT_EQ(NoteDetailFormat::playerTime(seconds(65)), "01:05");
    EXPECT_EQ(NoteDetailFormat::playerTime(seconds(3725)), "1:02:05");
    // The maximum is at least 1 even for an unknown length of 0, so the slider's range is not
    // empty. Values are held between 0 and the length: 9000 of 5000 gives 5000, and -300 gives 0.
    EXPECT_EQ(NoteDetailFormat::sliderMaximum(milliseconds(0)), 1);
    EXPECT_EQ(NoteDetailFormat::sliderValue(milliseconds(0), milliseconds(0)), 0);
    EXPECT_EQ(NoteDetailFormat::sliderValue(milliseconds(9000), milliseconds(5000)), 5000);
    EXPECT_EQ(NoteDetailFormat::sliderValue(milliseconds(-300), milliseconds(5000)), 0);
}

TEST(NoteDetailFormat, DueDaysAreCalendarDaysAlsoAcrossAClockChange) {
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    using K = NoteDetailFormat::DueKind;
    // The spans in hours would mislead. From 00:30 on 29 March to 23:59 on the 30th is 46 h 29 min
    // and still tomorrow, while 23:30 on the 29th to 00:10 on the 31st is 24 h 40 min and already
    // later. One hour across midnight on 25 October is tomorrow too.
    const struct {
        QDateTime now;
        QDateTime due;
        K expected;
    } cases[] = {
        // 29 March 2026 has 23 hours in Berlin, 25 October 2026 has 25.
        {QDateTime(QDate(2026, 3, 29), QTime(0, 30), berlin), QDateTime(QDate(2026, 3, 30), QTime(23, 59), berlin), K::tomorrow},
        {QDateTime(QDate(2026, 3, 29), QTime(23, 30), berlin), QDateTime(QDate(2026, 3, 31), QTime(0, 10), berlin), K::later},
        {QDateTime(QDate(2026, 10, 25), QTime(23, 30), berlin), QDateTime(QDate(2026, 10, 26), QTime(0, 30), berlin), K::tomorrow},
        {QDateTime(QDate(2026, 10, 25), QTime(1, 0), berlin), QDateTime(QDate(2026, 10, 25), QTime(23, 59), berlin), K::today},
        {QDateTime(QDate(2026, 10, 25), QTime(1, 0), berlin), QDateTime(QDate(2026, 10, 24), QTime(23, 59), berlin), K::overdue},
    };
    // isNull() on this value later tells a variable that was unset from one that was empty, so the
    // environment can be put back exactly.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library reads TZ again on this call; without it the change might go unnoticed by local
    // time conversions.
    tzset();
    for (const auto& c : cases)
        EXPECT_EQ(int(NoteDetailFormat::dueKind(c.due, c.now)), int(c.expected)) << c.now.toString().toStdString();
    // The time zone belongs to the whole process, so it is restored before another test runs.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST_F(NoteDetailPageTest, TheSectionsFollowTheNoteAndTheDisplaySetting) {
    saveNote("bare", {.transcript = QString()});
    auto minimal = page("bare");
    EXPECT_FALSE(minimal->hasTranscript());
    EXPECT_FALSE(minimal->hasAudioPath());
    EXPECT_FALSE(minimal->hasTask());
    EXPECT_FALSE(minimal->summaryFirst());
    EXPECT_TRUE(minimal->fileSizeText().isEmpty());
    EXPECT_EQ(minimal->projectChip().value("kind"), "inbox");
    // Without a title the page names the note by its time. The note was stored with an age of 0
    // seconds, so its creation time is the database clock's now, and "H:mm" writes the hour
    // without a leading zero.
    EXPECT_EQ(minimal->displayTitle(), "Voice Note " + t.now().toString("H:mm"));

    // Set before the second page is opened, which is then expected to put the summary first.
    run(settings.setSummaryFirst(true));
    const QString path = audioFile("full.m4a");
    saveNote("full", {.title = QString("Full"), .transcript = QString("words"), .summary = QString("short")});
    run(notes.updateAudioPath("full", path));
    run(tasks.createTask("full", "Do it"));
    // The columns are written before page("full"), because the controller reads the row while
    // page() waits for the first load.
    t.execute("UPDATE notes SET transcription_provider = 'whisperLocal', transcription_language = 'sk' WHERE id = 'full'");
    auto full = page("full");
    full->open();
    // open() leaves work queued; the size and the source line are read after it has had a moment
    // to run.
    settle(full.get());
    EXPECT_TRUE(full->summaryFirst());
    EXPECT_TRUE(full->hasAudioPath());
    EXPECT_TRUE(full->hasTask());
    EXPECT_EQ(full->fileSizeText(), "2.0 kB");  // as English writes a kilobyte
    // The parts are joined by bullets and the stored language code "sk" is shown in capitals.
    EXPECT_EQ(full->transcriptFooter(), "Whisper (offline) • BASE • SK");
    full->close();
}

TEST_F(NoteDetailPageTest, TheSourceLineNamesWhatMadeTheNoteInWordsOfTheInterfaceLanguage) {
    struct Case {
        const char* provider;
        const char* language;
        const char* ui;
        const char* footer;
    };
    // A null language is stored as SQL NULL and leaves the last part of the line out. A provider
    // the page has no words for is shown as stored, like "someFutureEngine"; the others are named
    // in the interface's language or by their own name.
    const Case cases[] = {
        {"manual", nullptr, "en", "Text note"},
        {"synthesis", nullptr, "en", "Project synthesis"},
        {"rewrite", "fr", "en", "Rewritten in a style • FR"},
        {"systemStt", nullptr, "en", "System"},
        {"manual", nullptr, "de", "Textnotiz"},
        {"synthesis", nullptr, "de", "Projektsynthese"},
        {"rewrite", "fr", "de", "Im Stil umgeschrieben • FR"},
        {"whisperLocal", "sk", "de", "Whisper (offline) • BASE • SK"},
        {"manual", nullptr, "fr", "Note texte"},
        {"synthesis", nullptr, "fr", "Synthèse du projet"},
        {"rewrite", "de", "fr", "Réécrit dans un style • DE"},
        {"whisperLocal", nullptr, "fr", "Whisper (hors ligne) • BASE"},
        {"elevenlabs", nullptr, "fr", "ElevenLabs"},
        {"someFutureEngine", nullptr, "fr", "someFutureEngine"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a note of its own, n1 to n14, so no row carries columns over from the
        // case before.
        const QString id = QStringLiteral("n%1").arg(++n);
        saveNote(id, {.transcript = QString("words")});
        t.execute(QStringLiteral("UPDATE notes SET transcription_provider = '%1', transcription_language = %2 WHERE id = '%3'")
                      .arg(QString::fromLatin1(c.provider),
                           c.language ? QStringLiteral("'%1'").arg(QString::fromLatin1(c.language)) : QStringLiteral("NULL"),
                           id));
        // Set before page(), so that the page is created with the texts of this case's language.
        language = QString::fromLatin1(c.ui);
        auto p = page(id);
        p->open();
        settle(p.get());
        EXPECT_EQ(p->transcriptFooter(), QString::fromUtf8(c.footer)) << c.provider << " in " << c.ui;
        p->close();
    }
}

TEST_F(NoteDetailPageTest, TheMenuOfATrashedNoteHoldsRestoreAndDeleteOnly) {
    saveNote("n", {.transcript = QString("text")});
    run(notes.moveToTrash("n"));
    auto p = page("n");
    // The whole list is compared, so pin, move, archive and export must be absent and the two that
    // remain must come in this order.
    EXPECT_EQ(values(p->menuEntries()), (QStringList{"restore", "delete"}));
}

TEST_F(NoteDetailPageTest, TheMenuOffersTaskAndRecordingEntriesOnlyWhenTheyApply) {
    saveNote("plain", {.transcript = QString()});
    // An empty transcript and no recording leave the five basic entries. The page is a temporary
    // that goes at the end of this statement; its controller stays in `controllers`.
    EXPECT_EQ(values(page("plain")->menuEntries()), (QStringList{"pin", "moveToProject", "archive", "export", "delete"}));

    const QString path = audioFile("rec.m4a");
    saveNote("rec", {.transcript = QString("text")});
    run(notes.updateAudioPath("rec", path));
    auto p = page("rec");
    // With text and a recording, createTask and deleteAudio come in between export and delete.
    EXPECT_EQ(values(p->menuEntries()),
              (QStringList{"pin", "moveToProject", "archive", "export", "createTask", "deleteAudio", "delete"}));

    // Deleting the recording keeps the player (the path stays) but not the menu entry.
    run(p->confirmDeleteAudioAsync());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(p->hasAudioPath());
    EXPECT_FALSE(values(p->menuEntries()).contains("deleteAudio"));
    EXPECT_TRUE(p->fileSizeText().isEmpty());
    EXPECT_EQ(texts().last(), "Recording deleted");
}

TEST_F(NoteDetailPageTest, WalkingReadsTheFiltersListFromTheStore) {
    // Newest first: a1, a2, a3 archived; b is active.
    saveNote("a1", {.isArchived = true}, 10);
    saveNote("a2", {.isArchived = true}, 20);
    saveNote("a3", {.isArchived = true}, 30);
    saveNote("b", {}, 15);

    // Index 1 in a list of 3 has a neighbour on both sides. For the last note, 2 + 1 reaches the
    // length 3, so hasNext() is false there.
    auto p = page("a2", {.noteIndex = 1, .listLength = 3, .projectFilter = QString("__archive__")});
    EXPECT_TRUE(p->hasPrevious());
    EXPECT_TRUE(p->hasNext());
    QSignalSpy replaced(p.get(), &NoteDetailPageController::replaceRequested);
    QSignalSpy closed(p.get(), &NoteDetailPageController::closeRequested);
    // The page does not change its own note: it asks to be replaced and hands over the new id, the
    // list read from the store, the new index and the filter. From a2 at index 1 a step of +1
    // gives a3 at index 2.
    run(p->walkAsync(+1));
    ASSERT_EQ(replaced.count(), 1);
    EXPECT_EQ(replaced.at(0).at(0).toString(), "a3");
    EXPECT_EQ(replaced.at(0).at(1).toStringList(), (QStringList{"a1", "a2", "a3"}));
    EXPECT_EQ(replaced.at(0).at(2).toInt(), 2);
    EXPECT_EQ(replaced.at(0).at(3).toString(), "__archive__");
    // This page still shows a2, so a step back leads to a1 and not back from a3.
    run(p->walkAsync(-1));
    EXPECT_EQ(replaced.at(1).at(0).toString(), "a1");

    // At the end of the list nothing happens.
    auto last = page("a3", {.noteIndex = 2, .listLength = 3, .projectFilter = QString("__archive__")});
    EXPECT_FALSE(last->hasNext());
    QSignalSpy lastReplaced(last.get(), &NoteDetailPageController::replaceRequested);
    run(last->walkAsync(+1));
    EXPECT_EQ(lastReplaced.count(), 0);

    // Opened without a list (the tasks screen): the active notes; an archived note is not
    // among them, so the page closes.
    auto fromTasks = page("a1");
    EXPECT_FALSE(fromTasks->showNeighbours());
    QSignalSpy fromTasksClosed(fromTasks.get(), &NoteDetailPageController::closeRequested);
    run(fromTasks->walkAsync(+1));
    ASSERT_EQ(fromTasksClosed.count(), 1);
    EXPECT_FALSE(fromTasksClosed.at(0).at(0).toBool());
    // `closed` watches the first page: neither of its walks asked it to close.
    EXPECT_EQ(closed.count(), 0);
}

// A move into a locked project while the vault is closed asks for the vault first, in
// its dialog, which says a wrong password and stays open; cancelled, nothing moves and
// the page says so. Moved, the texts are sealed in the same write.
TEST_F(NoteDetailPageTest, AMoveIntoALockedProjectOpensTheVaultFirstOrMovesNothing) {
    // The project is locked by SQL right after it is made; the cases below then differ just in
    // what is typed into the vault's dialog.
    const ProjectModel secret = run(projects.createProject("Secret", "FF0000", "🔒"));
    t.execute(QStringLiteral("UPDATE projects SET is_locked = 1 WHERE id = '%1'").arg(secret.id));
    struct Case {
        const char* name;
        QStringList typed;
        bool moves;
        QString said;
    } cases[] = {
        {"cancelled", {""}, false, "The project is locked: nothing was moved"},
        {"wrong, then cancelled", {"wrong"}, false, "The project is locked: nothing was moved"},
        {"wrong, then right", {"wrong", "right-password"}, true, "Note moved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vault.unlocked = false;
        saveNote("n", {.title = QString("Door"), .transcript = QString("the code is 4711")});
        auto p = page("n");
        said.clear();
        unlockAttempts = 0;
        // Attached to the page's prompt before the move starts, so that it is there to answer when
        // the prompt opens.
        ScriptedPasswordDialog dialog(p->passwordPrompt(), c.typed);
        run(p->moveToAsync(secret.id));
        EXPECT_EQ(dialog.opened, 1) << "the move did not ask for the vault";
        EXPECT_EQ(dialog.closed, 1);
        EXPECT_EQ(dialog.rejections, c.typed.contains("wrong") ? QStringList{"vaultWrongPassword"} : QStringList());
        EXPECT_FALSE(dialog.openAtRejection.contains(false)) << "a wrong password closed the dialog";
        // Each submitted password costs one attempt: "wrong" alone makes 1, "wrong" followed by
        // "right-password" makes 2.
        EXPECT_EQ(unlockAttempts, int(c.typed.size()) - (c.typed.contains("") ? 1 : 0));
        EXPECT_EQ(texts(), QStringList{c.said});
        // Read straight from the database and not through the notes repository, so the texts are
        // seen as they are stored. After a move both title and transcript must be sealed; without
        // one they stay in clear and the note has no project.
        const Note row = *run(t.db().getNoteById("n"));
        EXPECT_EQ(row.projectId, c.moves ? std::optional<QString>(secret.id) : std::nullopt);
        EXPECT_EQ(VaultCipher::isEncrypted(row.transcriptRaw), c.moves);
        EXPECT_EQ(VaultCipher::isEncrypted(row.title), c.moves);
        // The page goes before its note is deleted, and the next round saves "n" again in clear
        // and without a project.
        p.reset();
        run(notes.permanentlyDelete("n"));
    }
}

TEST_F(NoteDetailPageTest, FailedMovesAndDeletionsSayErrorSavingAndKeepThePageOpen) {
    const ProjectModel target = run(projects.createProject("Work", "FF0000", "💼"));
    saveNote("n", {.transcript = QString("text")});
    auto p = page("n");
    QSignalSpy closed(p.get(), &NoteDetailPageController::closeRequested);
    // Two separate triggers, so that one kind of write can be allowed again while the other stays
    // blocked.
    failWrites("notes", "UPDATE");
    failWrites("notes", "DELETE");

    run(p->moveToAsync(target.id));
    run(p->deleteNoteAsync());
    EXPECT_EQ(closed.count(), 0);
    // Moving to the trash is an update, so that trigger has to go first; the one on DELETE stays
    // for the last step.
    t.execute("DROP TRIGGER fail_notes_UPDATE");
    run(notes.moveToTrash("n"));
    // The controller still holds the note as it was before the trash. Given the trashed one, the
    // page answers the next delete with the question about permanent deletion.
    controllers.back()->updateNote(*run(notes.getNoteById("n")));
    QSignalSpy confirm(p.get(), &NoteDetailPageController::confirmPermanentDeleteRequested);
    run(p->deleteNoteAsync());
    EXPECT_EQ(confirm.count(), 1);
    run(p->confirmPermanentDeleteAsync());
    EXPECT_EQ(closed.count(), 0);
    // One message each for the move, the first deletion and the permanent deletion.
    EXPECT_EQ(texts(), (QStringList{"Error saving: ", "Error saving: ", "Error saving: "}));
    for (const Said& s : said) EXPECT_EQ(s.kind, "error");
    EXPECT_TRUE(run(notes.getNoteById("n")).has_value());
}

TEST_F(NoteDetailPageTest, MovingToTheSameProjectOrTheInboxWithoutOneDoesNothing) {
    saveNote("n");
    auto p = page("n");
    // The note has no project, so choosing the inbox changes nothing and no message is shown.
    run(p->moveToAsync("__inbox__"));
    EXPECT_TRUE(said.empty());
    const ProjectModel target = run(projects.createProject("Work", "FF0000", "💼"));
    run(p->moveToAsync(target.id));
    EXPECT_EQ(texts(), QStringList{"Note moved"});
    EXPECT_EQ(p->projectChip().value("name"), "Work");
    // The note is already there, so the count of messages stays at the one from the first move.
    run(p->moveToAsync(target.id));
    EXPECT_EQ(said.size(), 1u);
}

TEST_F(NoteDetailPageTest, TheMoveSheetOffersTheProjectsButNotTheTrashAndMovesOnAChoice) {
    const ProjectModel work = run(projects.createProject("Work", "FF0000", "💼"));
    const ProjectModel home = run(projects.createProject("Home", "00FF00", "🏠"));
    saveNote("n", {.projectId = work.id});
    auto p = page("n");
    QSignalSpy sheet(p.get(), &NoteDetailPageController::moveSheetRequested);
    run(p->openMoveSheetAsync());
    ASSERT_EQ(sheet.count(), 1);
    // The signal carries the session as a plain QObject; the cast gives null for another type,
    // which the next line catches.
    auto* session = qobject_cast<MoveToProjectSheetController*>(sheet.at(0).at(0).value<QObject*>());
    ASSERT_TRUE(session);
    QSignalSpy loaded(session, &MoveToProjectSheetController::loadingChanged);
    // Loading may have ended already, and then no further signal would come and the wait would run
    // out.
    if (session->isLoading()) { ASSERT_TRUE(loaded.wait(2000)); }
    EXPECT_EQ(session->currentProjectIdText(), work.id);
    EXPECT_FALSE(session->inboxIsCurrent());
    QStringList ids;
    for (const ProjectModel& project : session->projects()) ids << project.id;
    EXPECT_TRUE(ids.contains(work.id));
    EXPECT_FALSE(ids.contains("system-trash-project"));

    session->choose(home.id);
    // choose() starts the move and returns, so the store is polled, with up to 100 waits of 10 ms
    // in which the event loop can carry the move on.
    for (int i = 0; i < 100 && run(notes.getNoteById("n"))->projectId != home.id; ++i) QTest::qWait(10);
    EXPECT_EQ(run(notes.getNoteById("n"))->projectId, home.id);
}

TEST_F(NoteDetailPageTest, ArchivingClosesThePageAndUnarchivingKeepsIt) {
    saveNote("n");
    auto p = page("n");
    QSignalSpy closed(p.get(), &NoteDetailPageController::closeRequested);
    run(p->toggleArchiveAsync());
    EXPECT_EQ(closed.count(), 1);
    // The same page is used again after its close request; the second toggle brings the note back
    // and adds no further request.
    run(p->toggleArchiveAsync());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(texts(), (QStringList{"Note archived", "Note unarchived"}));
}

TEST_F(NoteDetailPageTest, APageOpenedBeforeItsNoteLoadedFillsTheEditorsTheUserHasNotTypedInto) {
    saveNote("n", {.title = QString("Groceries"), .transcript = QString("buy milk"), .summary = QString("milk")});
    // The false opens the page without waiting for the load. Nothing has run the event loop yet,
    // so the fields are still empty and the typing below comes before the note.
    auto untouched = page("n", {}, false);
    auto typedInto = page("n", {}, false);
    ASSERT_TRUE(untouched->titleField().isEmpty());
    typedInto->setTitleField("My own title");
    // Connected before the event loop runs, so neither signal can be missed. The controllers lie
    // in the order in which their pages were opened.
    QSignalSpy firstLoaded(controllers[0].get(), &NoteDetailController::loadFinished);
    QSignalSpy secondLoaded(controllers[1].get(), &NoteDetailController::loadFinished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstLoaded.size() == 1 && secondLoaded.size() == 1; }, 5000));
    EXPECT_EQ(untouched->titleField(), "Groceries");
    EXPECT_EQ(untouched->transcriptField(), "buy milk");
    EXPECT_EQ(untouched->summaryField(), "milk");
    // What was typed is kept per field: the title stays, while the transcript and summary of the
    // same page are filled from the note.
    EXPECT_EQ(typedInto->titleField(), "My own title");
    EXPECT_EQ(typedInto->transcriptField(), "buy milk");
    EXPECT_EQ(typedInto->summaryField(), "milk");

    // Later changes of the note do not overwrite the editors on their own.
    untouched->setTitleField("Edited");
    controllers.front()->updateNote(run(notes.getNoteById("n"))->copyWith({.title = QString("Changed elsewhere")}));
    EXPECT_EQ(untouched->titleField(), "Edited");
}

TEST_F(NoteDetailPageTest, EditsOpenWhenThePageClosesAreSaved) {
    saveNote("n", {.title = QString("Old"), .transcript = QString("old text"), .summary = QString("old sum")});
    auto p = page("n");
    p->open();
    p->startTitleEdit();
    p->setTitleField("  New title ");
    p->startTranscriptEdit();
    p->setTranscriptField("new text");
    p->startSummaryEdit();  // opened, unchanged: nothing to write
    // Awaited, so the writes have ended before the note is read back. The open title is stored
    // trimmed, "  New title " becoming "New title".
    run(p->closeAsync());
    const auto stored = run(notes.getNoteById("n"));
    EXPECT_EQ(stored->title, QString("New title"));
    EXPECT_EQ(stored->transcript, QString("new text"));
    EXPECT_EQ(stored->summary, QString("old sum"));
    // Saving on close is silent, unlike a save from an editor, which shows a message.
    EXPECT_TRUE(said.empty());
}

TEST_F(NoteDetailPageTest, TheTitleEditorSavesTrimmedRefusesEmptyAndCancelRestores) {
    saveNote("n", {.title = QString("Old")});
    auto p = page("n");
    p->startTitleEdit();
    // Spaces trim to an empty title, which is refused: the message says so and the editor stays
    // open for another try.
    p->setTitleField("   ");
    run(p->saveFieldAsync(NoteDetailPageController::EditableField::title));
    EXPECT_TRUE(p->isEditing());
    p->setTitleField("typed");
    p->cancelTitleEdit();
    EXPECT_EQ(p->titleField(), "Old");
    EXPECT_FALSE(p->isEditing());
    p->startTitleEdit();
    // Trimmed, this equals the stored title. The editor closes without a message, which is why
    // `texts()` still holds just the earlier refusal.
    p->setTitleField(" Old ");
    run(p->saveFieldAsync(NoteDetailPageController::EditableField::title));
    EXPECT_FALSE(p->isEditing());
    EXPECT_EQ(texts(), QStringList{"Error saving: "});
    p->startTitleEdit();
    p->setTitleField(" Fresh ");
    run(p->saveFieldAsync(NoteDetailPageController::EditableField::title));
    EXPECT_EQ(texts().last(), "Title saved");
    EXPECT_EQ(run(notes.getNoteById("n"))->title, QString("Fresh"));
}

TEST_F(NoteDetailPageTest, SummaryAndTranscriptEditorsSaveTrimmedAndCancelRestores) {
    using Field = NoteDetailPageController::EditableField;
    saveNote("n", {.transcript = QString("old text"), .summary = QString("old sum")});
    auto p = page("n");
    p->startSummaryEdit();
    p->setSummaryField("typed");
    // Cancelling puts the stored text back into the field, so "typed" cannot reach a later save.
    p->cancelSummaryEdit();
    EXPECT_EQ(p->summaryField(), "old sum");
    p->startTranscriptEdit();
    p->setTranscriptField(" new text ");
    run(p->saveFieldAsync(Field::transcript));
    p->startSummaryEdit();
    p->setSummaryField(" new sum ");
    run(p->saveFieldAsync(Field::summary));
    EXPECT_EQ(texts(), (QStringList{"Transcript saved", "Saved!"}));
    const auto stored = run(notes.getNoteById("n"));
    EXPECT_EQ(stored->transcript, QString("new text"));
    EXPECT_EQ(stored->summary, QString("new sum"));
}

TEST_F(NoteDetailPageTest, AQuickRecordingRunningWhenThePageClosesIsStoppedAndSaved) {
    const ProjectModel project = run(projects.createProject("Work", "FF0000", "💼"));
    saveNote("n", {.projectId = project.id});
    auto p = page("n");
    p->open();
    // Starts the recording; the page is then closed without a second toggle, so stopping is left
    // to closeAsync().
    run(p->toggleQuickRecordingAsync());
    ASSERT_TRUE(p->isQuickRecording());
    run(p->closeAsync());
    EXPECT_TRUE(mic->calls.contains("stop"));
    // The recording becomes a note of the project that the open note belongs to, hence two notes
    // there.
    const QList<VoiceNote> inProject = run(notes.getNotesByProject(project.id));
    ASSERT_EQ(inProject.size(), 2);
    // Picked by id, so the test does not depend on the order of the list.
    const VoiceNote& recorded = inProject.first().id == "n" ? inProject.last() : inProject.first();
    EXPECT_TRUE(recorded.hasAudio());
    EXPECT_TRUE(QFile::exists(*recorded.audioPath));
    // The stored recording was also handed on for automatic transcription.
    EXPECT_TRUE(home.calls.contains("auto " + recorded.id));
}

TEST_F(NoteDetailPageTest, AStoppedQuickRecordingBecomesANoteOfTheCountedLength) {
    saveNote("n");
    auto p = page("n");
    p->open();
    run(p->toggleQuickRecordingAsync());
    // Set by hand in place of a recording of 65 seconds. The length comes from this counter and
    // not from the file: 65 s is shown as "1:05" and stored as 65000 ms.
    controllers.back()->setQuickRecordingDuration(std::chrono::seconds(65));
    // Has to be set before the next toggle, which stops the recording and asks the hook for an
    // answer.
    home.answer = AutoTranscribeResult::noApiKey;
    run(p->toggleQuickRecordingAsync());
    EXPECT_FALSE(p->isQuickRecording());
    EXPECT_EQ(texts(), (QStringList{"Saved! (1:05)", "Auto-transcribe: API key missing"}));
    const QList<VoiceNote> all = run(notes.getActiveNotes());
    ASSERT_EQ(all.size(), 2);
    for (const VoiceNote& note : all)
        if (note.id != "n") { EXPECT_EQ(note.duration.count(), 65000); }
}

TEST_F(NoteDetailPageTest, ASummaryIsStoredTitlesTheNoteAndNamesTheFallbackModel) {
    // With the Anthropic key gone and a Groq key present, the request falls to Groq, so the
    // handler answers in that provider's format.
    llmSettings->anthropicKey.reset();
    llmSettings->groqKey = QStringLiteral("g");
    int calls = 0;
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        ++calls;
        // The first request is for the summary, later ones for the title. The title comes in two
        // layers of quotes, double outside and single inside, and both must be gone from the
        // stored one.
        return LlmProviderReplies::chat(LLMProvider::groq, calls == 1 ? "A short summary" : "\"'Quoted title'\"");
    });
    saveNote("n", {.transcript = QString("we talked about the budget")});
    auto p = page("n");
    p->open();
    QSignalSpy fields(p.get(), &NoteDetailPageController::fieldsChanged);
    run(p->summarizeAsync());
    EXPECT_FALSE(p->isSummarizing());
    EXPECT_EQ(run(notes.getNoteById("n"))->summary, QString("A short summary"));
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(said.front().text.startsWith("Summarization complete (")) << said.front().text.toStdString();
    // The summary's task ends before the title is stored, so the store is asked up to 20 times,
    // each time after a field change or 200 ms.
    for (int i = 0; i < 20 && !run(notes.getNoteById("n"))->title; ++i) fields.wait(200);
    EXPECT_EQ(run(notes.getNoteById("n"))->title, QString("Quoted title"));
    EXPECT_EQ(p->titleField(), "Quoted title");
    p->close();
}

TEST_F(NoteDetailPageTest, AFailedSummarySaveDoesNotSayComplete) {
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "Summary text"));
    saveNote("n", {.title = QString("Titled"), .transcript = QString("words")});
    auto p = page("n");
    // Blocked after the note is stored and the page loaded, so the model's answer arrives and the
    // write of the summary is what fails.
    failWrites("notes", "UPDATE");
    run(p->summarizeAsync());
    EXPECT_EQ(texts(), QStringList{"Error saving: "});
    EXPECT_FALSE(p->isSummarizing());
}

TEST_F(NoteDetailPageTest, ModelOperationsWithoutATranscriptOrAKeyStopEarly) {
    saveNote("empty", {.transcript = QString()});
    auto p = page("empty");
    run(p->summarizeAsync());
    run(p->generateTagsAsync());
    run(p->rewriteAsync());
    run(p->createTaskAsync());
    // Each operation gives one message and returns; the list keeps the order of the four calls.
    EXPECT_EQ(texts(), (QStringList{"Transcribe the note first", "Transcribe the note first",
                                    "Transcribe the note first to rewrite it", "No transcript to create task from"}));
    // The transcript is checked before the model is asked, so no request was sent.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(NoteDetailPageTest, ThePagesMessagesKeepTheBarsUsualTimeAndACompletedTaskThreeSeconds) {
    saveNote("empty", {.transcript = QString()});
    auto p = page("empty");
    run(p->summarizeAsync());
    ASSERT_TRUE(snackbars.showing());
    EXPECT_EQ(snackbars.kind(), "error");
    EXPECT_EQ(snackbars.durationMs(), SnackbarQueue::kDefaultDurationMs);
    run(p->createTaskAsync());
    // The second message takes over the bar at once and does not wait behind the first.
    ASSERT_EQ(snackbars.text(), "No transcript to create task from");
    EXPECT_EQ(snackbars.durationMs(), SnackbarQueue::kDefaultDurationMs);
}

TEST_F(NoteDetailPageTest, ProposedTagsAreOfferedAndTheChosenOnesLinked) {
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, R"({"tags": ["budget", "Work", "q3"]})"));
    saveNote("n", {.transcript = QString("budget talk")});
    // Stored in lower case, while the model proposes "Work".
    run(tags.createTag("work"));
    auto p = page("n");
    QSignalSpy offered(p.get(), &NoteDetailPageController::tagSuggestionsRequested);
    run(p->generateTagsAsync());
    ASSERT_EQ(offered.count(), 1);
    EXPECT_EQ(offered.at(0).at(1).toStringList(), (QStringList{"budget", "Work", "q3"}));
    EXPECT_FALSE(p->isGeneratingTags());
    run(p->applySuggestedTagsAsync({"budget", "Work"}));
    EXPECT_EQ(texts().last(), "Tags generated (2)");
    EXPECT_EQ(run(tags.getTagsForNote("n")).size(), 2);
    // "Work" was matched with the existing "work" whatever its case. A match by exact spelling
    // would have left three tags: budget, Work and work.
    EXPECT_EQ(run(tags.getAllTags()).size(), 2);
}

TEST_F(NoteDetailPageTest, TheTagDialogKeepsATypedNameOnDoneAndTakesBackItsTagsOtherwise) {
    saveNote("n", {.transcript = QString("words")});
    const TagModel work = run(tags.createTag("work"));
    const TagModel house = run(tags.createTag("house"));
    run(tags.addTagToNote("n", work.id));
    auto p = page("n");
    QSignalSpy closes(p.get(), &NoteDetailPageController::tagSelectorCloseRequested);
    // Sorted, so the comparisons do not depend on the order in which the store returns tags. The
    // names are read afresh on each call.
    const auto noteTagNames = [&] {
        QStringList names;
        for (const TagModel& tag : run(tags.getTagsForNote("n"))) names << tag.name;
        names.sort();
        return names;
    };
    const auto allTagNames = [&] {
        QStringList names;
        for (const TagModel& tag : run(tags.getAllTags())) names << tag.name;
        names.sort();
        return names;
    };

    // "Done" with a new name typed but not yet created: it is made and stored with the ticks.
    p->openTagSelector();
    // The ids are the complete set of ticks and the string is what stands in the name field. It is
    // trimmed, so " urgent " becomes the tag "urgent".
    EXPECT_TRUE(run(p->finishTagSelectorAsync({work.id}, QString(" urgent "))));
    EXPECT_EQ(noteTagNames(), (QStringList{"urgent", "work"}));
    EXPECT_EQ(closes.count(), 1);

    // A typed name of an existing tag, in another case, ticks that tag; none is made.
    p->openTagSelector();
    EXPECT_TRUE(run(p->finishTagSelectorAsync({work.id}, QString("HOUSE"))));
    // "urgent" was not among the ticks this time, so its link is gone, but the tag itself stays in
    // the store.
    EXPECT_EQ(noteTagNames(), (QStringList{"house", "work"}));
    EXPECT_EQ(allTagNames(), (QStringList{"house", "urgent", "work"}));
    EXPECT_EQ(closes.count(), 2);

    // Leaving without "Done" takes back a tag made in the dialog and its link, and puts
    // back the note's tags as they were when the dialog opened.
    p->openTagSelector();
    run(p->createTagFromSelectorAsync(QString("draft"), {house.id}));
    // "work" is still linked although just "house" was ticked: creating a tag links the new tag,
    // and the ticks wait for "Done".
    EXPECT_EQ(noteTagNames(), (QStringList{"draft", "house", "work"}));
    run(p->cancelTagSelectorAsync());
    EXPECT_EQ(noteTagNames(), (QStringList{"house", "work"}));
    EXPECT_EQ(allTagNames(), (QStringList{"house", "urgent", "work"}));
    // Cancelling does not emit the close request, so the count is still that of the two "Done"
    // calls.
    EXPECT_EQ(closes.count(), 2);
    // Ticks alone never reached the store: leaving changes nothing.
    p->openTagSelector();
    run(p->cancelTagSelectorAsync());
    EXPECT_EQ(noteTagNames(), (QStringList{"house", "work"}));

    // A name that cannot be stored is said, with its reason; the dialog stays open and
    // the note keeps its tags.
    failWrites("tags", "INSERT");
    said.clear();
    p->openTagSelector();
    // The answer false means that the dialog stays open; `closes` does not move either.
    EXPECT_FALSE(run(p->finishTagSelectorAsync({}, QString("broken"))));
    ASSERT_EQ(said.size(), 1u);
    // The reason by its kind; the store's own words ("disk full") are only logged.
    EXPECT_EQ(said.front().text, "Tag \"broken\" was not created: The notes database could not be read or written.");
    EXPECT_EQ(said.front().kind, "error");
    EXPECT_EQ(closes.count(), 2);
    EXPECT_EQ(noteTagNames(), (QStringList{"house", "work"}));
    p->close();
}

// The dialog is closed without "Done" while a tag made in it is still being stored: the
// dialog is not opened again for it, and the tag goes with the rest of what the dialog did.
TEST_F(NoteDetailPageTest, TheTagDialogLeftWhileATagIsMadeInItStaysClosedAndTakesTheTagBack) {
    saveNote("n", {.transcript = QString("words")});
    const TagModel work = run(tags.createTag("work"));
    run(tags.addTagToNote("n", work.id));
    auto p = page("n");
    QSignalSpy opens(p.get(), &NoteDetailPageController::tagSelectorRequested);
    p->openTagSelector();
    ASSERT_TRUE(!opens.isEmpty() || opens.wait(5000));

    // The store is held while the tag is asked for, so that the dialog is left first.
    QSemaphore held;
    // The semaphore starts at 0, so this job blocks the store until release(); whatever is asked
    // of the store afterwards waits behind it.
    auto holding = t.db().run([&held](const SqlConnection&) { held.acquire(); });
    const QString name = QStringLiteral("late");
    const QStringList ticked{work.id};
    // Runs up to its wait for the store and stays there, with the tag not yet written.
    auto making = p->createTagFromSelectorAsync(name, ticked);
    // Has to end while the store is still held. If leaving the dialog waited for the tag, this
    // line would not return.
    run(p->cancelTagSelectorAsync());
    // Taken after the dialog was left, so a later increase could only come from the tag that is
    // still being made.
    const qsizetype shown = opens.count();
    held.release();
    // The blocking job is finished first, then the creation behind it, so both writes and their
    // undoing are over before the tags are read.
    run(std::move(holding));
    run(std::move(making));
    // Signals still in the event queue are delivered before the count is compared, so a late
    // reopening would be seen.
    QCoreApplication::processEvents();

    EXPECT_EQ(opens.count(), shown);
    QStringList onNote, all;
    for (const TagModel& tag : run(tags.getTagsForNote("n"))) onNote << tag.name;
    for (const TagModel& tag : run(tags.getAllTags())) all << tag.name;
    EXPECT_EQ(onNote, QStringList{"work"});
    EXPECT_EQ(all, QStringList{"work"});
    p->close();
}

TEST_F(NoteDetailPageTest, ARewriteBecomesANewNoteAndAFailedOneLeavesNone) {
    saveNote("n", {.transcript = QString("rough notes")});
    const WritingStyle style = run(styles.createCustomStyle("Crisp", "Be brief", "✍️"));
    auto p = page("n");

    // A server error may be repeated by the model service, but its waiter returns at once, so the
    // failure comes without delay.
    server.respondAlways(LlmProviderReplies::error(500, "overloaded"));
    run(p->rewriteWithStyleAsync(style.id));
    // The original alone is left: the failed rewrite leaves no empty or half-written note behind.
    EXPECT_EQ(run(notes.getAllNotes()).size(), 1);
    EXPECT_TRUE(texts().last().startsWith("Failed to rewrite: "));
    EXPECT_FALSE(p->isRewriting());

    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "Crisp notes."));
    QSignalSpy result(p.get(), &NoteDetailPageController::rewriteResultRequested);
    run(p->rewriteWithStyleAsync(style.id));
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result.at(0).at(0).toString(), "Crisp notes.");
    const QList<VoiceNote> all = run(notes.getAllNotes());
    ASSERT_EQ(all.size(), 2);
    // Picked by id, as the order of the two notes is not part of what is tested.
    const VoiceNote& rewritten = all.first().id == "n" ? all.last() : all.first();
    EXPECT_EQ(rewritten.transcript, QString("Crisp notes."));
    EXPECT_EQ(rewritten.transcriptionProvider, QString("rewrite"));
    // The title is the style's icon and name, a colon and the title shown for the original.
    EXPECT_EQ(rewritten.title, "✍️ Crisp: " + p->displayTitle());
    EXPECT_EQ(run(notes.getNoteById("n"))->transcript, QString("rough notes"));
}

// A rewrite of a note of a locked project, on a page opened while the vault was open and
// the vault closed again since: the new note goes into that project, so the vault's
// dialog asks first. Cancelled, nothing is written, the model is not asked and the user
// is told; opened, the new note is sealed in the same write.
TEST_F(NoteDetailPageTest, ARewriteIntoALockedProjectWhoseVaultClosedOpensItFirstOrSavesNothing) {
    const ProjectModel secret = run(projects.createProject("Secret", "FF0000", "🔒"));
    t.execute(QStringLiteral("UPDATE projects SET is_locked = 1 WHERE id = '%1'").arg(secret.id));
    const WritingStyle style = run(styles.createCustomStyle("Crisp", "Be brief", "✍️"));
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "Crisp notes."));
    struct Case {
        const char* name;
        QStringList typed;
        bool saved;
        QString said;
    } cases[] = {
        {"cancelled", {""}, false, "The project is locked: the rewrite was not saved"},
        {"wrong, then cancelled", {"wrong"}, false, "The project is locked: the rewrite was not saved"},
        {"wrong, then right", {"wrong", "right-password"}, true, "Rewrite Complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vault must be open while the note is stored and the page loads it. Closed again
        // after page(), it leaves a page that holds the clear text of a locked project.
        vault.unlocked = true;
        saveNote("n", {.title = QString("Door"), .transcript = QString("the code is 4711"), .projectId = secret.id});
        auto p = page("n");
        vault.unlocked = false;
        said.clear();
        // Each round counts its own requests; without this the last round's could pass for those
        // of the next.
        server.clearRequests();
        ScriptedPasswordDialog dialog(p->passwordPrompt(), c.typed);
        QSignalSpy result(p.get(), &NoteDetailPageController::rewriteResultRequested);

        run(p->rewriteWithStyleAsync(style.id));

        EXPECT_EQ(dialog.opened, 1) << "the rewrite did not ask for the vault";
        EXPECT_EQ(dialog.closed, 1);
        EXPECT_EQ(dialog.rejections, c.typed.contains("wrong") ? QStringList{"vaultWrongPassword"} : QStringList());
        ASSERT_FALSE(texts().isEmpty());
        EXPECT_EQ(texts().last(), c.said);
        EXPECT_EQ(result.count(), c.saved ? 1 : 0);
        bool modelAsked = false;
        // "Be brief" is the instruction of the style, so it marks a rewrite request and other
        // calls to the model do not count.
        for (const auto& request : server.requests()) modelAsked = modelAsked || request.body.contains("Be brief");
        EXPECT_EQ(modelAsked, c.saved) << "the model was asked for a rewrite that cannot be kept";
        // Any row besides "n" is a rewrite. Counted in the table itself, a note that was written
        // and then hidden from the lists would be found too.
        const QString others = QStringLiteral("SELECT COUNT(*) FROM notes WHERE id <> 'n'");
        ASSERT_EQ(std::get<qint64>(t.scalar(others)), c.saved ? 1 : 0) << "a rewrite was written that should not be";
        if (c.saved) {
            const QString id = std::get<QString>(t.scalar(QStringLiteral("SELECT id FROM notes WHERE id <> 'n'")));
            // The raw row shows what was stored: project, title and text must already be sealed in
            // it.
            const Note row = *run(t.db().getNoteById(id));
            EXPECT_EQ(row.projectId, secret.id);
            EXPECT_TRUE(VaultCipher::isEncrypted(row.title)) << row.title.value_or("").toStdString();
            EXPECT_TRUE(VaultCipher::isEncrypted(row.transcriptRaw)) << row.transcriptRaw.value_or("").toStdString();
        }
        EXPECT_FALSE(p->isRewriting());
        p.reset();
        // Removes the original and any rewrite, so the next round starts with an empty table.
        t.execute(QStringLiteral("DELETE FROM notes"));
    }
}

// The vault closes while the model works on a rewrite of a note of a locked project:
// the answer is not written in clear into the project; the new note goes and the user is
// told that the rewrite was not saved.
TEST_F(NoteDetailPageTest, ARewriteWhoseVaultClosesWhileTheModelWorksWritesNothingInClear) {
    const ProjectModel secret = run(projects.createProject("Secret", "FF0000", "🔒"));
    t.execute(QStringLiteral("UPDATE projects SET is_locked = 1 WHERE id = '%1'").arg(secret.id));
    const WritingStyle style = run(styles.createCustomStyle("Crisp", "Be brief", "✍️"));
    auto reply = LlmProviderReplies::chat(LLMProvider::anthropic, "Crisp notes.");
    // The delay leaves time to close the vault after the request has gone out and before its
    // answer comes.
    reply.delayMs = 300;
    server.respondAlways(reply);
    vault.unlocked = true;
    saveNote("n", {.title = QString("Door"), .transcript = QString("the code is 4711"), .projectId = secret.id});
    auto p = page("n");
    QSignalSpy result(p.get(), &NoteDetailPageController::rewriteResultRequested);
    auto rewriting = p->rewriteWithStyleAsync(style.id);
    // Waits until the rewrite has begun with the vault open; closed any earlier, the page would
    // ask for the password instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->isRewriting(); }, 5000));
    vault.unlocked = false;
    run(std::move(rewriting));

    for (const QString column : {"title", "transcript_raw", "transcript_clean", "summary_short"}) {
        // Counts the rows whose column holds text that does not start with the encryption marker:
        // `%2` becomes the marker, and the percent sign after it is the wildcard of LIKE. It
        // covers the original as well as any rewrite.
        const QString clear = QStringLiteral("SELECT COUNT(*) FROM notes WHERE %1 IS NOT NULL AND %1 <> '' AND %1 NOT LIKE '%2%'")
                                  .arg(column, QLatin1String(VaultCipher::encryptionMarker));
        EXPECT_EQ(std::get<qint64>(t.scalar(clear)), 0) << column.toStdString() << " lies in clear in the locked project";
    }
    // The new note is gone too, so not even an empty row stays in the project.
    EXPECT_EQ(std::get<qint64>(t.scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE id <> 'n'"))), 0);
    EXPECT_EQ(result.count(), 0);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().text, "The project is locked: the rewrite was not saved");
    EXPECT_EQ(said.back().kind, "error");
    EXPECT_FALSE(p->isRewriting());
}

TEST_F(NoteDetailPageTest, ATaskIsProposedConfirmedAndNeverASecondOne) {
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, R"({"hasTask": false})"));
    saveNote("n", {.transcript = QString("nothing to do")});
    auto p = page("n");
    QSignalSpy dialog(p.get(), &NoteDetailPageController::taskDialogRequested);
    run(p->createTaskAsync());
    ASSERT_EQ(dialog.count(), 1);
    // An answer without a task still opens the dialog, in its "create" form and with an empty
    // title for the user to fill in.
    EXPECT_EQ(dialog.at(0).at(0).toString(), "create");
    EXPECT_EQ(dialog.at(0).at(1).toMap().value("title").toString(), "");
    EXPECT_FALSE(p->taskProgress());

    const QDateTime due(t.now().date().addDays(2), QTime(23, 59));
    // Just the confirmation stores the task; the dialog request before it had none to show.
    run(p->confirmTaskAsync("Call the bank", std::nullopt, due));
    ASSERT_TRUE(p->hasTask());
    EXPECT_EQ(p->task().value("title").toString(), "Call the bank");
    EXPECT_TRUE(home.calls.contains("highlights"));
    EXPECT_EQ(texts().last(), "Task created");

    // Cleared so that the check below sees the second call alone. It stops at the existing task
    // before the model is asked.
    server.clearRequests();
    run(p->createTaskAsync());
    EXPECT_EQ(texts().last(), "This note already has a task");
    EXPECT_TRUE(server.requests().isEmpty());

    run(p->toggleTaskCompleteAsync());
    EXPECT_TRUE(p->task().value("completed").toBool());
    EXPECT_EQ(said.back().kind, "success");
    // The message bar offers to reopen it.
    EXPECT_EQ(snackbars.text(), "Task completed");
    EXPECT_EQ(snackbars.actionText(), "Undo");
    EXPECT_EQ(snackbars.durationMs(), 3000);
    // The undo runs on after this call returns, so settle() gives it time before the task is read
    // again.
    snackbars.triggerAction();
    settle(p.get());
    EXPECT_FALSE(p->task().value("completed").toBool());
}

TEST_F(NoteDetailPageTest, AFailedTaskSearchIsToldEvenWhenThePageClosedMeanwhile) {
    // A wrongly typed answer makes the search throw.
    auto reply = LlmProviderReplies::chat(LLMProvider::anthropic, R"({"hasTask": "yes", "task": "Call"})");
    reply.delayMs = 300;
    server.respondAlways(reply);
    saveNote("n", {.transcript = QString("call the bank")});
    auto p = page("n");
    auto searching = p->createTaskAsync();
    // The search must be under way before the page closes, otherwise the close would come before
    // the request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->taskProgress(); }, 5000));
    // Closes the page but keeps its view model, unlike the tests below that delete it.
    p->close();
    run(std::move(searching));
    EXPECT_FALSE(p->taskProgress());
    ASSERT_TRUE(snackbars.showing()) << "the failure reached no message bar";
    EXPECT_EQ(snackbars.kind(), "error");
    EXPECT_EQ(snackbars.text(), "Error creating task: The AI service sent an answer that could not be read.");
}

// The page's view model is deleted (its page closed and gone) while the model works: the
// work goes on with its owner, stores what it should and tells the window's message bar.
TEST_F(NoteDetailPageTest, ARewriteFinishesStoredAndToldWhenThePageIsDeletedMeanwhile) {
    saveNote("n", {.title = QString("Call notes"), .transcript = QString("rough notes")});
    const WritingStyle style = run(styles.createCustomStyle("Crisp", "Be brief", "✍️"));
    auto reply = LlmProviderReplies::chat(LLMProvider::anthropic, "Crisp notes.");
    reply.delayMs = 300;
    server.respondAlways(reply);
    auto p = page("n");
    // Taken before the page is deleted. The fixture owns the controller, so its state can be read
    // after p.reset().
    NoteDetailController* controller = controllers.back().get();
    auto rewriting = p->rewriteWithStyleAsync(style.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->state().isRewriting; }, 5000));
    // The task returned by the page must stay valid without it; awaiting it below waits for the
    // work itself.
    p.reset();
    run(std::move(rewriting));
    // The flag is cleared on the controller by the work, as the page is no longer there to do it.
    EXPECT_FALSE(controller->state().isRewriting);
    const QList<VoiceNote> all = run(notes.getAllNotes());
    ASSERT_EQ(all.size(), 2) << "the rewrite was not stored";
    const VoiceNote& rewritten = all.first().id == "n" ? all.last() : all.first();
    EXPECT_EQ(rewritten.transcript, QString("Crisp notes."));
    EXPECT_EQ(rewritten.title, QString("✍️ Crisp: Call notes"));
    EXPECT_TRUE(snackbars.showing());
    // Read from the bar, because the page's own message signal ended with the page.
    EXPECT_EQ(snackbars.text(), "Rewrite Complete");
}

TEST_F(NoteDetailPageTest, AFailedTaskSearchIsToldWhenThePageIsDeletedMeanwhile) {
    // A wrongly typed answer makes the search throw.
    auto reply = LlmProviderReplies::chat(LLMProvider::anthropic, R"({"hasTask": "yes", "task": "Call"})");
    reply.delayMs = 300;
    server.respondAlways(reply);
    // Set before the page is opened; the failure is told in German although the page is gone by
    // then.
    language = QStringLiteral("de");
    saveNote("n", {.transcript = QString("call the bank")});
    auto p = page("n");
    auto searching = p->createTaskAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->taskProgress(); }, 5000));
    p.reset();
    run(std::move(searching));
    ASSERT_TRUE(snackbars.showing()) << "the failure reached no message bar";
    EXPECT_EQ(snackbars.kind(), "error");
    EXPECT_EQ(snackbars.text(), QString::fromUtf8("Fehler beim Erstellen der Aufgabe: Der KI-Dienst hat eine Antwort "
                                                  "gesendet, die nicht gelesen werden konnte."));
    EXPECT_TRUE(run(tasks.getTaskForNote("n")) == std::nullopt);
}

// The summary, the title after it and the proposed tags, each with the page deleted while
// its model answer is on the way.
TEST_F(NoteDetailPageTest, SummaryTitleAndTagsOutliveTheirPage) {
    struct Case {
        const char* name;
        // The answers to the model calls in order, and the one the page is deleted during.
        QStringList answers;
        // Counted from 1, so 2 in the "title" case means during the second request, after the
        // summary's answer has come.
        int deletedDuring;
        std::function<QCoro::Task<void>(NoteDetailPageController&)> start;
        std::optional<QString> summary;
        std::optional<QString> title;
        // What the message bar says last (its start); empty: what the page said before.
        QString told;
    };
    const std::vector<Case> cases{
        {"summary", {"A short summary", "\"Budget talk\""}, 1,
         [](NoteDetailPageController& p) { return p.summarizeAsync(); }, QString("A short summary"),
         QString("Budget talk"), "Summarization complete ("},
        {"title", {"A short summary", "'Budget talk'"}, 2,
         [](NoteDetailPageController& p) { return p.summarizeAsync(); }, QString("A short summary"),
         QString("Budget talk"), ""},
        {"tags", {R"({"tags": ["budget", "q3"]})"}, 1,
         [](NoteDetailPageController& p) { return p.generateTagsAsync(); }, std::nullopt, std::nullopt,
         "The note was closed before you could choose: nothing was added"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("n%1").arg(++round);
        saveNote(id, {.transcript = QString("we talked about the budget")});
        int calls = 0;
        server.setHandler([&](const LoopbackHttpServer::Request&) {
            const int call = calls++;
            auto reply = LlmProviderReplies::chat(LLMProvider::anthropic, c.answers.value(call));
            // `call` starts at 0 and `deletedDuring` at 1, hence the + 1. Just that one answer is
            // held back for 300 ms, which is the time in which the page is deleted.
            if (call + 1 == c.deletedDuring) reply.delayMs = 300;
            return reply;
        });
        // Removes the message of the round before, so that the check at the end cannot be met by
        // an old one.
        snackbars.dismiss();
        said.clear();
        auto p = page(id);
        NoteDetailController* controller = controllers.back().get();
        auto working = c.start(*p);
        // Waits until the request has reached the server; the page is then deleted while the
        // answer is held back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls == c.deletedDuring; }, 5000));
        p.reset();
        run(std::move(working));
        // The title is stored a moment after the summary's message.
        EXPECT_TRUE(QTest::qWaitFor([&] { return run(notes.getNoteById(id))->title == c.title; }, 5000));
        const VoiceNote stored = *run(notes.getNoteById(id));
        // Neither a repeated nor a missing request: the two summary cases make 2 calls each, the
        // tags case 1.
        EXPECT_EQ(calls, c.answers.size());
        EXPECT_EQ(stored.summary, c.summary);
        EXPECT_EQ(stored.title, c.title);
        // Proposed tags need a choice by the user. With the page gone nobody can make it, so none
        // is linked, and the message says so.
        EXPECT_TRUE(run(tags.getTagsForNote(id)).isEmpty());
        EXPECT_FALSE(controller->state().isSummarizing);
        EXPECT_FALSE(controller->state().isGeneratingTags);
        if (!c.told.isEmpty()) {
            EXPECT_TRUE(snackbars.showing());
            EXPECT_TRUE(snackbars.text().startsWith(c.told)) << snackbars.text().toStdString();
        }
    }
}

// What the page catches is told in the interface's language by its kind; the store's own
// words ("disk full") and the parser's stay in the log.
TEST_F(NoteDetailPageTest, ACaughtFailureIsToldInTheInterfaceLanguageByItsKind) {
    language = QStringLiteral("de");
    saveNote("n", {.transcript = QString("call the bank")});
    auto p = page("n");
    // The trigger aborts with the words "disk full", which is what the check in the loop below
    // looks for.
    failWrites("tags", "INSERT");
    const QString name = QStringLiteral("urgent");
    const QStringList ticked;
    run(p->createTagFromSelectorAsync(name, ticked));
    // A second kind of failure: the answer is valid JSON, but `hasTask` is a string where a
    // boolean belongs.
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, R"({"hasTask": "yes", "task": "Call"})"));
    run(p->createTaskAsync());
    EXPECT_EQ(texts(), (QStringList{
                           QString::fromUtf8("Tag „urgent“ wurde nicht angelegt: Die Notizdatenbank konnte nicht gelesen "
                                             "oder geschrieben werden."),
                           QString::fromUtf8("Fehler beim Erstellen der Aufgabe: Der KI-Dienst hat eine Antwort gesendet, "
                                             "die nicht gelesen werden konnte."),
                       }));
    for (const Said& s : said) {
        EXPECT_EQ(s.kind, "error");
        EXPECT_FALSE(s.text.contains("disk full")) << s.text.toStdString();
    }
}

TEST_F(NoteDetailPageTest, QueueEventsDriveTheProgressAndTheCompletionMessage) {
    saveNote("n", {.transcript = QString()});
    auto p = page("n");
    p->open();
    // The events are given to the page directly, without a running queue, so the test sets their
    // order itself.
    run(p->handleStatus(status(TranscriptionJobStatus::processing)));
    EXPECT_TRUE(p->isTranscribing());
    EXPECT_EQ(p->progressLabel(), "Transcribing...");
    // Stored before the event, because the event carries no text: on "transcribed" the page takes
    // the transcript from the store.
    run(notes.updateTranscript("n", "fresh words", "openai", "en"));
    run(p->handleStatus(status(TranscriptionJobStatus::transcribed, std::nullopt, QString("openai"))));
    EXPECT_EQ(p->transcriptField(), "fresh words");
    run(p->handleStatus(status(TranscriptionJobStatus::summarizing)));
    EXPECT_FALSE(p->isTranscribing());
    EXPECT_TRUE(p->isSummarizing());
    EXPECT_EQ(p->progressLabel(), "Summarizing...");
    run(p->handleStatus(status(TranscriptionJobStatus::completed)));
    EXPECT_FALSE(p->isSummarizing());
    EXPECT_EQ(p->elapsedText(), "00:00");
    // Four events give one message in all; the steps in between just change the progress.
    ASSERT_EQ(said.size(), 1u);
    // The events follow each other within a second, so the time shown starts with "0.". The
    // provider was named in the "transcribed" event alone.
    EXPECT_TRUE(said[0].text.startsWith("Transcribed in 0.")) << said[0].text.toStdString();
    EXPECT_TRUE(said[0].text.endsWith("s (openai)")) << said[0].text.toStdString();

    run(p->handleStatus(status(TranscriptionJobStatus::failed, QString("boom"))));
    EXPECT_EQ(said.back().kind, "error");
    p->close();
}

TEST_F(NoteDetailPageTest, ReadingAloudPicksTheTextOrAsksWhichOne) {
    saveNote("t", {.transcript = QString("only the transcript")});
    auto onlyTranscript = page("t");
    onlyTranscript->open();
    run(onlyTranscript->toggleReadAloudAsync());
    // The engine is made when it is first needed; reading aloud must have set `voice` before the
    // calls below use it.
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->calls.contains("speak only the transcript")) << voice->calls.join(", ").toStdString();
    EXPECT_FALSE(onlyTranscript->readAloudActive());
    onlyTranscript->close();

    saveNote("b", {.transcript = QString("long words"), .summary = QString("short")});
    auto both = page("b");
    both->open();
    QSignalSpy choice(both.get(), &NoteDetailPageController::readAloudChoiceRequested);
    // Forgets the first note's reading, so that "speak" in the list can only come from this page.
    voice->calls.clear();
    run(both->toggleReadAloudAsync());
    // With both a transcript and a summary the page asks first and speaks nothing until
    // readAloudAsync() names one.
    EXPECT_EQ(choice.count(), 1);
    EXPECT_FALSE(voice->calls.join(",").contains("speak"));
    run(both->readAloudAsync("summary"));
    EXPECT_TRUE(voice->calls.contains("speak short"));
    // A voice that will not speak is told, not left silent.
    const qsizetype toldBefore = texts().size();
    // Makes the fake voice refuse; the message the user gets names the failure in general words
    // and not this reason.
    voice->failSpeak = QString("audio device lost");
    run(both->readAloudAsync("transcript"));
    ASSERT_EQ(texts().size(), toldBefore + 1);
    EXPECT_EQ(texts().last(), "The system speech engine failed.");
    EXPECT_EQ(said.back().kind, "error");
    EXPECT_FALSE(both->readAloudActive());
    voice->failSpeak.reset();
    both->close();

    saveNote("none", {.transcript = QString()});
    auto neither = page("none");
    EXPECT_FALSE(neither->canReadAloud());
    run(neither->toggleReadAloudAsync());
    EXPECT_EQ(texts().last(), "No text available to read");
}

TEST_F(NoteDetailPageTest, SeeksStayInsideTheRecording) {
    auto platform = std::make_unique<FakeAudioPlayerPlatform>();
    // Borrowed before the platform moves into the service; used to send events to the player and
    // to read what it was told.
    FakeAudioPlayerPlatform* speaker = platform.get();
    AudioPlayerService service(std::move(platform));
    PlayerNotifier player(service);
    const QString path = audioFile("seek.m4a");
    saveNote("n");
    run(notes.updateAudioPath("n", path));
    // Set before page(), which hands the player to the page.
    pagePlayer = &player;
    auto p = page("n");
    p->togglePlayback();
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaker->calls.contains("play"); }, 2000));
    speaker->sendDuration(5000);
    speaker->sendPosition(2000);
    // The length arrives through events. The test waits for it, because the page needs it to hold
    // a seek inside the recording.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->sliderMaximum() == 5000; }, 2000));
    const struct {
        std::function<void()> act;
        const char* expected;
    } cases[] = {
        {[&] { p->seek(9000); }, "seek 5000"},
        {[&] { p->seek(-300); }, "seek 0"},
        {[&] { p->skip(-10000); }, "seek 0"},
        {[&] { p->skip(10000); }, "seek 5000"},
    };
    for (const auto& c : cases) {
        // Cleared for each case: two cases in a row expect "seek 0", and the first one's call
        // would satisfy the second.
        speaker->calls.clear();
        c.act();
        EXPECT_TRUE(QTest::qWaitFor([&] { return speaker->calls.contains(c.expected); }, 1000))
            << c.expected << " got " << speaker->calls.join(", ").toStdString();
    }
}

TEST_F(NoteDetailPageTest, ReTranscriptionNeedsTheRecordingFile) {
    saveNote("n", {.transcript = QString("x")});
    // The path is stored but no such file was made, so the note has a recording by name only.
    run(notes.updateAudioPath("n", recordings.filePath("gone.m4a")));
    auto p = page("n");
    run(p->retranscribeAsync(false));
    EXPECT_EQ(texts(), QStringList{"Recording not found"});
    // The check comes before anything is handed to the home list, so nothing was marked as being
    // transcribed.
    EXPECT_TRUE(home.calls.isEmpty());
}

// A page opened while the note's job waits behind another one, then runs.
TEST(NoteDetailPageQueueTest, AWaitingJobShowsWaitingThenTranscribingWithTheCountFromZero) {
    HomeTestRig rig;
    // Each transcription takes 700 ms, so the first job holds the queue while the page for the
    // second note is opened.
    rig.transcriber.delayMs = 700;
    auto withAudio = [&](const QString& id) {
        const QString path = rig.recordingFile(id + ".m4a");
        return rig.addNote(id, 1, std::nullopt, std::nullopt, [&](VoiceNote& n) { n.audioPath = path; });
    };
    const VoiceNote first = withAudio("first");
    const VoiceNote second = withAudio("second");
    ASSERT_TRUE(TaskWaiter::wait(rig.queue.enqueue({first.id, first.audioPath, 0})));
    ASSERT_TRUE(TaskWaiter::wait(rig.queue.enqueue({second.id, second.audioPath, 0})));
    // The second job is certain to be waiting once the first one runs, which is the state the page
    // has to find.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.queue.isNoteProcessing("first"); }, 3000));

    NoteDetailController controller("second", {&rig.notes, &rig.projects, &rig.tags, &rig.tasks, &rig.settings, &rig.vault});
    QSignalSpy loaded(&controller, &NoteDetailController::loadFinished);
    ASSERT_TRUE(loaded.wait(5000));
    NoteDetailPageController::Dependencies d;
    d.controller = &controller;
    d.notes = &rig.notes;
    d.tags = &rig.tags;
    d.tasks = &rig.tasks;
    d.settings = &rig.settings;
    d.vault = &rig.vault;
    d.queue = &rig.queue;
    d.database = &rig.database.db();
    NoteModelWork work(unreachableLlm(), rig.notes, rig.tasks, rig.settings, nullptr);
    d.work = &work;
    NoteDetailPageController page(std::move(d), {QStringLiteral("second")});
    page.open();
    // A waiting job already counts as transcribing; the label alone tells waiting from running.
    EXPECT_TRUE(page.isTranscribing());
    EXPECT_EQ(page.progressLabel(), "Waiting in queue...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.progressLabel() == "Transcribing..."; }, 5000));
    // The time spent waiting is not counted: the clock stands at zero when the job starts.
    EXPECT_EQ(controller.state().transcribeElapsed.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isTranscribing(); }, 5000));
    EXPECT_EQ(TaskWaiter::wait(rig.notes.getNoteById("second"))->transcript, QString("buy milk and bread"));
    page.close();
}

// On this desktop a shared text lands on the clipboard: the page's Share and the rewrite
// sheet's Share say so, in the page's language; a failed share says why.
TEST_F(NoteDetailPageTest, SharingATextSaysItWasCopiedToTheClipboard) {
    const auto sheet = std::make_shared<test::RecordingShareSheet>();
    // The share sheet is set for the whole process, so it is put back to null at the end of the
    // test.
    ShareUtils::setShareSheet(sheet);
    saveNote("n", {.transcript = QString("the spoken words")});
    for (const char* code : {"en", "fr"}) {
        SCOPED_TRACE(code);
        language = QString::fromLatin1(code);
        const QString copied = lookupL10n(language).copiedToClipboard();
        auto p = page("n");
        said.clear();
        run(p->shareAsync());
        EXPECT_EQ(sheet->text, "the spoken words");
        EXPECT_EQ(texts(), QStringList{copied});

        said.clear();
        // Returns before the share has ended, so the message is awaited for up to three seconds.
        p->shareText("rewritten text");
        QTRY_COMPARE_WITH_TIMEOUT(int(said.size()), 1, 3000);
        EXPECT_EQ(sheet->text, "rewritten text");
        EXPECT_EQ(said.front().text, copied);
        EXPECT_EQ(said.front().kind, "info");
    }
    // The loop takes its expected text from the same lookup as the page; this fixed string shows
    // that French is really used.
    EXPECT_EQ(lookupL10n("fr").copiedToClipboard(), "Copié dans le presse-papiers");

    // Read by the fake on the next share, which must then give one message of the kind "error" in
    // place of the confirmation.
    sheet->fail = true;
    auto p = page("n");
    said.clear();
    p->shareText("rewritten text");
    QTRY_COMPARE_WITH_TIMEOUT(int(said.size()), 1, 3000);
    EXPECT_EQ(said.front().kind, "error");
    ShareUtils::setShareSheet(nullptr);
}

}  // namespace

}  // namespace quillora::test
