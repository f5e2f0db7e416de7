/*
 * Runs the cleanup of old recordings over a sandbox of files and a test database, and checks which
 * notes lose their audio. The retention hours and the protected length are plain fixture members
 * that the service reads through coroutines, so a test can change them between passes. A pass is
 * either awaited directly or set off by the periodic schedule. Scheduled passes give the test
 * nothing to await, so they are counted by their log line while a fake timer moves the hours on.
 */
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/audio/audio_cleanup_service.h"
#include "core/utils/logger.h"
#include "fakes/fake_timer_scheduler.h"
#include "fakes/fake_vault_service.h"
#include "core/services/notes/notes_repository.h"
#include "recordings_sandbox.h"
#include "support/await_task.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

constexpr qint64 day = 24 * 3600;
using std::chrono::minutes;

class AudioCleanupServiceTest : public ::testing::Test {
protected:
    AudioCleanupServiceTest() {
        // A line with both texts counts as one finished pass. If the wording of that message
        // changes, waitForPasses runs into its timeout.
        Logger::setPrinter([this](const QString& line) {
            if (line.contains(QStringLiteral("[CLEANUP]")) && line.contains(QStringLiteral("zmazané"))) ++passes;
        });
    }
    // The printer holds a pointer to this fixture, so it must be removed before the fixture is
    // gone.
    ~AudioCleanupServiceTest() override { Logger::resetPrinter(); }

    // The defaults describe a note whose audio is due for deletion: 3 days old against 48 hours, 1
    // minute long against 15, transcribed and not kept forever. A test changes just the property
    // it is about. When a path is given, no file is created for it.
    QString addNote(const QString& id, qint64 ageSeconds = 3 * day, minutes duration = minutes(1),
                    bool transcribed = true, bool keepForever = false, std::optional<QString> path = std::nullopt) {
        VoiceNote note;
        note.id = id;
        note.audioPath = path ? *path : files.makeFile(files.inRecordings("quillora_" + id + ".m4a"));
        note.createdAt = files.now.addSecs(-ageSeconds);
        note.duration = duration;
        note.isTranscribed = transcribed;
        note.keepAudioForever = keepForever;
        awaitTask(repo.saveNote(note));
        return *note.audioPath;
    }
    bool hasAudio(const QString& id) { return awaitTask(repo.getNoteById(id))->hasAudio(); }
    void runPass() { awaitTask(service.performCleanupNow()); }
    // Keeps the event loop running for up to 10 seconds until the count is reached. A failed
    // ASSERT leaves only this helper, so the calling test goes on to its next line.
    void waitForPasses(int count) { ASSERT_TRUE(QTest::qWaitFor([&] { return passes >= count; }, 10000)); }

    RecordingsSandbox files;
    TestDatabase t;
    FakeVaultService vault;
    NotesRepository repo{t.db(), vault};
    FakeTimerScheduler timers;
    int hours = 48;
    int protect = 15;
    int passes = 0;
    // Declared last, so it is destroyed first, while the repository, the timers and the settings
    // it refers to still exist.
    AudioCleanupService service{repo, timers, [this] { return files.now; },
                                [this]() -> QCoro::Task<int> { co_return hours; },
                                [this]() -> QCoro::Task<int> { co_return protect; }};
};

TEST_F(AudioCleanupServiceTest, DeletesOldTranscribedAudioAndSparesProtectedNotes) {
    struct Case {
        const char* id;
        qint64 age;
        minutes duration;
        bool transcribed, keepForever, keepsAudio;
    };
    // Both limits are inclusive, with opposite effects: 15 minutes is already protected and 14 is
    // not, while an age of exactly 48 hours is already deleted and 47 is not.
    const Case cases[] = {
        {"long20", 3 * day, minutes(20), true, false, true},
        {"exactly15", 3 * day, minutes(15), true, false, true},
        {"short14", 3 * day, minutes(14), true, false, false},
        {"untranscribed", 3 * day, minutes(1), false, false, true},
        {"keepForever", 3 * day, minutes(1), true, true, true},
        {"recent", 47 * 3600, minutes(1), true, false, true},
        {"atCutoff", 48 * 3600, minutes(1), true, false, false},
    };
    QHash<QString, QString> paths;
    for (const Case& c : cases) paths[c.id] = addNote(c.id, c.age, c.duration, c.transcribed, c.keepForever);

    runPass();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(hasAudio(c.id), c.keepsAudio);
        // Note and file must agree: either both the path and the file are kept or both are gone.
        EXPECT_EQ(QFileInfo::exists(paths[c.id]), c.keepsAudio);
    }
}

