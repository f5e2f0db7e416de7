// A locked project while its vault is closed, on the home screen over real repositories
// and the real transcription queue: a recording into it asks for the password first and
// goes into it (sealed as it is written), or to the inbox with a word saying so when the
// user chose that; cancelled, nothing is recorded; with the vault closed again nothing of it is listed or found; a new transcript of
// one of its call notes keeps the call's header, or, while the vault is closed, is not
// written at all.
#include <QTest>
#include <gtest/gtest.h>

#include "core/utils/logger.h"
#include "support/home_test_rig.h"
#include "support/queue_drain.h"

namespace quillora::test {
namespace {

class LockedProjectNotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        secret = rig.addProject("Secret", QStringLiteral("🔒"), true);
    }
    void TearDown() override { Logger::resetPrinter(); }

    void show(const std::optional<QString>& id) {
        rig.home().setProjectFilter(id, id ? std::optional<QString>("Secret") : std::nullopt, std::nullopt);
        rig.waitForNotes();
    }
    void search(const QString& query) {
        if (!rig.home().state().isSearching) rig.home().toggleSearch();
        rig.home().setSearchQuery(query);
        QTest::qWait(HomeController::searchDebounceMs + 50);
        rig.waitForNotes();
    }
    // The newest row of the store, as stored.
    Note newest() {
        const QString id = std::get<QString>(rig.database.scalar("SELECT id FROM notes ORDER BY rowid DESC LIMIT 1"));
        return *TaskWaiter::wait(rig.database.db().getNoteById(id));
    }
    void transcribe(const Note& note) {
        // Named: g++ 12 destroys a braced temporary argument of a coroutine twice.
        TranscriptionQueue::NoteToTranscribe job{note.id, note.audioPath, 1000000};
        TaskWaiter::wait(rig.queue.enqueue(job));
        ASSERT_TRUE(waitForQueueDrained(rig.queue));
    }

    HomeTestRig rig;
    ProjectModel secret;
};

TEST_F(LockedProjectNotesTest, ARecordingIntoItAsksForTheVaultFirst) {
    using Unlock = VaultPasswordPrompt::Unlock;
    const QString toInbox = "info: This project is locked, so new notes go to the Inbox.";
    struct Case {
        const char* name;
        Unlock answer;
    };
    // Cancelled: nothing is recorded at all, neither here nor in the inbox.
    rig.vault.unlocked = false;
    rig.answerRecordingUnlock = [] { return Unlock::cancelled; };
    show(secret.id);
    const auto rows = [this] { return std::get<long long>(rig.database.scalar("SELECT count(*) FROM notes")); };
    const long long before = rows();
    TaskWaiter::wait(rig.screen().startRecording());
    EXPECT_EQ(rig.unlocksAsked, 1);
    EXPECT_FALSE(rig.screen().isLocalRecording());
    EXPECT_FALSE(TaskWaiter::wait(rig.recorder.isRecording()));
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(rig.messages().isEmpty()) << rig.messages().join(" | ").toStdString();

    for (const Case& c : {Case{"inbox chosen", Unlock::alternative}, Case{"unlocked", Unlock::opened}}) {
        SCOPED_TRACE(c.name);
        const bool opens = c.answer == Unlock::opened;
        rig.vault.unlocked = false;
        rig.home().setVaultUnlocked(false);
        rig.unlocksAsked = 0;
        rig.answerRecordingUnlock = [&c] { return c.answer; };
        rig.shown.clear();
        show(secret.id);
        rig.startRecording();
        rig.stopRecording();
        EXPECT_EQ(rig.unlocksAsked, 1);
        EXPECT_EQ(rig.messages().contains(toInbox), !opens) << rig.messages().join(" | ").toStdString();
        EXPECT_EQ(rig.messages().contains("info: Saved to Inbox"), !opens);

        Note note = newest();
        EXPECT_EQ(note.projectId, opens ? std::optional<QString>(secret.id) : std::nullopt);
        transcribe(note);
        note = newest();
        // Opened: sealed as it is written. The inbox: a plain note.
        ASSERT_TRUE(note.transcriptRaw);
        EXPECT_EQ(VaultCipher::isEncrypted(note.transcriptRaw), opens);
        EXPECT_EQ(rig.vault.decryptText(note.transcriptRaw), QString("buy milk and bread"));
    }

    // Closed again: the project's list is empty, and the search lists only the inbox note
    // (the one recorded into the inbox), not even a note of the project stored in clear.
    rig.home().lockVault();
    rig.addNote("clear", 3, QString("milk written in clear"), secret.id);
    rig.waitForNotes();
    show(secret.id);
    EXPECT_TRUE(rig.listedIds().isEmpty());
    show(std::nullopt);
    search("milk");
    ASSERT_EQ(rig.listedIds().size(), 1);
    EXPECT_FALSE(rig.home().state().notes.first().projectId);
}

TEST_F(LockedProjectNotesTest, ANewTranscriptOfItsCallNoteKeepsTheHeaderOrWaitsForTheVault) {
    const QString header = QString::fromUtf8("\xF0\x9F\x93\x9E Call with Jana\n\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\n");
    rig.vault.unlocked = true;
    rig.addNote("call", 5, header + "old words", secret.id,
                [this](VoiceNote& n) { n.audioPath = rig.recordingFile("call.m4a"); });
    const Note before = *TaskWaiter::wait(rig.database.db().getNoteById("call"));
    ASSERT_TRUE(VaultCipher::isEncrypted(before.transcriptRaw));

    // Closed: the job fails with the locked message and the sealed transcript stays as it was.
    rig.vault.unlocked = false;
    transcribe(before);
    const std::optional<TranscriptionJob> job = TaskWaiter::wait(rig.database.db().getTranscriptionJobByNoteId("call"));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->status, "failed");
    EXPECT_EQ(job->errorMessage, QString("code:vaultLocked"));
    EXPECT_EQ(TaskWaiter::wait(rig.database.db().getNoteById("call"))->transcriptRaw, before.transcriptRaw);

    // Open: the header is read through the sealed text and kept above the new words.
    rig.vault.unlocked = true;
    transcribe(before);
    const Note after = *TaskWaiter::wait(rig.database.db().getNoteById("call"));
    EXPECT_TRUE(VaultCipher::isEncrypted(after.transcriptRaw));
    EXPECT_EQ(rig.vault.decryptText(after.transcriptRaw), header + "\nbuy milk and bread");
}

}  // namespace
}  // namespace quillora::test
