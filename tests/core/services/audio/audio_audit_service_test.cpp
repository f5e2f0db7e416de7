/*
 * Runs the audio audit over a sandbox of folders and a test database, then checks what became of
 * the files and of the notes that point to them. A test lays out files of chosen ages, saves its
 * notes, calls audit() once and compares the result with the disk and the stored paths. The
 * sandbox's clock dates the files and is also the service's clock, so age limits can be hit
 * exactly. Files and notes must be in place before the audit, which looks at both.
 */
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "core/services/audio/audio_audit_service.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "fakes/fake_vault_service.h"
#include "core/services/notes/notes_repository.h"
#include "recordings_sandbox.h"
#include "support/await_task.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// Ages are counted in seconds, the unit addSecs takes.
constexpr qint64 hour = 3600;
constexpr qint64 day = 24 * hour;

class AudioAuditServiceTest : public ::testing::Test {
protected:
    void addNote(const QString& id, const QString& audioPath) {
        VoiceNote note;
        note.id = id;
        note.audioPath = audioPath;
        note.createdAt = files.now;
        awaitTask(repo.saveNote(note));
    }
    // The note must have been saved under this id, since the result of the lookup is used without
    // a check.
    std::optional<QString> audioOf(const QString& id) {
        return awaitTask(repo.getNoteById(id))->audioPath;
    }
    AudioAuditResult audit() { return awaitTask(service.performAudit()); }

    // Order matters here: members are built from top to bottom and destroyed in reverse. The
    // repository refers to the database and the vault, and the service to the repository and the
    // clock in files, so each stands below what it uses.
    RecordingsSandbox files;
    TestDatabase t;
    FakeVaultService vault;
    NotesRepository repo{t.db(), vault};
    AudioAuditService service{repo, AppStorageDirectoryResolver::instance(), [this] { return files.now; }};
};

TEST_F(AudioAuditServiceTest, RelinksANoteWhoseFileMovedToTheCurrentFolder) {
    // Nothing is created at this path. The note points to the old folder, while a file of the same
    // name lies in the current one.
    const QString legacy = QDir(files.documents()).filePath(QStringLiteral("quillora_recordings/quillora_moved.m4a"));
    const QString current = files.makeFile(files.inRecordings(QStringLiteral("quillora_moved.m4a")), 5 * day);
    addNote("moved", legacy);

    const AudioAuditResult result = audit();

    EXPECT_EQ(result.fixedNotes, 1);
    // The note now holds the absolute path of the file that was found, and the same file must not
    // be counted as an orphan in the same run, although at 5 days it is old enough.
    EXPECT_EQ(audioOf("moved"), QFileInfo(current).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(current)) << "a re-linked file is no orphan";
    EXPECT_TRUE(result.orphans.isEmpty());
}

TEST_F(AudioAuditServiceTest, ClearsTheAudioOfNotesWhoseFileIsGoneAndKeepsFoundOnes) {
    const QString kept = files.makeFile(files.inRecordings(QStringLiteral("quillora_kept.m4a")), 5 * day);
    addNote("kept", kept);
    // The path is in the right folder, but no file of that name exists there or elsewhere, so this
    // note is the one counted as fixed.
    addNote("gone", files.inRecordings(QStringLiteral("quillora_gone.m4a")));

    const AudioAuditResult result = audit();

    EXPECT_EQ(result.fixedNotes, 1);
    EXPECT_EQ(audioOf("kept"), kept);
    // A missing path and an empty one both count as cleared.
    EXPECT_FALSE(audioOf("gone").has_value() && !audioOf("gone")->isEmpty());
    EXPECT_TRUE(QFileInfo::exists(kept));
}