TEST_F(AudioCleanupServiceTest, RetentionZeroKeepsAllAndProtectionZeroProtectsNothing) {
    const QString longNote = addNote("long", 3 * day, minutes(20));
    // Zero hours switches the deletion off; it does not mean that everything is already too old.
    hours = 0;
    runPass();
    EXPECT_TRUE(QFileInfo::exists(longNote));
    EXPECT_TRUE(hasAudio("long"));

    hours = 48;
    // Zero minutes switches the protection off. Read as a limit, "at least 0 minutes" would
    // protect every note, and the 20 minute recording would stay.
    protect = 0;
    runPass();
    EXPECT_FALSE(QFileInfo::exists(longNote));
    EXPECT_FALSE(hasAudio("long"));
}

TEST_F(AudioCleanupServiceTest, MissingFilesKeepTheirPathAndTrashedNotesAreNotLookedAt) {
    // The path is passed in, so no file is created. The pass leaves the note's path as it is when
    // there is nothing to delete.
    addNote("missing", 3 * day, minutes(1), true, false, files.inRecordings(QStringLiteral("quillora_missing.m4a")));
    // With the default values this audio would be deleted, so it is being in the trash that spares
    // it.
    const QString trashedAudio = addNote("trashed");
    awaitTask(repo.moveToTrash("trashed"));

    runPass();

    EXPECT_TRUE(hasAudio("missing"));
    EXPECT_TRUE(QFileInfo::exists(trashedAudio));
}

TEST_F(AudioCleanupServiceTest, NeverDeletesFilesOutsideTheRecordingsFolders) {
    // Name, age and length all qualify; the folder is the one thing that keeps this file.
    const QString outside = files.makeFile(files.root.filePath(QStringLiteral("elsewhere/quillora_x.m4a")));
    addNote("outside", 3 * day, minutes(1), true, false, outside);

    runPass();

    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(AudioCleanupServiceTest, RunsAtStartThenEveryHourAndStartsOnlyOnce) {
    const QString first = addNote("first");
    service.startPeriodicCleanup();
    // Starting does not wait for the first pass, so the test has to.
    waitForPasses(1);
    EXPECT_FALSE(QFileInfo::exists(first));

    // This note is due at once. As long as its file exists, no further pass has dealt with it.
    const QString second = addNote("second");
    service.startPeriodicCleanup();  // already started: no pass, no second timer
    EXPECT_EQ(timers.pendingCount(), 1);
    // One millisecond short of the hour. settle then lets any pass begun too early finish, so that
    // it would show up in the count.
    timers.advance(3600 * 1000 - 1);
    FakeTimerScheduler::settle();
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(QFileInfo::exists(second));

    // The missing millisecond completes the hour and sets off the second pass.
    timers.advance(1);
    waitForPasses(2);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(timers.pendingCount(), 1) << "the next hour is scheduled";

    // Stopping takes away the pending timer, so two more hours bring no further pass.
    service.stopPeriodicCleanup();
    EXPECT_EQ(timers.pendingCount(), 0);
    timers.advance(2 * 3600 * 1000);
    FakeTimerScheduler::settle();
    EXPECT_EQ(passes, 2);
}

TEST_F(AudioCleanupServiceTest, GetInstanceAnswersOneInstanceForTheProcess) {
    TestDatabase other;
    NotesRepository otherRepo{other.db(), vault};
    AudioCleanupService& a = AudioCleanupService::getInstance(repo);
    // The second call names another repository and still gets the first object: the argument
    // matters only when the instance is created.
    AudioCleanupService& b = AudioCleanupService::getInstance(otherRepo);
    EXPECT_EQ(&a, &b);
    // Asking for the instance does not start the periodic cleanup.
    EXPECT_FALSE(a.isRunning());
}

}  // namespace
}  // namespace quillora::test
