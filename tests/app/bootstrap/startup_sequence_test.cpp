// The whole start-up sequence over a container whose database is a private file: the
// diagnostic lines in their order, the seeds, and a database that cannot be opened.
#include <QDir>
#include <QStringList>
#include <QTest>
#include <sqlite3.h>
#include <gtest/gtest.h>

#include "app/bootstrap/app_bootstrap.h"
#include "app/bootstrap/bootstrap_error.h"
#include "core/database/app_database.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/audio/audio_cleanup_service.h"
#include "core/services/cleanup/scratchpad_cleanup_service.h"
#include "core/services/cleanup/trash_cleanup_service.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/export/project_export_service.h"
#include "core/services/security/vault_service.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/logger.h"
#include "core/services/notes/locked_export_registry.h"
#include "core/services/notes/notes_repository.h"
#include "support/startup_lines.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

using namespace quillora;
using quillora::test::TaskWaiter;
using quillora::test::TestDatabase;

namespace {

// Runs the steps of AppBootstrap::standardSteps on a container whose database is replaced by a
// test one, then checks what they leave behind: log lines, rows, creation order, files and cache
// use. A test calls useDatabase first, builds the bootstrap from the container, waits for run()
// and, where it needs the later steps, for runAfterFirstFrame(). The printer set in SetUp collects
// lines in the fixture's list, which linesOf filters. TearDown waits for the clean-up passes
// before it disposes of the container.
class StartupSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The printer captures the fixture, so TearDown has to take it away again: a line logged
        // later would be written to a list that is gone. Lines without a leading '[' are dropped.
        Logger::setPrinter([this](const QString& line) {
            if (line.startsWith(QLatin1Char('['))) printed << line;
        });
    }
    void TearDown() override {
        // The first clean-up passes start with the sequence and read the store; they end
        // before the store they read goes away.
        auto settle = [this](const auto& provider) {
            // Reading a provider creates its service, so existence is asked first: a test that
            // stopped early must not get a clean-up service made here just to be waited for.
            if (!container.exists(provider)) return;
            auto& cleanup = container.read(provider);
            // At most 500 turns of 10 ms, about five seconds. qWait keeps the event loop turning,
            // which the pass needs to go on. Running out of turns does not fail the test.
            for (int i = 0; i < 500 && cleanup.isPassRunning(); ++i) QTest::qWait(10);
        };
        settle(audioCleanupServiceProvider);
        settle(trashCleanupServiceProvider);
        settle(scratchpadCleanupServiceProvider);
        // Disposed while the printer is still set, so what services log as they go still has a
        // place to land. The test with the unopenable database has disposed of the container
        // before this, so here it is a second call.
        container.dispose();
        Logger::resetPrinter();
    }
    void useDatabase(AppDatabase& db) {
        // The deleter does nothing because the database belongs to the caller: the container may
        // hold the pointer but must not delete it. The caller has to keep the database alive until
        // the container is disposed.
        container.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(&db, [](AppDatabase*) {}));
    }
    // The printed lines that begin with one of the prefixes, in order.
    QStringList linesOf(const QStringList& prefixes) const {
        QStringList lines;
        // The outer loop goes over the lines, so they keep the printed order whatever the order of
        // the prefixes. A line is added once per matching prefix: with "[A]" and "[A] x" both
        // given, "[A] x y" would come back twice.
        for (const QString& line : printed)
            for (const QString& prefix : prefixes)
                if (line.startsWith(prefix)) lines << line;
        return lines;
    }

    // Declared before the container and so destroyed after it, since members go in reverse order:
    // the container's pointer to this database does not keep it alive.
    TestDatabase database;
    ProviderContainer container;
    QStringList printed;
};

TEST_F(StartupSequenceTest, AFreshStartPrintsItsStepsInOrderAndSeedsTheStore) {
    useDatabase(database.db());
    AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
    TaskWaiter::wait(bootstrap.run());
    TaskWaiter::wait(bootstrap.runAfterFirstFrame());

    // Joined into one text, so that a missing, an extra and a swapped line all fail, and the
    // message shows both sequences whole.
    EXPECT_EQ(linesOf({"[BOOTSTRAP]", "[CLOUD_AUTH]"}).join('\n').toStdString(),
              quillora::test::expectedStartupLines()
                  .join('\n')
                  .toStdString());
    // The query asks for the ids and the flag together: a project with the right id but is_system
    // = 0 is not counted, and the result falls below 3.
    EXPECT_EQ(fromSql<qint64>(database.scalar(
                  "SELECT COUNT(*) FROM projects WHERE is_system = 1 AND id IN "
                  "('system-trash-project','system-scratchpad-project','system-calls-project')")),
              3);
    // Tied to the number of built-in seeds: adding or removing a style there means changing this
    // count too.
    EXPECT_EQ(fromSql<qint64>(database.scalar("SELECT COUNT(*) FROM writing_styles WHERE id LIKE 'builtin-%'")), 29);
    EXPECT_TRUE(container.read(desktopServiceProvider).isInitialized());
}

