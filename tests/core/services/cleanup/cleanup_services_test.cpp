/*
 * Runs the trash and scratchpad clean-ups over an in-memory store and checks which notes and audio
 * files they take. The services and the store share one clock, the start time plus what the fake
 * timers have counted, so advancing the timers both ages the notes and sets off the hourly passes.
 * A test fills the store first, then awaits a single pass or starts the periodic ones. Audio files
 * are real files in a temporary folder that plays the recordings folder.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "core/database/system_project_ids.h"
#include "core/services/cleanup/cleanup_store.h"
#include "core/services/cleanup/scratchpad_cleanup_service.h"
#include "core/services/cleanup/trash_cleanup_service.h"
#include "fakes/fake_timer_scheduler.h"

namespace quillora::test {
namespace {

// The project stands beside the row because getNotesByProject filters on it and moveNoteToTrash
// rewrites it.
struct StoredNote {
    CleanupNote row;
    QString projectId;
};

class InMemoryCleanupStore : public CleanupStore {
public:
    // Must be set before moveNoteToTrash finds a note, as calling an empty std::function throws;
    // the fixture does it in SetUp.
    std::function<QDateTime()> clock;
    QList<StoredNote> notes;
    bool trashExists = true;
    bool failReads = false;
    // Only permanentlyDeleteNote writes to deleted. emptyTrash leaves it alone, so a test can tell
    // a purge from an emptied Trash.
    QStringList deleted, trashedNow;

    QCoro::Task<QList<CleanupNote>> getTrashedNotes() override {
        // Thrown inside a coroutine, so the error reaches whoever awaits the task.
        if (failReads) throw std::runtime_error("database is locked");
        QList<CleanupNote> out;
        for (const auto& n : notes)
            if (n.row.trashedAt) out << n.row;
        co_return out;
    }
    // The id comes by value, so the coroutine's frame holds its own copy for as long as it runs.
    QCoro::Task<void> permanentlyDeleteNote(QString id) override {
        deleted << id;
        notes.removeIf([&](const StoredNote& n) { return n.row.id == id; });
        co_return;
    }
    QCoro::Task<int> emptyTrash() override {
        const auto before = notes.size();
        notes.removeIf([](const StoredNote& n) { return n.row.trashedAt.has_value(); });
        co_return static_cast<int>(before - notes.size());
    }
    // Archived and trashed rows are held back here, but pinned ones and those with
    // keepAudioForever are handed out: sparing them is left to the service.
    QCoro::Task<QList<CleanupNote>> getNotesByProject(QString projectId) override {
        QList<CleanupNote> out;
        for (const auto& n : notes)
            if (n.projectId == projectId && !n.row.isArchived && !n.row.trashedAt) out << n.row;
        co_return out;
    }
    QCoro::Task<bool> projectExists(QString) override { co_return trashExists; }
    // Changes both the project and the trash time, so the note leaves the scratchpad's list and
    // shows up in getTrashedNotes.
    QCoro::Task<void> moveNoteToTrash(QString id) override {
        trashedNow << id;
        for (auto& n : notes)
            if (n.row.id == id) {
                n.projectId = SystemProjectIds::trash;
                n.row.trashedAt = clock();
            }
        co_return;
    }
};

// The order of the members matters: they are built from top to bottom, and the services take
// references to the timers and the store and a copy of the clock. They are destroyed in reverse,
// so the services go before what they refer to.
class CleanupTest : public ::testing::Test {
protected:
    FakeTimerScheduler timers;
    InMemoryCleanupStore store;
    QDateTime start = QDateTime(QDate(2026, 10, 24), QTime(12, 0));
    // The services get these limits through functions that read the members when called, so a test
    // can change them after the services are built.
    int trashHours = 24;
    int scratchHours = 24;
    QTemporaryDir dir;
    // Reads start on each call, so a test may replace it too, as the daylight saving test does.
    std::function<QDateTime()> clock = [this] { return start.addMSecs(timers.now()); };
    TrashCleanupService trash{store, timers, clock, [this]() -> QCoro::Task<int> { co_return trashHours; },
                              RecordingsGuard([this] { return QStringList{dir.path()}; })};
    ScratchpadCleanupService scratch{store, timers, clock, [this]() -> QCoro::Task<int> { co_return scratchHours; }};

    void SetUp() override { store.clock = clock; }
    QString audioFile(const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("audio");
        return path;
    }
    // A note 25 hours in the Trash gets a time 90,000 s before start. Creation lies ten days back
    // for each note, so a pass that went by age since creation would also purge the recent ones.
    void addTrashed(const QString& id, int hoursAgo, const QString& audio = {}) {
        CleanupNote row;
        row.id = id;
        row.audioPath = audio;
        row.trashedAt = start.addSecs(-hoursAgo * 3600);
        row.createdAt = start.addDays(-10);
        store.notes << StoredNote{row, SystemProjectIds::trash};
    }
    void addQuick(const QString& id, int hoursOld, bool pinned = false, bool kept = false, bool archived = false) {
        CleanupNote row;
        row.id = id;
        row.createdAt = start.addSecs(-hoursOld * 3600);
        row.isPinned = pinned;
        row.keepAudioForever = kept;
        row.isArchived = archived;
        store.notes << StoredNote{row, SystemProjectIds::scratchpad};
    }
};

// With the limit at 24 hours, the note of 23 stays and those of 25 and 30 go. An audio file that
// is already missing does not keep its note from being deleted.
TEST_F(CleanupTest, TrashPassPurgesOnlyNotesPastRetentionWithTheirAudio) {
    const QString oldAudio = audioFile("old.m4a");
    addTrashed("recent", 23);
    addTrashed("old", 25, oldAudio);
    addTrashed("old-without-file", 30, dir.filePath("gone.m4a"));
    QCoro::waitFor(trash.performCleanupNow());
    EXPECT_EQ(store.deleted, (QStringList{"old", "old-without-file"}));
    EXPECT_FALSE(QFile::exists(oldAudio));
    EXPECT_EQ(store.notes.size(), 1);
}

// Zero hours switches the timed purge off, even for a note 100 hours old. Emptying the Trash asks
// for no age: it takes both notes, returns how many went, and removes the audio as well.
TEST_F(CleanupTest, ZeroRetentionNeverPurgesButEmptyTrashStillDoes) {
    trashHours = 0;
    const QString audio = audioFile("a.m4a");
    addTrashed("a", 100, audio);
    addTrashed("b", 1);
    QCoro::waitFor(trash.performCleanupNow());
    EXPECT_TRUE(store.deleted.isEmpty());
    EXPECT_EQ(QCoro::waitFor(trash.emptyTrash()), 2);
    EXPECT_FALSE(QFile::exists(audio));
    EXPECT_EQ(QCoro::waitFor(trash.emptyTrash()), 0);
}

// A restored or hand-edited database can point a note at any file: purging the note or
// emptying the Trash must never reach past the recordings folder.
TEST_F(CleanupTest, PurgeAndEmptyTrashLeaveFilesOutsideTheRecordingsFolderAlone) {
    QTemporaryDir elsewhere;
    const auto victim = [&](const QString& name) {
        QFile f(elsewhere.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("user data");
        return f.fileName();
    };
    const QString plain = victim("document.txt");
    const QString dotted = victim("dotted.txt");
    const QString linked = victim("linked.txt");
    const QString link = dir.filePath("link.m4a");  // inside, but pointing outside
    ASSERT_TRUE(QFile::link(linked, link));
    // Both temporary folders are expected to share a parent. The path then begins with the
    // recordings folder and still ends at dotted.txt outside it, so comparing the beginnings of
    // paths would not be enough.
    const QString climbing = dir.path() + "/../" + QFileInfo(elsewhere.path()).fileName() + "/dotted.txt";
    addTrashed("plain", 30, plain);
    addTrashed("climbing", 30, climbing);
    // Only one hour old, so the pass leaves it for emptyTrash and both ways of deleting meet a
    // file outside the folder.
    addTrashed("link", 1, link);
    QCoro::waitFor(trash.performCleanupNow());
    EXPECT_EQ(store.deleted, (QStringList{"plain", "climbing"}));
    EXPECT_EQ(QCoro::waitFor(trash.emptyTrash()), 1);
    for (const QString& path : {plain, dotted, linked}) EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
}

TEST_F(CleanupTest, HourlyPassesStartAtOnceAndStopWhenAsked) {
    addTrashed("a", 22);
    trash.startPeriodicCleanup();
    // Lets the pass that starts at once run to its end; without this the empty list below would
    // prove nothing.
    FakeTimerScheduler::settle();
    EXPECT_TRUE(store.deleted.isEmpty());
    timers.advance(PeriodicCleanup::intervalMs);  // 23 h: stays
    EXPECT_TRUE(store.deleted.isEmpty());
    timers.advance(PeriodicCleanup::intervalMs);  // 24 h: the cut-off is strict
    timers.advance(PeriodicCleanup::intervalMs);  // 25 h
    EXPECT_EQ(store.deleted, QStringList{"a"});
    trash.stopPeriodicCleanup();
    EXPECT_EQ(timers.pendingCount(), 0);
}

// The note is overdue from the start, so only the failed read can keep it. The failure must
// neither escape the periodic run nor stop the next pass from being scheduled.
TEST_F(CleanupTest, DatabaseErrorEndsThePassAndTheNextHourTriesAgain) {
    addTrashed("a", 30);
    store.failReads = true;
    trash.startPeriodicCleanup();
    FakeTimerScheduler::settle();
    EXPECT_TRUE(store.deleted.isEmpty());
    store.failReads = false;
    timers.advance(PeriodicCleanup::intervalMs);
    EXPECT_EQ(store.deleted, QStringList{"a"});
}

// Here the limit includes its own hour: a note exactly 24 hours old is moved, while the Trash
// keeps one of exactly 24 hours. The archived note is already left out by the store.
TEST_F(CleanupTest, ScratchpadPassMovesOnlyOldUnprotectedQuickNotes) {
    addQuick("old", 72);
    addQuick("pinned", 72, true);
    addQuick("kept", 72, false, true);
    addQuick("archived", 72, false, false, true);
    addQuick("fresh", 23);
    addQuick("exactly", 24);
    QCoro::waitFor(scratch.performCleanupNow());
    EXPECT_EQ(store.trashedNow, (QStringList{"old", "exactly"}));
    // A second pass does not trash them again.
    QCoro::waitFor(scratch.performCleanupNow());
    EXPECT_EQ(store.trashedNow.size(), 2);
}

// Each condition is tried alone: first no Trash with a limit of 24 hours, then a Trash with a
// limit of zero.
TEST_F(CleanupTest, ScratchpadPassNeedsTheTrashAndAnHourLimit) {
    addQuick("old", 72);
    store.trashExists = false;
    QCoro::waitFor(scratch.performCleanupNow());
    EXPECT_TRUE(store.trashedNow.isEmpty());
    store.trashExists = true;
    scratchHours = 0;
    QCoro::waitFor(scratch.performCleanupNow());
    EXPECT_TRUE(store.trashedNow.isEmpty());
}

// 25 October 2026: clocks in Central Europe go back an hour. 24 hours still means 24 hours.
TEST_F(CleanupTest, RetentionCountsElapsedHoursAcrossDaylightSaving) {
    const QTimeZone zone("Europe/Bratislava");
    ASSERT_TRUE(zone.isValid());
    start = QDateTime(QDate(2026, 10, 25), QTime(12, 0), zone);
    CleanupNote row;
    row.id = "wall-clock-day";
    // 12:30 in summer time is 10:30 UTC, and 12:00 the next day in winter time is 11:00 UTC, so
    // 24.5 hours have passed. The wall clocks differ by only 23.5, and counting by them would keep
    // the note.
    row.trashedAt = QDateTime(QDate(2026, 10, 24), QTime(12, 30), zone);  // 24.5 h ago in real time
    store.notes << StoredNote{row, SystemProjectIds::trash};
    QCoro::waitFor(trash.performCleanupNow());
    EXPECT_EQ(store.deleted, QStringList{"wall-clock-day"});
}

}  // namespace
}  // namespace quillora::test
