/*
 * Builds the home page's surroundings from repositories, settings and a queue on one test
 * database, with fakes for microphone, vault and reminders. Controllers are made lazily: `screen`
 * asks for `home`, and `home` returns after waiting for its first load. Callbacks capture the rig
 * and record what the page asked for in plain lists and counters that tests read. The controllers
 * hold pointers into the rig, so teardown drops them first, then stops the queue, then settles the
 * database.
 */
#include "support/home_test_rig.h"

#include "support/database_settling.h"
#include "support/database_worker_hold.h"
#include "support/unreachable_llm.h"

#include <QDeadlineTimer>
#include <optional>
#include <QFile>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "core/storage/app_storage_directory_resolver.h"

namespace quillora::test {

QCoro::Task<std::optional<TranscriptionResult>> HomeTestRig::ScriptedTranscriber::transcribe(QString audioPath,
                                                                                             std::optional<QString>,
                                                                                             bool, bool) {
    // Noted before any delay, so a test can see that a job has begun while its answer is still
    // pending.
    paths << audioPath;
    if (delayMs > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delayMs);
        co_await timer;
    }
    // Failure is an exception, not an empty optional. With the default text the answer is a result
    // in English from the `openai` provider.
    if (text.isEmpty()) throw std::runtime_error("the engine failed");
    co_return TranscriptionResult{text, QStringLiteral("en"), 1000, TranscriptionProvider::openai};
}

// The lambdas read the members when called, not now, so a test may change `joinFails` or
// `transcriberOverride` after construction and the next call sees it. `recorder` takes ownership
// of `microphone` through the unique_ptr; the raw pointer stays valid for tests only as long as
// the recorder keeps it.
HomeTestRig::HomeTestRig()
    : reminders([this] { return database.now(); }),
      notes(database.db(), vault, [this] { return QStringList{recordings.path()}; }),
      projects(database.db()),
      tags(database.db()),
      tasks(database.db(), reminders, unreachableLlm(), [this]() -> SettingsService& { return settings; }),
      merge(notes, settings, tags, tasks, AppStorageDirectoryResolver::instance(),
            [this](QStringList, QString output) -> QCoro::Task<std::optional<QString>> {
                if (joinFails) co_return std::nullopt;
                co_return output;
            }),
      noteStore(notes),
      transcriptionSettings(settings),
      queue({&database.db(), &transcriptionSettings,
             [this]() -> AudioTranscriber* { return transcriberOverride ? transcriberOverride : &transcriber; },
             [this](const QString& text) { queueCopied << text; }}),
      recorder(std::unique_ptr<AudioRecorderPlatform>(microphone), nullptr, &recorderSettings,
               [this]() -> QCoro::Task<QString> { co_return recordings.path(); }) {
    QObject::connect(&snackbars, &SnackbarQueue::shown,
                     [this](const QString& text, const QString& kind) { shown << kind + QStringLiteral(": ") + text; });
    // Each step is waited for in turn: the database gets its system projects, the settings are
    // loaded from it, and the queue starts last because its settings adapter reads from
    // `settings`.
    TaskWaiter::wait(database.db().initSystemProjects());
    TaskWaiter::wait(settings.initWithDatabase(database.db()));
    TaskWaiter::wait(queue.init(&noteStore));
}

HomeTestRig::~HomeTestRig() {
    // The controllers point at the repositories, the queue and the recorder, so they go while all
    // of those still exist.
    closePage();
    // A job still being transcribed would wake up in a transcriber and a database that are
    // gone; a page closed while recording may still be enqueuing its note.
    TaskWaiter::wait(queue.stop());
    // A read set off by the last status (the card patched on completion) may still wait for
    // its reply; delivered in the next test, it would resume in a repository that is gone.
    settleDatabase(database.db());
}

// The screen's controller holds a pointer to the home controller, so it has to be destroyed first.
void HomeTestRig::closePage() {
    screen_.reset();
    home_.reset();
}

// Making the screen also makes the home controller, whose first load is waited for, so the page
// starts over a loaded list.
HomeScreenController& HomeTestRig::screen() {
    if (!screen_) screen_ = std::make_unique<HomeScreenController>(screenDependencies(home()));
    return *screen_;
}