TEST_F(StartupSequenceTest, ServicesAreCreatedInTheOrderOfTheSequence) {
    useDatabase(database.db());
    AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
    TaskWaiter::wait(bootstrap.run());
    // The audit and the clean-ups read every note: they wait for the first frame.
    EXPECT_FALSE(container.exists(audioAuditServiceProvider));
    EXPECT_FALSE(container.exists(audioCleanupServiceProvider));
    TaskWaiter::wait(bootstrap.runAfterFirstFrame());
    const QStringList order = container.creationOrder();
    // indexOf gives -1 for a name that was never created. That would pass as "earlier" than a real
    // position, so the loop below asserts that a name is present before it compares.
    const auto at = [&order](const char* name) { return order.indexOf(QString::fromLatin1(name)); };
    // A relative order: other providers may be created in between, as the loop compares neighbours
    // by position and not by distance. Positions 0, 2, 5 pass, while 0, 5, 2 fail at the third
    // name.
    const QList<const char*> expected{"appDatabaseProvider",
                                      "settingsServiceProvider",
                                      "syncMasterKeyServiceProvider",
                                      "vaultServiceProvider",
                                      "notesRepositoryProvider",
                                      "transcriptionQueueProvider",
                                      "elevenLabsRealtimeTranscriptionServiceProvider",
                                      "audioRecorderServiceProvider",
                                      "floatingBubbleServiceProvider",
                                      "tasksRepositoryProvider",
                                      "desktopServiceProvider",
                                      "audioAuditServiceProvider",
                                      "audioCleanupServiceProvider",
                                      "trashCleanupServiceProvider",
                                      "scratchpadCleanupServiceProvider"};
    for (int i = 0; i < expected.size(); ++i) {
        ASSERT_GE(at(expected[i]), 0) << expected[i] << " was not created";
        if (i > 0) { EXPECT_LT(at(expected[i - 1]), at(expected[i])) << expected[i - 1] << " before " << expected[i]; }
    }
}

TEST_F(StartupSequenceTest, AnAuditThatFixesANotePrintsItsLine) {
    useDatabase(database.db());
    // Reading the vault here creates it ahead of the sequence. That does no harm in this test,
    // which looks at the audit's line and the note and not at the creation order.
    NotesRepository notes(database.db(), container.read(vaultServiceProvider));
    VoiceNote lost;
    lost.id = QStringLiteral("lost");
    // No file lies behind this path, which is what gives the audit a note to fix.
    lost.audioPath = QStringLiteral("/nowhere/quillora_gone.m4a");
    lost.createdAt = database.now();
    TaskWaiter::wait(notes.saveNote(lost));
    AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
    TaskWaiter::wait(bootstrap.run());
    // After run() alone the note still claims its audio; the audit belongs to the steps after the
    // first frame.
    EXPECT_TRUE(TaskWaiter::wait(notes.getNoteById(QStringLiteral("lost")))->hasAudio());
    TaskWaiter::wait(bootstrap.runAfterFirstFrame());
    EXPECT_EQ(linesOf({"[BOOTSTRAP] Audio audit"}).size(), 1);
    // value(0) gives an empty string when no line matched, so the check fails instead of reading
    // past the end. The text compared stops before the freed amount, which may vary.
    EXPECT_TRUE(linesOf({"[BOOTSTRAP] Audio audit"}).value(0).startsWith(
        QStringLiteral("[BOOTSTRAP] Audio audit: fixed 1 notes, deleted 0 orphans, freed ")));
    EXPECT_FALSE(TaskWaiter::wait(notes.getNoteById(QStringLiteral("lost")))->hasAudio());
}

