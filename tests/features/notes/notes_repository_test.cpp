/*
 * Runs the notes repository against a test database, a fake vault and a temporary recordings
 * folder. Tests write through the repository and then mostly read the raw row from the database,
 * so they see whether a text was stored as plain or encrypted. The fake vault's encryption is
 * readable: the prefix QU_ENC: followed by the text reversed. Tests switch the vault's unlocked
 * flag between calls to compare both states.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fakes/fake_vault_service.h"
#include "features/notes/services/notes_repository.h"
#include "l10n/l10n_delegate.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// The repository is declared last because it is built from the database, the vault and the
// recordings folder; members are destroyed in reverse order, so it also goes first.
class NotesRepositoryTest : public ::testing::Test {
protected:
    NotesRepositoryTest() : repo(t.db(), vault, [this] { return QStringList{recordings.path()}; }) {
        t.execute("INSERT INTO projects (id, name, is_locked) VALUES ('locked', 'Secret', 1), ('open', 'Open', 0)");
    }

    // With the fake encryption these texts become eltiT, sdroW and muS after the prefix, which is
    // what the tests look for.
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
    // Goes around the repository, so encrypted texts stay encrypted. The result is dereferenced
    // unchecked, so the id must exist.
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

TEST_F(NotesRepositoryTest, EncryptsEditsOfLockedNotesOnlyWhileTheVaultIsOpen) {
    awaitTask(repo.saveNote(note("secret", QString("locked"))));
    awaitTask(repo.saveNote(note("plain", QString("open"))));

    awaitTask(repo.updateTranscript("secret", "while locked"));
    EXPECT_EQ(stored("secret").transcriptRaw, "while locked");

    // The repository was built before this switch, so it has to ask the vault at the time of each
    // edit.
    vault.unlocked = true;
    awaitTask(repo.updateTranscript("secret", "hello", QString("openai")));
    // A text that already carries the prefix is stored unchanged instead of being encrypted twice.
    awaitTask(repo.updateTitle("secret", "QU_ENC:already"));
    // An empty text stays empty and does not turn into a bare prefix.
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
    const VoiceNote synthesis = awaitTask(repo.createSynthesisNote("locked", "Secret", "All of it", lookupL10n("sk")));
    // The given text ends up as the summary here and, as the open project below shows, as the
    // transcript too.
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
    // On an empty list value(0) gives a default note, so a missing row shows up as a failed
    // comparison and not as an out-of-range access.
    EXPECT_EQ(awaitTask(repo.getNotesByProject(QString("locked"))).value(0).transcript, "Words");

    // Locking again must hide the texts that were readable a moment ago, so opened texts may not
    // be kept for later reads.
    vault.unlocked = false;
    EXPECT_EQ(awaitTask(repo.getNoteById("secret"))->title, "QU_ENC:eltiT");
    EXPECT_EQ(awaitTask(repo.getAllNotes()).value(0).summary, "QU_ENC:muS");
}

TEST_F(NotesRepositoryTest, MovingANoteDropsItsCachedLockState) {
    vault.unlocked = true;
    awaitTask(repo.saveNote(note("n", QString("locked"))));
    awaitTask(repo.moveToProject("n", QString("open")));
    // The project was locked at the time of the save. A lock state remembered from then would
    // encrypt this title, and one remembered from the open project would leave the next title,
    // "hidden", in plain text.
    awaitTask(repo.updateTitle("n", "now public"));
    EXPECT_EQ(stored("n").title, "now public");
    awaitTask(repo.moveToProject("n", QString("locked")));
    awaitTask(repo.updateTitle("n", "hidden"));
    EXPECT_EQ(stored("n").title, "QU_ENC:neddih");
    awaitTask(repo.moveToProject("n", std::nullopt));
    EXPECT_FALSE(stored("n").projectId);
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
    // The path starts with the recordings folder but climbs out of it to the sibling temporary
    // folder, so it names the same file as outside. A plain prefix comparison would take it for a
    // recording and delete it.
    traversal.audioPath = recordings.path() + "/../" + QFileInfo(elsewhere.path()).fileName() + "/keep.m4a";
    for (const auto& n : {inside, foreign, traversal}) awaitTask(repo.saveNote(n));

    EXPECT_EQ(awaitTask(repo.deleteNote("inside")), 1);
    EXPECT_FALSE(QFile::exists(*inside.audioPath));
    // The row goes even though its audio file has to stay.
    awaitTask(repo.permanentlyDelete("foreign"));
    awaitTask(repo.deleteNote("traversal"));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(awaitTask(t.db().getNoteById("foreign")), std::nullopt);
    // The result counts deleted notes, so an unknown id gives 0 and is no error.
    EXPECT_EQ(awaitTask(repo.deleteNote("never")), 0);
}

TEST_F(NotesRepositoryTest, DeleteAudioOnlyClearsThePathEvenWhenTheFileIsGone) {
    VoiceNote n = note("n");
    n.audioPath = file("gone.m4a");
    awaitTask(repo.saveNote(n));
    // The file is removed behind the repository's back, so the path must be cleared although there
    // is nothing left to delete.
    QFile::remove(*n.audioPath);
    awaitTask(repo.deleteAudioOnly("n"));
    EXPECT_FALSE(stored("n").audioPath);
}

TEST_F(NotesRepositoryTest, BlankSearchesReturnNothingAndTrashRoundTrips) {
    awaitTask(repo.saveNote(note("n", QString("open"))));
    EXPECT_TRUE(awaitTask(repo.searchNotes("   ")).isEmpty());
    // The stored transcript is "Words", so the match ignores case.
    EXPECT_EQ(awaitTask(repo.searchNotes("words")).size(), 1);
    awaitTask(repo.moveToTrash("n"));
    EXPECT_EQ(awaitTask(repo.countTrashedNotes()), 1);
    awaitTask(repo.restoreFromTrash("n"));
    // The project has to survive the trip through the trash.
    EXPECT_EQ(awaitTask(repo.getNoteById("n"))->projectId, QString("open"));
    awaitTask(repo.togglePin("n", false));
    EXPECT_EQ(stored("n").updatedAt, t.now());
}

}  // namespace
}  // namespace quillora::test