// Everything passed is a pointer into this rig or a callback capturing it, so the resulting
// controller must not outlive the rig. `withPlayer` and `audioImport` are read here once: set them
// before the first `screen()`, since a later change reaches only a controller made afterwards.
HomeScreenController::Dependencies HomeTestRig::screenDependencies(HomeController& home) {
    HomeScreenController::Dependencies deps;
    deps.home = &home;
    deps.notes = &notes;
    deps.recorder = &recorder;
    deps.settings = &settings;
    deps.queue = &queue;
    deps.snackbars = &snackbars;
    if (withPlayer) deps.player = &player;
    deps.projects = &projects;
    deps.tags = &tags;
    deps.audioImport = audioImport;
    deps.copyText = [this](const QString& text) { clipboard << text; };
    deps.texts = [this]() -> const L10n& { return l10n.current(); };
    deps.clock = [this] { return database.now(); };
    deps.openSettings = [this](const QString& section) { settingsOpened << section; };
    deps.openVault = [this]() -> QCoro::Task<bool> {
        // Counted before the answer is chosen, so cancelled requests count too. `unlockWith` wins
        // over `answerUnlock` and has to open the vault itself; only the scripted answer sets
        // `unlocked` here.
        ++unlocksAsked;
        if (unlockWith) co_return co_await unlockWith();
        const bool open = answerUnlock && answerUnlock();
        if (open) vault.unlocked = true;
        co_return open;
    };
    deps.openVaultForRecording = [this]() -> QCoro::Task<VaultPasswordPrompt::Unlock> {
        using Unlock = VaultPasswordPrompt::Unlock;
        ++unlocksAsked;
        if (recordingUnlockWith) co_return co_await recordingUnlockWith();
        // The first answer that is set decides. With only `answerUnlock` set and returning true
        // the result is `opened`; with neither set it is `cancelled`. Any answer other than
        // `opened` leaves the vault as it was.
        const Unlock answer = answerRecordingUnlock ? answerRecordingUnlock()
                              : answerUnlock && answerUnlock() ? Unlock::opened
                                                               : Unlock::cancelled;
        if (answer == Unlock::opened) vault.unlocked = true;
        co_return answer;
    };
    return deps;
}

namespace {
// A start or stop awaits the store and the settings; on a loaded machine that is slow but
// it ends. Returning before it did would leave its work running into the teardown.
constexpr int kRecordingSwitchMs = 15000;

template <typename Done>
bool waitForRecordingSwitch(HomeScreenController& screen, Done done) {
    // The signal only ends a wait early; the condition itself decides. Rechecking at least about
    // every 50 ms also covers a change that happened before the spy was connected, and the last
    // check after the deadline gives the verdict.
    QSignalSpy changed(&screen, &HomeScreenController::recordingChanged);
    const QDeadlineTimer deadline(kRecordingSwitchMs);
    while (!done() && !deadline.hasExpired()) changed.wait(50);
    return done();
}
}  // namespace

// The same button starts and stops, so call this only while no recording runs; otherwise it would
// ask for a stop.
void HomeTestRig::startRecording() {
    screen().toggleRecording();
    if (!waitForRecordingSwitch(screen(), [this] { return screen().isLocalRecording(); }))
        ADD_FAILURE() << "the recording did not start";
}

void HomeTestRig::stopRecording(int bytes) {
    // The fake recorder leaves the file's content to the test. It is written and closed before the
    // stop is requested, so code that looks at the file on stopping finds the full size.
    QFile file(microphone->path);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(bytes, '\2'));
    file.close();
    screen().toggleRecording();
    // The page leaves the recording state only once the note is stored and handed to the queue.
    if (!waitForRecordingSwitch(screen(), [this] { return !screen().isLocalRecording(); }))
        ADD_FAILURE() << "the recording did not stop";
    // Lets events already posted by the stop run before the test goes on.
    QTest::qWait(0);
}

QStringList HomeTestRig::messages() const { return shown; }

