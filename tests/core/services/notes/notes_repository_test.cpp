/*
 * Runs the notes repository on a test database with a fake vault, to show what is stored, what
 * readers get back and which recordings are deleted. Edits go through the repository, and the raw
 * row is then read straight from the database, because the repository's own readers open a sealed
 * text or hide the note. Whether a text is sealed depends on its project, locked or open, and on
 * the vault's unlocked flag. The fake seals by putting QU_ENC: before the reversed text, so
 * "Title" becomes "QU_ENC:eltiT" and expected values can be read by eye.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "core/database/sql_connection.h"
#include "core/services/backup/database_backup_service.h"
#include "fakes/fake_vault_service.h"
#include "core/services/notes/notes_repository.h"
#include "l10n/l10n_delegate.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

class NotesRepositoryTest : public ::testing::Test {
protected:
    // The repository learns its recordings folder through a function that uses a member of this
    // fixture. Members are built in the order of their declaration, so t, vault and recordings
    // have to stay above repo; being destroyed in reverse, they also outlive it.
    NotesRepositoryTest() : repo(t.db(), vault, [this] { return QStringList{recordings.path()}; }) {
        t.execute("INSERT INTO projects (id, name, is_locked) VALUES ('locked', 'Secret', 1), ('open', 'Open', 0)");
    }

    VoiceNote note(const QString& id, std::optional<QString> project = std::nullopt) {
        VoiceNote n;
        n.id = id;
        n.title = QString("Title");
        n.transcript = QString("Words");
        n.summary = QString("Sum");
        n.createdAt = t.now();
        n.projectId = project;
        return n;
    }
    // Goes past the repository, so a text appears as it stands in the row even while the vault is
    // closed. The id must exist, since the result is dereferenced unchecked.
    Note stored(const QString& id) { return *awaitTask(t.db().getNoteById(id)); }
    QString file(const QString& name) {
        const QString path = QDir(recordings.path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("audio");
        return path;
    }

    TestDatabase t;
    FakeVaultService vault;
    QTemporaryDir recordings;
    NotesRepository repo;
};

// With the vault closed nothing can be sealed, so an edit of a locked note is written in clear
// instead of being refused. Once it is open, the next edit seals the text it writes.
TEST_F(NotesRepositoryTest, EncryptsEditsOfLockedNotesOnlyWhileTheVaultIsOpen) {
    awaitTask(repo.saveNote(note("secret", QString("locked"))));
    awaitTask(repo.saveNote(note("plain", QString("open"))));

    awaitTask(repo.updateTranscript("secret", "while locked"));
    EXPECT_EQ(stored("secret").transcriptRaw, "while locked");

    vault.unlocked = true;
    awaitTask(repo.updateTranscript("secret", "hello", QString("openai")));
    // Text that already carries the prefix is stored as given; sealing it twice would leave it
    // still sealed after one opening. The empty summary below is not sealed either.
    awaitTask(repo.updateTitle("secret", "QU_ENC:already"));
    awaitTask(repo.updateSummary("secret", ""));
    awaitTask(repo.updateTitle("plain", "visible"));
    const Note secret = stored("secret");
    EXPECT_EQ(secret.transcriptRaw, "QU_ENC:olleh");
    EXPECT_TRUE(secret.isTranscribed);
    EXPECT_EQ(secret.transcriptionProvider, "openai");
    EXPECT_EQ(secret.title, "QU_ENC:already");
    EXPECT_EQ(secret.summaryShort, "");
    EXPECT_EQ(stored("plain").title, "visible");
}

TEST_F(NotesRepositoryTest, NotesSavedIntoALockedProjectAreEncryptedOnInsert) {
    vault.unlocked = true;
    awaitTask(repo.saveNote(note("new", QString("locked"))));
    EXPECT_EQ(stored("new").title, "QU_ENC:eltiT");
    EXPECT_EQ(stored("new").transcriptRaw, "QU_ENC:sdroW");
    // The synthesis text is looked for in the summary of this locked note, where it is sealed, and
    // in the transcript of the open one below, where it is clear. The title joins a label in the
    // language passed in with the project's name.
    const VoiceNote synthesis = awaitTask(repo.createSynthesisNote("locked", "Secret", "All of it", lookupL10n("sk")));
    EXPECT_EQ(stored(synthesis.id).summaryShort, "QU_ENC:ti fo llA");
    EXPECT_EQ(stored(synthesis.id).status, "synced");
    EXPECT_EQ(stored(synthesis.id).transcriptionProvider, "synthesis");

    const VoiceNote openSynthesis = awaitTask(repo.createSynthesisNote("open", "Open", "text", lookupL10n("sk")));
    EXPECT_EQ(stored(openSynthesis.id).title, QString::fromUtf8("Syntéza: Open"));
    EXPECT_EQ(stored(openSynthesis.id).transcriptRaw, "text");
}

TEST_F(NotesRepositoryTest, ReadersSeeLockedNotesOpenedOnlyWhileTheVaultIsOpen) {
    vault.unlocked = true;
    awaitTask(repo.saveNote(note("secret", QString("locked"))));
    const VoiceNote opened = *awaitTask(repo.getNoteById("secret"));
    EXPECT_EQ(opened.title, "Title");
    EXPECT_EQ(opened.transcript, "Words");
    EXPECT_EQ(opened.summary, "Sum");
    // value(0) gives a default note when the list is empty, so a read that finds nothing fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(awaitTask(repo.getNotesByProject(QString("locked"))).value(0).transcript, "Words");

    // Closed, the readers see nothing of it; the housekeeping read sees it as stored.
    vault.unlocked = false;
    EXPECT_FALSE(awaitTask(repo.getNoteById("secret")));
    EXPECT_TRUE(awaitTask(repo.getAllNotes()).isEmpty());
    EXPECT_EQ(awaitTask(repo.getEveryNote()).value(0).title, "QU_ENC:eltiT");
    EXPECT_EQ(awaitTask(repo.getEveryNote()).value(0).summary, "QU_ENC:muS");
}

// Every read a screen or service makes, and which of the fixture's notes it reaches while
// the vault is open. Closed, none of the locked project's notes may come back from any of
// them, whether stored sealed or (written while locked) in clear, active, archived or
// trashed from the project; the note of the open project still does.
TEST_F(NotesRepositoryTest, AClosedVaultHidesLockedNotesFromEveryRead) {
    // Three notes go in with the vault open and are sealed; the fourth follows after closing and
    // stays clear. Hiding therefore has to follow the project and cannot rely on the prefix in the
    // text.
    vault.unlocked = true;
    awaitTask(repo.saveNote(note("sealed", QString("locked"))));
    VoiceNote archived = note("archived", QString("locked"));
    archived.isArchived = true;
    awaitTask(repo.saveNote(archived));
    awaitTask(repo.saveNote(note("trashed", QString("locked"))));
    awaitTask(repo.moveToTrash("trashed"));
    vault.unlocked = false;
    // Written while the vault was closed: in clear, and just as much the locked project's.
    awaitTask(repo.saveNote(note("clear", QString("locked"))));
    awaitTask(repo.saveNote(note("visible", QString("open"))));
    const QSet<QString> locked{"sealed", "archived", "trashed", "clear"};

    using Read = std::function<QList<VoiceNote>()>;
    const auto one = [this](const QString& id) {
        const auto found = awaitTask(repo.getNoteById(id));
        return found ? QList<VoiceNote>{*found} : QList<VoiceNote>{};
    };
    struct Case {
        const char* name;
        Read read;
        QSet<QString> reachedOpen;  // of the locked notes, while the vault is open
        bool showsVisible;
    };
    // The sets show how the reads differ: the active ones leave out archived and trashed notes,
    // getAllNotes leaves out only the trashed one, and the global read has all four. showsVisible
    // is false where the query itself excludes an active note of the open project, as the trash
    // does.
    const QList<Case> cases{
        {"by id", [&] { return one("sealed") + one("clear") + one("trashed") + one("visible"); },
         {"sealed", "clear", "trashed"}, true},
        {"all", [&] { return awaitTask(repo.getAllNotes()); }, {"sealed", "archived", "clear"}, true},
        {"active", [&] { return awaitTask(repo.getActiveNotes()); }, {"sealed", "clear"}, true},
        {"active page", [&] { return awaitTask(repo.getActiveNotesPage(ActiveNotesPage{})); }, {"sealed", "clear"}, true},
        {"project", [&] { return awaitTask(repo.getNotesByProject(QString("locked"))); }, {"sealed", "clear"}, false},
        {"archive", [&] { return awaitTask(repo.getArchivedNotes()); }, {"archived"}, false},
        {"trash", [&] { return awaitTask(repo.getTrashedNotes()); }, {"trashed"}, false},
        {"global", [&] { return awaitTask(repo.getAllNotesGlobal()); }, locked, true},
        {"digest", [&] { return awaitTask(repo.getNotesCreatedAfter(t.now().addSecs(-60))); },
         {"sealed", "archived", "clear"}, true},
        // Only the clear note's words are in the index.
        {"search", [&] { return awaitTask(repo.searchNotes("Words")); }, {"clear"}, true},
        {"search in project", [&] { return awaitTask(repo.searchNotesInContext("Words", QString("locked"))); },
         {"clear"}, false},
        {"search everywhere", [&] { return awaitTask(repo.searchNotesGlobal("Words")); }, {"clear"}, true},
    };
    const auto ids = [](const QList<VoiceNote>& notes) {
        QSet<QString> set;
        for (const VoiceNote& n : notes) set.insert(n.id);
        return set;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each read runs with the vault open first. Otherwise a read that never reached the locked
        // notes at all would pass the closed check for the wrong reason.
        vault.unlocked = true;
        const QSet<QString> open = ids(c.read());
        // intersect changes the set it is called on, hence the copy.
        EXPECT_EQ(QSet<QString>(open).intersect(locked), c.reachedOpen);
        vault.unlocked = false;
        const QSet<QString> closed = ids(c.read());
        EXPECT_TRUE(QSet<QString>(closed).intersect(locked).isEmpty()) << closed.values().join(' ').toStdString();
        EXPECT_EQ(closed.contains("visible"), c.showsVisible);
    }
    // The loop leaves the vault closed, as these checks need. getEveryNote takes no notice of that
    // and returns all five notes, the trashed one included.
    EXPECT_TRUE(awaitTask(repo.isHiddenByVault("trashed")));
    EXPECT_FALSE(awaitTask(repo.isHiddenByVault("visible")));
    EXPECT_EQ(ids(awaitTask(repo.getEveryNote())), QSet<QString>(locked) + QSet<QString>{"visible"});
}

// A lock state kept across a move would be wrong in both directions: a title in the open project
// would be sealed, and one in the locked project written in clear. The edit after each of the
// first two moves would show it.
TEST_F(NotesRepositoryTest, MovingANoteDropsItsCachedLockState) {
    vault.unlocked = true;
    awaitTask(repo.saveNote(note("n", QString("locked"))));
    awaitTask(repo.moveToProject("n", QString("open")));
    awaitTask(repo.updateTitle("n", "now public"));
    EXPECT_EQ(stored("n").title, "now public");
    awaitTask(repo.moveToProject("n", QString("locked")));
    awaitTask(repo.updateTitle("n", "hidden"));
    EXPECT_EQ(stored("n").title, "QU_ENC:neddih");
    awaitTask(repo.moveToProject("n", std::nullopt));
    EXPECT_FALSE(stored("n").projectId);
}

// A note that enters a locked project while the vault is open is sealed by the move
// itself, so a backup taken right after holds no clear text of it; leaving the project
// opens it again.
TEST_F(NotesRepositoryTest, AMoveIntoALockedProjectSealsTheNoteAtOnceAndInABackupMadeRightAfter) {
    QTemporaryDir backups;
    DatabaseBackupService backup(t.db(), {[&backups] { return backups.path(); }, {}});
    // Exports the database, reads one note's four text columns from that copy and then removes the
    // file. A NULL column becomes "-", which keeps the list at four entries and tells NULL from an
    // empty text.
    const auto backedUp = [&](const QString& id) {
        const QString file = awaitTask(backup.exportDatabase());
        SqlConnection copy = SqlConnection::open(file);
        QStringList texts;
        copy.query("SELECT title, transcript_raw, transcript_clean, summary_short FROM notes WHERE id = ?", {id},
                   [&](const Statement& row) {
                       for (const char* column : {"title", "transcript_raw", "transcript_clean", "summary_short"}) {
                           const SqlValue value = row.column(QString::fromLatin1(column));
                           texts << (std::holds_alternative<std::monostate>(value) ? QString("-") : fromSql<QString>(value));
                       }
                   });
        QFile::remove(file);
        return texts;
    };
    vault.unlocked = true;
    awaitTask(repo.saveNote(note("n", QString("open"))));
    // note() leaves the clean transcript unset, so SQL fills it in; otherwise a move that sealed
    // only the other three columns would go unnoticed.
    t.execute("UPDATE notes SET transcript_clean = 'Clean words' WHERE id = 'n'");
    // Its lock state is known from an earlier edit: the move must not trust it.
    awaitTask(repo.updateTitle("n", "Title"));

    awaitTask(repo.moveToProject("n", QString("locked")));
    const Note sealed = stored("n");
    EXPECT_EQ(sealed.projectId, "locked");
    EXPECT_EQ(sealed.title, "QU_ENC:eltiT");
    EXPECT_EQ(sealed.transcriptRaw, "QU_ENC:sdroW");
    EXPECT_EQ(sealed.transcriptClean, "QU_ENC:sdrow naelC");
    EXPECT_EQ(sealed.summaryShort, "QU_ENC:muS");
    EXPECT_EQ(backedUp("n"), (QStringList{"QU_ENC:eltiT", "QU_ENC:sdroW", "QU_ENC:sdrow naelC", "QU_ENC:muS"}));
    // Readers still see it opened.
    EXPECT_EQ(awaitTask(repo.getNoteById("n"))->transcript, "Clean words");

    // Moving to no project also counts as leaving the locked one, and the texts are opened in the
    // row itself, not just for readers.
    awaitTask(repo.moveToProject("n", std::nullopt));
    EXPECT_EQ(backedUp("n"), (QStringList{"Title", "Words", "Clean words", "Sum"}));

    // With the vault closed nothing can be sealed: the move alone is written.
    vault.unlocked = false;
    awaitTask(repo.moveToProject("n", QString("locked")));
    EXPECT_EQ(stored("n").projectId, "locked");
    EXPECT_EQ(stored("n").title, "Title");
}

TEST_F(NotesRepositoryTest, DeletesOnlyRecordingsInsideTheRecordingsFolders) {
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath("keep.m4a");
    {
        QFile f(outside);
        f.open(QIODevice::WriteOnly);
    }
    VoiceNote inside = note("inside");
    inside.audioPath = file("quillora_1.m4a");
    VoiceNote foreign = note("foreign");
    foreign.audioPath = outside;
    VoiceNote traversal = note("traversal");
    // Both temporary folders share a parent, so this path begins with the recordings folder yet
    // climbs out of it to the same keep.m4a. Comparing the bare prefix would take it for a
    // recording; the path has to be resolved first.
    traversal.audioPath = recordings.path() + "/../" + QFileInfo(elsewhere.path()).fileName() + "/keep.m4a";
    for (const auto& n : {inside, foreign, traversal}) awaitTask(repo.saveNote(n));

    // The result counts deleted notes: 1 here, and 0 below for an id that was never stored, which
    // is not an error.
    EXPECT_EQ(awaitTask(repo.deleteNote("inside")), 1);
    EXPECT_FALSE(QFile::exists(*inside.audioPath));
    awaitTask(repo.permanentlyDelete("foreign"));
    awaitTask(repo.deleteNote("traversal"));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(awaitTask(t.db().getNoteById("foreign")), std::nullopt);
    EXPECT_EQ(awaitTask(repo.deleteNote("never")), 0);
}

TEST_F(NotesRepositoryTest, DeleteAudioOnlyClearsThePathEvenWhenTheFileIsGone) {
    VoiceNote n = note("n");
    n.audioPath = file("gone.m4a");
    awaitTask(repo.saveNote(n));
    // The file vanishes without the repository knowing. That must not stop the update, or the note
    // would go on pointing to a recording that is no longer there.
    QFile::remove(*n.audioPath);
    awaitTask(repo.deleteAudioOnly("n"));
    EXPECT_FALSE(stored("n").audioPath);
}

TEST_F(NotesRepositoryTest, BlankSearchesReturnNothingAndTrashRoundTrips) {
    awaitTask(repo.saveNote(note("n", QString("open"))));
    // Blanks alone hold no word to search for, and the answer is an empty list rather than every
    // note. The next search finds "Words" by "words", so case does not matter.
    EXPECT_TRUE(awaitTask(repo.searchNotes("   ")).isEmpty());
    EXPECT_EQ(awaitTask(repo.searchNotes("words")).size(), 1);
    awaitTask(repo.moveToTrash("n"));
    EXPECT_EQ(awaitTask(repo.countTrashedNotes()), 1);
    // Trashing must not lose the project: after the restore the note is back in the open one.
    awaitTask(repo.restoreFromTrash("n"));
    EXPECT_EQ(awaitTask(repo.getNoteById("n"))->projectId, QString("open"));
    awaitTask(repo.togglePin("n", false));
    EXPECT_EQ(stored("n").updatedAt, t.now());
}

}  // namespace
}  // namespace quillora::test