TEST_F(StartupSequenceTest, ALockedProjectsArchiveThatARunLeftBehindIsGoneAfterTheNextStart) {
    useDatabase(database.db());
    // The sequence has a step of the same name, so here it runs over a store that already has its
    // system projects.
    TaskWaiter::wait(database.db().initSystemProjects());
    database.execute("INSERT INTO projects (id, name, icon, color, is_locked) VALUES ('p', 'Secret', 'S', '#22C55E', 1)");
    // Its texts sealed, as a locked project's are: the archive carries them as stored.
    database.execute("INSERT INTO notes (id, title, transcript_raw, project_id) "
                     "VALUES ('n', 'QU_ENC:c2VhbGVk', 'QU_ENC:d29yZHM=', 'p')");
    // The run that wrote it ended before the share sheet was done: nothing deleted it.
    const ProjectExportResult written =
        TaskWaiter::wait(container.read(projectExportServiceProvider).exportProject(QStringLiteral("p"), false));
    ASSERT_TRUE(written.success);
    const QString archive = written.filePath.value();
    // The file and its registry entry are both asserted before the start: the checks at the end
    // would also pass if the export had written nothing.
    ASSERT_TRUE(QFile::exists(archive));
    ASSERT_TRUE(LockedExportRegistry::system().files().contains(archive));

    AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
    TaskWaiter::wait(bootstrap.run());
    TaskWaiter::wait(bootstrap.runAfterFirstFrame());
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_TRUE(LockedExportRegistry::system().files().isEmpty());
}

TEST_F(StartupSequenceTest, TheHousekeepingEndsAfterTheFirstCleanUpPassesWithTheStoresCacheGivenBack) {
    useDatabase(database.db());
    // Each transcript is 200 characters, so the notes hold about 80,000 in all, enough to fill the
    // cache visibly. The first arg fills both places of %1: for i = 7 the row is 'n7' with the
    // title 'Note 7'.
    for (int i = 0; i < 400; ++i)
        database.execute(QStringLiteral("INSERT INTO notes (id, title, transcript_raw) VALUES ('n%1', 'Note %1', '%2')")
                             .arg(i)
                             .arg(QString(200, QLatin1Char('w'))));
    const auto cacheUsed = [this] {
        return TaskWaiter::wait(database.db().run([](const SqlConnection& c) {
            int used = 0, highest = 0;
            // SQLite puts the bytes its page cache holds for this connection into used. The handle
            // is taken inside run(), where the database hands out its connection.
            sqlite3_db_status(c.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
            return used;
        }));
    };
    AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
    TaskWaiter::wait(bootstrap.run());
    NotesRepository notes(database.db(), container.read(vaultServiceProvider));
    // Reading every note loads the pages, so the figure taken next is that of a filled cache and
    // the later one has something to fall from.
    ASSERT_EQ(TaskWaiter::wait(notes.getAllNotesGlobal()).size(), 400);
    const int filled = cacheUsed();

    TaskWaiter::wait(bootstrap.runAfterFirstFrame());
    // Asked without a wait in between: runAfterFirstFrame() must not finish while one of the three
    // passes is still going.
    EXPECT_FALSE(container.read(audioCleanupServiceProvider).isPassRunning());
    EXPECT_FALSE(container.read(trashCleanupServiceProvider).isPassRunning());
    EXPECT_FALSE(container.read(scratchpadCleanupServiceProvider).isPassRunning());
    // Less than a quarter may remain: with 400,000 bytes filled, the second figure has to be under
    // 100,000.
    EXPECT_LT(cacheUsed(), filled / 4) << "filled: " << filled;
    EXPECT_TRUE(linesOf({"[BOOTSTRAP] Memory release"}).isEmpty()) << printed.join('\n').toStdString();
    // What was released is read again from the file.
    EXPECT_EQ(TaskWaiter::wait(notes.getAllNotesGlobal()).size(), 400);
}

TEST_F(StartupSequenceTest, AnUnopenableDatabaseStopsStartUpBeforeTheDesktopExists) {
    // A folder where the file should be: SQLite cannot open it.
    QTemporaryDir dir;
    const QString blocked = dir.filePath(QStringLiteral("quillora.db"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    // The path comes from a function, and building the object is expected to succeed: the failure
    // has to surface from run(), inside the try below.
    AppDatabase db([blocked] { return blocked; });
    useDatabase(db);
    AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
    try {
        TaskWaiter::wait(bootstrap.run());
        FAIL() << "expected the start-up to fail";
    } catch (const BootstrapError& e) {
        // The error names the step that failed. An exception of another type is not caught here
        // and fails the test.
        EXPECT_EQ(e.step(), QStringLiteral("initSystemProjects"));
        EXPECT_FALSE(e.message().isEmpty());
    }
    // Nothing after the failed step may have happened: neither the closing line nor the services
    // that later steps create.
    EXPECT_FALSE(printed.contains(QStringLiteral("[BOOTSTRAP] Aplikácia inicializovaná")));
    EXPECT_FALSE(container.exists(notificationServiceProvider));
    EXPECT_FALSE(container.exists(desktopServiceProvider));
    EXPECT_FALSE(container.exists(transcriptionQueueProvider));
    container.dispose();  // before the database it was given goes
}

}  // namespace