// `record` matters only on the call that makes the controller; once it exists, later calls return
// it without connecting anything.
HomeController& HomeTestRig::home(bool record) {
    if (!home_) {
        // The controller starts its first load as it is made: with the worker held, no read
        // is answered before the signals here are connected. A store that answered at once
        // could end the whole load inside the constructor, unseen by both.
        std::optional<DatabaseWorkerHold> hold(std::in_place, database.db());
        home_ = std::make_unique<HomeController>(homeDependencies());
        if (record) {
            HomeController* home = home_.get();
            QObject::connect(home, &HomeController::stateChanged, home, [this, home] {
                published.states << qMakePair(int(home->state().notes.size()), home->state().isLoading);
            });
        }
        // The spy is connected while the worker is still held, so the end of the load cannot slip
        // past. It may already have fired by the next line, and waiting then would be for a second
        // signal, hence the check.
        QSignalSpy done(home_.get(), &HomeController::initialLoadFinished);
        hold.reset();
        if (done.isEmpty()) done.wait(5000);
    }
    return *home_;
}

// The clock keeps a reference to `database` and the rest are plain pointers, so all arguments must
// outlive the controller made from the result.
HomeController::Dependencies HomeTestRig::homeDependencies(TestDatabase& database, NotesRepository& notes,
                                                          ProjectsRepository& projects, TagsRepository& tags,
                                                          TasksRepository& tasks, SettingsService& settings,
                                                          VaultCipher& vault) {
    HomeController::Dependencies deps;
    deps.notes = &notes;
    deps.projects = &projects;
    deps.tags = &tags;
    deps.tasks = &tasks;
    deps.settings = &settings;
    deps.vault = &vault;
    deps.database = &database.db();
    deps.clock = [&database] { return database.now(); };
    return deps;
}

HomeController::Dependencies HomeTestRig::homeDependencies() {
    HomeController::Dependencies deps = homeDependencies(database, notes, projects, tags, tasks, settings, vault);
    deps.merge = &merge;
    deps.queue = &queue;
    deps.lockVault = [this] { vault.unlocked = false; };
    // Copied at this point, so a test has to assign `makeLlm` before the home controller is first
    // made.
    deps.makeLlm = makeLlm;
    return deps;
}

// Needs a home controller that already exists; it does not make one. The spy is connected before
// the loading flag is read, so a load ending after that is noticed. Running out of time reports no
// failure: the test's own checks have to show it.
void HomeTestRig::waitForNotes(int timeoutMs) {
    QSignalSpy loaded(home_.get(), &HomeController::notesLoaded);
    if (!home_->isLoading()) {
        // Nothing running: let a pending debounce or posted reload start first.
        QTest::qWait(0);
        if (!home_->isLoading()) return;
    }
    loaded.wait(timeoutMs);
    QTest::qWait(0);
}

// `isTranscribed` follows from the transcript being present, not from its content: an empty string
// counts as transcribed, nullopt does not. With `minutesAgo` 5 the note is dated 300 seconds
// before the test clock. `edit` runs last, so it can override any of these defaults, and the
// returned note is the one that was saved.
VoiceNote HomeTestRig::addNote(const QString& id, int minutesAgo, std::optional<QString> transcript,
                               std::optional<QString> projectId, const std::function<void(VoiceNote&)>& edit) {
    VoiceNote note;
    note.id = id;
    note.createdAt = database.now().addSecs(-60 * minutesAgo);
    note.duration = std::chrono::seconds(65);
    note.transcript = transcript;
    note.isTranscribed = transcript.has_value();
    note.projectId = projectId;
    if (edit) edit(note);
    save(note);
    return note;
}

ProjectModel HomeTestRig::addProject(const QString& name, const QString& icon, bool locked) {
    ProjectModel project = TaskWaiter::wait(projects.createProject(name, QStringLiteral("#FF9500"), icon));
    if (locked) {
        // The lock is written straight into the row, without going through the repository, and
        // then copied into the returned model so that both agree.
        database.execute(QStringLiteral("UPDATE projects SET is_locked = 1 WHERE id = ?"), {project.id});
        project.isLocked = true;
    }
    return project;
}

QString HomeTestRig::recordingFile(const QString& name, int bytes) {
    const QString path = recordings.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(bytes, '\1'));
    return path;
}

// Does not create the controller: before the first `home()`, or after `closePage`, the list is
// empty.
QStringList HomeTestRig::listedIds() const {
    QStringList ids;
    if (home_)
        for (const VoiceNote& note : home_->state().notes) ids << note.id;
    return ids;
}

}  // namespace quillora::test