// The stored path has no file, but two other folders hold one of that name. With two candidates
// the audit must not guess, so the note keeps its path. Both files are 10 days old, past the 48
// hour limit, so the current one stays only because it is a candidate.
TEST_F(AudioAuditServiceTest, AnAmbiguousLookupProtectsEveryCandidateAndChangesNothing) {
    const QString stored = QDir(files.documents()).filePath(QStringLiteral("quillora_recordings/quillora_amb.m4a"));
    const QString current = files.makeFile(files.inRecordings(QStringLiteral("quillora_amb.m4a")), 10 * day);
    const QString legacy =
        files.makeFile(QDir(files.documents()).filePath(QStringLiteral("recordings/quillora_amb.m4a")), 10 * day);
    addNote("amb", stored);

    const AudioAuditResult result = audit();

    EXPECT_EQ(result.fixedNotes, 0);
    EXPECT_EQ(audioOf("amb"), stored);
    EXPECT_TRUE(QFileInfo::exists(current)) << "a candidate of an ambiguous lookup is no orphan";
    EXPECT_TRUE(QFileInfo::exists(legacy));
    EXPECT_TRUE(result.orphans.isEmpty());
}

TEST_F(AudioAuditServiceTest, QuarantinesOnlyOldUnreferencedRecordingsOfTheAppsOwnNames) {
    struct Case {
        const char* name;
        qint64 age;
        bool quarantined;
    };
    // The limit is inclusive: 47 hours is too young, 48 is enough. The name must start with
    // lower-case "quillora_" and end in a lower-case m4a, wav or mp3; the last five rows miss one
    // of these and stay, whatever their age.
    const Case cases[] = {
        {"quillora_47h.m4a", 47 * hour, false},
        {"quillora_48h.m4a", 48 * hour, true},
        {"quillora_old.wav", 10 * day, true},
        {"quillora_old.mp3", 10 * day, true},
        {"quillora_caps.M4A", 10 * day, false},
        {"quillora_other.ogg", 10 * day, false},
        {"0b7cbd4e-3c1f-4b7a-9a55-6a1c2f9e8d11.m4a", 10 * day, false},
        {"merged_1700000000000.m4a", 10 * day, false},
        {"QUILLORA_upper.m4a", 10 * day, false},
    };
    // Each file gets 100 bytes, so the three that are quarantined add up to the 300 B expected
    // below.
    for (const Case& c : cases) files.makeFile(files.inRecordings(c.name), c.age, 100);
    // Referenced by a note, even with the name written in another case.
    const QString referenced = files.makeFile(files.inRecordings(QStringLiteral("quillora_ref.m4a")), 10 * day);
    addNote("ref", files.inRecordings(QStringLiteral("quillora_REF.m4a")));

    const AudioAuditResult result = audit();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file must be in exactly one of the two folders, which rules out both a copy left
        // behind and a loss.
        EXPECT_EQ(QFileInfo::exists(files.inQuarantine(c.name)), c.quarantined);
        EXPECT_EQ(QFileInfo::exists(files.inRecordings(c.name)), !c.quarantined);
    }
    EXPECT_TRUE(QFileInfo::exists(referenced));
    EXPECT_EQ(result.orphans.size(), 3);
    // Despite its name, this counts files moved to quarantine; the loop above has just found all
    // three there.
    EXPECT_EQ(result.deletedOrphans, 3);
    EXPECT_EQ(result.totalOrphanBytes(), 300);
    EXPECT_EQ(result.formattedOrphanSize(), "300 B");
}

TEST_F(AudioAuditServiceTest, LeavesFilesOutsideTheRecordingsFolderAlone) {
    const QString inDocuments = files.makeFile(QDir(files.documents()).filePath(QStringLiteral("quillora_a.m4a")), 90 * day);
    const QString legacy =
        files.makeFile(QDir(files.documents()).filePath(QStringLiteral("recordings/quillora_b.m4a")), 90 * day);
    // The audit does not go down into subfolders, so even a file below the recordings folder is
    // left alone. All three are 90 days old, which rules out age as the reason.
    const QString nested = files.makeFile(files.inRecordings(QStringLiteral("sub/quillora_c.m4a")), 90 * day);

    const AudioAuditResult result = audit();

    EXPECT_TRUE(result.orphans.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(inDocuments));
    EXPECT_TRUE(QFileInfo::exists(legacy));
    EXPECT_TRUE(QFileInfo::exists(nested));
}

TEST_F(AudioAuditServiceTest, ANameTakenInTheQuarantineGetsAMicrosecondPrefix) {
    // The sizes, 10 and 20 bytes, tell the earlier file from the newcomer after the move.
    const QString earlier = files.makeFile(files.inQuarantine(QStringLiteral("quillora_dup.m4a")), 2 * day, 10);
    files.makeFile(files.inRecordings(QStringLiteral("quillora_dup.m4a")), 3 * day, 20);

    const AudioAuditResult result = audit();

    EXPECT_EQ(result.deletedOrphans, 1);
    EXPECT_EQ(QFileInfo(earlier).size(), 10) << "the earlier orphan is not overwritten";
    // The prefix is the clock's milliseconds times 1000: a time of 1700000000000 ms would give
    // 1700000000000000_quillora_dup.m4a.
    const QString prefixed = QString::number(files.now.toMSecsSinceEpoch() * 1000) + "_quillora_dup.m4a";
    EXPECT_EQ(QFileInfo(files.inQuarantine(prefixed)).size(), 20);
    EXPECT_EQ(QFileInfo(files.inQuarantine(prefixed)).lastModified(), files.now.addSecs(-3 * day))
        << "the purge counts from the file's last change";
}

TEST_F(AudioAuditServiceTest, PurgesQuarantinedFilesThirtyDaysAfterTheirLastChange) {
    const QString old = files.makeFile(files.inQuarantine(QStringLiteral("quillora_31d.m4a")), 31 * day);
    // Exactly 30 days is already enough for removal, while 29 is not.
    const QString exact = files.makeFile(files.inQuarantine(QStringLiteral("quillora_30d.m4a")), 30 * day);
    const QString young = files.makeFile(files.inQuarantine(QStringLiteral("quillora_29d.m4a")), 29 * day);
    // Moved in by this audit, but last changed 40 days ago: it goes in the same run.
    files.makeFile(files.inRecordings(QStringLiteral("quillora_stale.m4a")), 40 * day);

    const AudioAuditResult result = audit();

    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(QFileInfo::exists(exact));
    EXPECT_TRUE(QFileInfo::exists(young));
    // The stale file is counted because it was moved from the recordings folder. The two files
    // that were already in quarantine are purged without being counted.
    EXPECT_EQ(result.deletedOrphans, 1);
    EXPECT_FALSE(QFileInfo::exists(files.inQuarantine(QStringLiteral("quillora_stale.m4a"))));
}

TEST_F(AudioAuditServiceTest, NoWritableDirectoryEndsTheAuditWithoutThrowing) {
    // A file where the base folders should be: nothing can be created below it.
    const QString blocker = files.makeFile(files.root.filePath(QStringLiteral("blocker")));
    // The service is already built at this point, so the test relies on the folders being looked
    // up when the audit runs, not when the service is made.
    PlatformDirectories::overrideApplicationSupport(blocker + "/support");
    PlatformDirectories::overrideDocuments(blocker + "/docs");
    addNote("n", files.inRecordings(QStringLiteral("quillora_x.m4a")));

    AudioAuditResult result;
    EXPECT_NO_THROW(result = audit());
    EXPECT_EQ(result.fixedNotes, 0);
    EXPECT_EQ(result.deletedOrphans, 0);
    // A file that cannot be looked for is not the same as a file that is gone; clearing here would
    // lose the paths of notes whose audio may still exist.
    EXPECT_TRUE(audioOf("n").has_value()) << "nothing is cleared when the audit cannot look";
}

}  // namespace
}  // namespace quillora::test
