/*
 * Exercises the vault that seals note texts and project syntheses under a key derived from a
 * password, against a test database and an in-memory credential store. Salt and verifier live in
 * the settings, a cached key in the credential store, and the open key in the VaultService
 * instance, so a second instance over the same two stores acts like a restart. Sealed texts carry
 * the marker QU_ENC:, and the tests read rows both as stored and as opened to tell the two forms
 * apart. The last tests kill a second process in the middle of its work and check what this one
 * finds in the shared database.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "core/services/security/sealed_value.h"
#include "core/services/security/strict_base64.h"
#include "core/services/security/vault_service.h"
#include "fakes/in_memory_secure_storage.h"
#include "support/debug_output_capture.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

const QString password = QStringLiteral("correct horse");
const QString decryptionFailed = QStringLiteral("[Vault] Decryption failed: ");

// The four texts of a note that get sealed. The defaulted comparison keeps an absent text apart
// from an empty one, which the tests for exact restoring need.
struct Texts {
    std::optional<QString> title, raw, clean, summary;
    bool operator==(const Texts&) const = default;
};

// Starts each test with a database holding the unlocked projects p and o, and a vault that is not
// set up.
class VaultServiceTest : public ::testing::Test {
protected:
    VaultServiceTest() {
        t.execute("INSERT INTO projects (id, name, is_locked) VALUES ('p', 'Private', 0), ('o', 'Open', 0)");
    }

    void addNote(const QString& id, const QString& project, const Texts& texts, bool trashed = false) {
        // Both statements bind six values in the same order. For a trashed note the last one lands
        // in previous_project_id, because project_id then names the trash project.
        t.execute(trashed ? "INSERT INTO notes (id, title, transcript_raw, transcript_clean, summary_short, project_id, "
                            "previous_project_id, trashed_at) VALUES (?, ?, ?, ?, ?, 'system-trash-project', ?, 1)"
                          : "INSERT INTO notes (id, title, transcript_raw, transcript_clean, summary_short, project_id) "
                            "VALUES (?, ?, ?, ?, ?, ?)",
                  {id, nullable(texts.title), nullable(texts.raw), nullable(texts.clean), nullable(texts.summary), project});
    }
    static SqlValue nullable(const std::optional<QString>& text) { return text ? SqlValue(*text) : SqlValue(); }

    Texts stored(const QString& id) {
        // The result is dereferenced unchecked, so the note has to exist.
        const Note n = *awaitTask(t.db().getNoteById(id));
        return {n.title, n.transcriptRaw, n.transcriptClean, n.summaryShort};
    }
    // Plain texts pass through decryptText unchanged, and a locked vault returns everything as
    // stored. An equal result therefore does not prove that a text was sealed; tests check the
    // marker separately.
    Texts opened(const QString& id) {
        const Texts s = stored(id);
        return {vault.decryptText(s.title), vault.decryptText(s.raw), vault.decryptText(s.clean),
                vault.decryptText(s.summary)};
    }
    SqlValue updatedAt(const QString& id) { return t.scalar("SELECT updated_at FROM notes WHERE id = ?", {id}); }
    int locked(const QString& project) {
        return int(std::get<long long>(t.scalar("SELECT is_locked FROM projects WHERE id = ?", {project})));
    }
    int markedNotes() {
        // Looks at titles only, and 7 is the length of the marker. A note whose title is absent or
        // plain is not counted even if its other texts are sealed.
        return int(std::get<long long>(t.scalar("SELECT count(*) FROM notes WHERE substr(title, 1, 7) = 'QU_ENC:'")));
    }

    // Order matters: the vault is built from the database and the storage, so both have to be
    // declared before it, and they are destroyed after it.
    TestDatabase t;
    std::shared_ptr<InMemorySecureStorage> storage = std::make_shared<InMemorySecureStorage>();
    VaultService vault{t.db(), storage};
};

TEST(VaultKeyDerivation, IsPbkdf2Sha256WithAHundredThousandRoundsAndProvesTheFixedLabel) {
    QByteArray salt;
    // Gives the bytes 1 to 32, a fixed salt that the outside computation could use as well.
    for (char i = 1; i <= 32; ++i) salt.append(i);
    // Computed independently (Python's hashlib and hmac).
    EXPECT_EQ(VaultService::deriveKey(QString::fromUtf8("pässwörd 1"), salt).toHex(),
              "9d869170eb1d7dae6f034fc6a1b61c5e27db53bb537ceefd7a80a42e9ee7686a");
    EXPECT_EQ(qstrlen(VaultService::verificationLabel), 21u);

    TestDatabase t;
    // Salt and verifier are written by hand instead of through setUp, so unlock is measured
    // against fixed values. A change in the rounds or the label would otherwise pass unnoticed
    // here and make existing vaults refuse their own password.
    awaitTask(t.db().setSetting("vault_salt", StrictBase64::encode(salt)));
    awaitTask(t.db().setSetting("vault_verifier", "Z27s27yf3fUs/v9kWfXEbkfwKiXwdukNLqe78cb5bH0="));
    VaultService vault(t.db(), std::make_shared<InMemorySecureStorage>());
    EXPECT_FALSE(awaitTask(vault.unlock(QString::fromUtf8("pässwörd 1 "))));  // taken as typed
    EXPECT_FALSE(vault.isUnlocked());
    EXPECT_TRUE(awaitTask(vault.unlock(QString::fromUtf8("pässwörd 1"))));
}

TEST_F(VaultServiceTest, SetUpLockUnlockAndAWrongPassword) {
    EXPECT_FALSE(awaitTask(vault.isSetUp()));
    EXPECT_FALSE(awaitTask(vault.unlock(password)));  // nothing to unlock yet

    awaitTask(vault.setUp(password));
    EXPECT_TRUE(awaitTask(vault.isSetUp()));
    EXPECT_TRUE(vault.isUnlocked());
    EXPECT_EQ(StrictBase64::decode(*awaitTask(t.db().getSetting("vault_salt")))->size(), 32);
    EXPECT_EQ(StrictBase64::decode(*awaitTask(t.db().getSetting("vault_verifier")))->size(), 32);
    EXPECT_TRUE(awaitTask(vault.hasCachedKey()));

    vault.lock();
    EXPECT_FALSE(vault.isUnlocked());
    EXPECT_TRUE(awaitTask(vault.hasCachedKey()));  // locking keeps the cached key
    // Differs from the password in the last letter only.
    EXPECT_FALSE(awaitTask(vault.unlock("correct horsf")));
    EXPECT_FALSE(vault.isUnlocked());
    EXPECT_TRUE(awaitTask(vault.unlock(password)));
    EXPECT_TRUE(vault.isUnlocked());
    // A wrong password does not lock an open vault.
    EXPECT_FALSE(awaitTask(vault.unlock("nope")));
    EXPECT_TRUE(vault.isUnlocked());

    // A fresh instance (a new start of the application) is locked.
    VaultService restarted(t.db(), storage);
    EXPECT_FALSE(restarted.isUnlocked());
    // The new instance shares only the database and the storage with the first one, so the key it
    // opens with comes from the cache and no password is needed.
    EXPECT_TRUE(awaitTask(restarted.unlockWithBiometric()));
}

TEST_F(VaultServiceTest, ACachedKeyFromAnEarlierSetUpIsDroppedInsteadOfUsed) {
    awaitTask(vault.setUp(password));
    // Keeps the cached key of the first setup. The second setup replaces salt, verifier and cache,
    // so putting the old entry back leaves a well-formed key that no longer belongs to this vault.
    const QString oldCache = storage->entries.value(VaultService::cachedKeyName);
    awaitTask(vault.setUp("another one"));
    storage->entries.insert(VaultService::cachedKeyName, oldCache);
    vault.lock();
    DebugOutputCapture capture;
    EXPECT_FALSE(awaitTask(vault.unlockWithBiometric()));
    EXPECT_FALSE(vault.isUnlocked());
    // The refused entry is also deleted, so the application does not go on offering an unlock that
    // cannot work.
    EXPECT_FALSE(awaitTask(vault.hasCachedKey()));

    storage->entries.insert(VaultService::cachedKeyName, "not base64!");
    EXPECT_FALSE(awaitTask(vault.unlockWithBiometric()));
    // Storage that does not answer is treated like a missing key: both calls return false and do
    // not throw.
    storage->setUnavailable(true);
    EXPECT_FALSE(awaitTask(vault.unlockWithBiometric()));
    EXPECT_FALSE(awaitTask(vault.hasCachedKey()));
    // The capture covers all the failed attempts above, yet only one such line may appear in
    // total.
    EXPECT_EQ(capture.linesStartingWith("[Vault] Biometric unlock failed: ").size(), 1);
}

TEST_F(VaultServiceTest, ACorruptSaltIsReportedNotTakenForAWrongPassword) {
    awaitTask(t.db().setSetting("vault_salt", "%%%"));
    // Returning false would blame the password, although no password can open a vault whose salt
    // cannot be decoded.
    EXPECT_THROW(awaitTask(vault.unlock(password)), std::exception);
}

TEST_F(VaultServiceTest, TextsSealAndOpenOnlyUnderTheKeyThatMarkedThem) {
    EXPECT_FALSE(VaultCipher::isEncrypted(std::nullopt));
    // Only the prefix is looked at, so a bare marker already counts as encrypted, whether or not
    // it could be opened.
    EXPECT_TRUE(VaultCipher::isEncrypted(QString("QU_ENC:")));
    // No value means that nothing was sealed, here because there is no key. The same answer comes
    // for empty and absent texts below, so callers have to check it before they store the result.
    EXPECT_EQ(vault.encryptText(QString("while locked")), std::nullopt);

    awaitTask(vault.setUp(password));
    EXPECT_EQ(vault.encryptText(QString("")), std::nullopt);
    EXPECT_EQ(vault.encryptText(std::nullopt), std::nullopt);
    const QString marked = *vault.encryptText(QString::fromUtf8("Tajné – ✓ 🎙"));
    EXPECT_TRUE(marked.startsWith("QU_ENC:"));
    EXPECT_NE(marked, *vault.encryptText(QString::fromUtf8("Tajné – ✓ 🎙")));  // a fresh nonce each time
    EXPECT_EQ(vault.decryptText(marked), QString::fromUtf8("Tajné – ✓ 🎙"));

    QString altered = marked;
    // Base64 padding takes at most the last two characters, so the third from the end carries
    // data, and the choice between A and B guarantees a real change.
    altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
    // Sealed correctly but under a made-up key of 32 equal bytes, so only authentication can tell
    // that it is not ours.
    const QString foreign = "QU_ENC:" + SealedValue::seal(QByteArray(32, 'k'), "someone else's");
    struct Case {
        const char* name;
        std::optional<QString> in, out;
        // Unmarked text comes back as it is. A marked text without the inner colon gives nothing
        // and stays silent, while one that has the right shape but fails to open also logs one
        // line.
        int logLines;
    } cases[] = {
        {"none", std::nullopt, std::nullopt, 0},
        {"plain text", QString("plain"), QString("plain"), 0},
        {"marker without a colon", QString("QU_ENC:abc"), std::nullopt, 0},
        {"altered ciphertext", altered, std::nullopt, 1},
        {"another vault's key", foreign, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        DebugOutputCapture capture;
        EXPECT_EQ(vault.decryptText(c.in), c.out) << c.name;
        EXPECT_EQ(capture.linesStartingWith(decryptionFailed).size(), c.logLines) << c.name;
    }

    vault.lock();
    EXPECT_EQ(vault.decryptText(marked), marked);  // locked: as stored
}

TEST_F(VaultServiceTest, DecryptNoteOpensMarkedFieldsAndKeepsTheRest) {
    awaitTask(vault.setUp(password));
    VoiceNote note;
    note.id = "n";
    note.title = vault.encryptText(QString("Secret title"));
    // decryptText gives no value for such a text, but decryptNote must not drop the field and
    // keeps the stored form instead.
    note.transcript = QString("QU_ENC:broken");
    note.summary = QString("plain summary");
    EXPECT_TRUE(VaultService::isNoteEncrypted(note));
    const VoiceNote opened = vault.decryptNote(note);
    EXPECT_EQ(opened.title, "Secret title");
    EXPECT_EQ(opened.transcript, "QU_ENC:broken");  // does not open: stays visible as stored
    EXPECT_EQ(opened.summary, "plain summary");
    vault.lock();
    EXPECT_EQ(vault.decryptNote(note).title, note.title);
}

TEST_F(VaultServiceTest, LockingAProjectMarksEveryTextOnceAndRemovingTheLockRestoresThemExactly) {
    const Texts full{QString("Title"), QString("raw words"), QString("Clean words."), QString("Sum")};
    // An absent text and an empty one stand side by side, so the restore at the end has to bring
    // back each in its own form.
    const Texts partial{QString("Only title"), std::nullopt, std::nullopt, QString("")};
    addNote("a", "p", full);
    addNote("b", "p", partial);
    addNote("trashed", "p", full, /*trashed=*/true);  // trashed from the project
    addNote("other", "o", full);
    awaitTask(vault.setUp(password));

    // Sets the flag and seals the notes that are already there, including those in the trash that
    // came from this project. Otherwise their texts would stay readable there.
    awaitTask(vault.lockProject("p"));
    EXPECT_EQ(locked("p"), 1);
    for (const QString id : {"a", "trashed"}) {
        const Texts s = stored(id);
        for (const auto& field : {s.title, s.raw, s.clean, s.summary}) EXPECT_TRUE(VaultCipher::isEncrypted(field)) << id.toStdString();
        EXPECT_EQ(opened(id), full) << id.toStdString();
    }
    EXPECT_TRUE(VaultCipher::isEncrypted(stored("b").title));
    EXPECT_EQ(stored("b").raw, std::nullopt);
    EXPECT_EQ(stored("b").summary, "");  // nothing to hide in an empty text
    EXPECT_EQ(stored("other"), full);

    // A second run writes nothing: no new ciphertexts, no moved update times.
    const Texts before = stored("a");
    // Moves the test clock on, so that any write in the second run would show in updated_at. A
    // rewritten text would show as well, because each sealing takes a fresh nonce.
    t.advance(60);
    const SqlValue stamp = updatedAt("a");
    awaitTask(vault.encryptProjectNotes("p"));
    EXPECT_EQ(stored("a"), before);
    EXPECT_EQ(updatedAt("a"), stamp);

    EXPECT_EQ(awaitTask(vault.removeProjectLock("p")), VaultService::LockRemoval::removed);
    EXPECT_EQ(locked("p"), 0);
    EXPECT_EQ(stored("a"), full);
    EXPECT_EQ(stored("trashed"), full);
    // Absent stays absent and empty stays empty, which the comparison of Texts tells apart.
    EXPECT_EQ(stored("b"), partial);
}

TEST_F(VaultServiceTest, NothingIsRewrittenWhileLocked) {
    addNote("a", "p", {QString("Title"), QString("raw"), std::nullopt, std::nullopt});
    awaitTask(vault.setUp(password));
    vault.lock();
    // Without a key the call ends quietly and leaves the texts plain, instead of failing or
    // clearing them.
    awaitTask(vault.encryptProjectNotes("p"));
    EXPECT_EQ(stored("a").title, "Title");
}

TEST_F(VaultServiceTest, UnlockSweepsPlainTextsIntoLockedProjectsAndMarkedOnesOutOfOthers) {
    awaitTask(vault.setUp(password));
    const QString stray = *vault.encryptText(QString("moved out"));
    vault.lock();
    // Sets the flag directly, since lockProject would also seal the notes and leave the sweep
    // nothing to do.
    t.execute("UPDATE projects SET is_locked = 1 WHERE id = 'p'");
    // Written while the vault was locked, so stored in clear.
    addNote("written-locked", "p", {QString("Fresh"), QString("typed while locked"), std::nullopt, std::nullopt});
    // A marked note in a project without a lock (its removal stopped part-way).
    addNote("stray", "o", {stray, std::nullopt, std::nullopt, std::nullopt});
    addNote("plain", "o", {QString("Plain"), std::nullopt, std::nullopt, std::nullopt});

    // A successful unlock also runs the sweep, in both directions: plain texts in locked projects
    // are sealed, and texts of this vault in unlocked projects are opened.
    ASSERT_TRUE(awaitTask(vault.unlock(password)));
    EXPECT_TRUE(VaultCipher::isEncrypted(stored("written-locked").title));
    EXPECT_TRUE(VaultCipher::isEncrypted(stored("written-locked").raw));
    EXPECT_EQ(opened("written-locked").raw, "typed while locked");
    EXPECT_EQ(stored("stray").title, "moved out");
    EXPECT_EQ(stored("plain").title, "Plain");
    // The count returned is the work done, so a second sweep reaching 0 shows that the first was
    // complete and does not repeat itself.
    EXPECT_EQ(awaitTask(vault.sweep()), 0);  // nothing left to do
}

TEST_F(VaultServiceTest, ChangingThePasswordMovesEveryMarkedTextToTheNewKey) {
    addNote("a", "p", {QString("Title"), QString("raw"), QString("clean"), QString("sum")});
    awaitTask(vault.setUp(password));
    awaitTask(vault.lockProject("p"));
    // A text under another key cannot be opened and sealed again, so the change has to step over
    // it and leave it exactly as stored.
    const QString foreign = "QU_ENC:" + SealedValue::seal(QByteArray(32, 'k'), "other device");
    addNote("foreign", "o", {foreign, std::nullopt, std::nullopt, std::nullopt});

    // The refused attempt leaves the old password in force, which the successful change on the
    // next line depends on.
    EXPECT_FALSE(awaitTask(vault.changePassword("wrong", "brand new")));
    EXPECT_TRUE(awaitTask(vault.changePassword(password, "brand new")));
    vault.lock();
    EXPECT_FALSE(awaitTask(vault.unlock(password)));
    ASSERT_TRUE(awaitTask(vault.unlock("brand new")));
    EXPECT_EQ(opened("a"), (Texts{QString("Title"), QString("raw"), QString("clean"), QString("sum")}));
    EXPECT_EQ(stored("foreign").title, foreign);
    // A new instance opens without a password, so the cached key was replaced along with the
    // verifier; the old one would be refused.
    EXPECT_TRUE(awaitTask(VaultService(t.db(), storage).unlockWithBiometric()));  // the cache follows
}

// The lock flag and the marked texts sync, the vault does not. A removal on a device
// whose vault cannot open every text of the project (none is set up, or another device's
// sealed some) changes nothing: no text, no update time, not the flag.
TEST_F(VaultServiceTest, ALockThisVaultCannotOpenIsNotRemoved) {
    const auto foreign = [](const QString& text) { return "QU_ENC:" + SealedValue::seal(QByteArray(32, 'k'), text); };
    struct Case {
        const char* name;
        // The second flag needs the first: sealing a text of our own takes an open vault, and
        // without one encryptText has no value to dereference.
        bool setUpHere, oneNoteOurs;
    };
    for (const Case& c : {Case{"no vault here", false, false}, Case{"another vault here", true, false},
                          Case{"some texts of this vault", true, true}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own database, because salt, verifier and notes of one would spoil the
        // next.
        TestDatabase db;
        db.execute("INSERT INTO projects (id, name, is_locked) VALUES ('p', 'Private', 1)");
        VaultService here(db.db(), std::make_shared<InMemorySecureStorage>());
        if (c.setUpHere) awaitTask(here.setUp(password));
        const QString ours = c.oneNoteOurs ? *here.encryptText(QString("mine")) : foreign("mine");
        // The three notes mix what a removal can meet: a title that may be ours with a foreign
        // transcript, a foreign title alone, and a plain title.
        db.execute("INSERT INTO notes (id, title, transcript_raw, project_id) VALUES ('a', ?, ?, 'p'), ('b', ?, NULL, 'p'),"
                   " ('c', 'plain', NULL, 'p')",
                   {ours, foreign("raw"), foreign("title b")});
        // Folds texts, update times and the lock flag into one string, so any change shows. The
        // coalesce calls matter: a single NULL would make the whole row NULL, and group_concat
        // would skip it.
        const auto snapshot = [&] {
            return std::get<QString>(db.scalar("SELECT group_concat(id || coalesce(title, '') || coalesce(transcript_raw, '') "
                                               "|| coalesce(updated_at, ''), ',') FROM notes")) +
                   QString::number(std::get<long long>(db.scalar("SELECT is_locked FROM projects WHERE id = 'p'")));
        };
        const QString before = snapshot();
        // Without this step a needless rewrite could keep the same update time and go unnoticed.
        db.advance(60);
        // One text that opens is not enough, as the third case shows: the vault has to open them
        // all before anything is written.
        EXPECT_EQ(awaitTask(here.removeProjectLock("p")), VaultService::LockRemoval::otherVault);
        EXPECT_EQ(snapshot(), before);
    }
}

// A store failure part-way rolls the whole removal back: the project stays locked and
// every text stays sealed, so the vault still opens all of them.
TEST_F(VaultServiceTest, ALockRemovalTheStoreStopsPartWayLeavesTheProjectLockedAndReadable) {
    for (int i = 0; i < 4; ++i)
        addNote(QString("n%1").arg(i), "p", {QString("Title %1").arg(i), QString("raw %1").arg(i), std::nullopt, std::nullopt});
    awaitTask(vault.setUp(password));
    awaitTask(vault.lockProject("p"));
    ASSERT_EQ(markedNotes(), 4);
    // Lets the database itself refuse the update of one note out of four, so the failure comes in
    // the middle of the removal and not before it.
    t.execute("CREATE TRIGGER refuse_n2 BEFORE UPDATE ON notes WHEN NEW.id = 'n2' BEGIN SELECT RAISE(ABORT, 'disk full'); END");

    EXPECT_THROW(awaitTask(vault.removeProjectLock("p")), VaultWorkInterrupted);
    EXPECT_EQ(locked("p"), 1);
    // No title may have turned plain, including those of notes handled before the refused one.
    EXPECT_EQ(markedNotes(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(opened(QString("n%1").arg(i)), (Texts{QString("Title %1").arg(i), QString("raw %1").arg(i), std::nullopt, std::nullopt}))
            << i;

    // With the obstacle gone the same call succeeds, so the failed attempt left nothing that needs
    // repair.
    t.execute("DROP TRIGGER refuse_n2");
    EXPECT_EQ(awaitTask(vault.removeProjectLock("p")), VaultService::LockRemoval::removed);
    EXPECT_EQ(locked("p"), 0);
    EXPECT_EQ(stored("n2").title, "Title 2");
    // Closed, the removal waits for the password and changes nothing meanwhile.
    awaitTask(vault.lockProject("p"));
    vault.lock();
    // A closed vault gets its own answer, distinct from otherVault, so a caller can ask for the
    // password instead of giving up.
    EXPECT_EQ(awaitTask(vault.removeProjectLock("p")), VaultService::LockRemoval::vaultLocked);
    EXPECT_EQ(locked("p"), 1);
}

// A project's last synthesis is drawn from its notes: it is sealed and opened with them,
// moves to a new password with them and is swept like them.
TEST_F(VaultServiceTest, AProjectsSynthesisIsSealedAndOpenedWithItsNotes) {
    // Reads the column directly, so the tests see the stored form and not an opened one.
    const auto synthesis = [&](const QString& project) {
        return fromSql<QString>(t.scalar("SELECT synthesis_text FROM projects WHERE id = ?", {project}));
    };
    awaitTask(t.db().saveProjectSynthesis("p", "The whole story"));
    awaitTask(t.db().saveProjectSynthesis("o", "Open story"));
    awaitTask(vault.setUp(password));

    awaitTask(vault.lockProject("p"));
    EXPECT_TRUE(VaultCipher::isEncrypted(synthesis("p")));
    EXPECT_EQ(vault.decryptText(synthesis("p")), "The whole story");
    // The synthesis of the unlocked project stays plain, which shows that sealing is limited to
    // the project being locked.
    EXPECT_EQ(synthesis("o"), "Open story");

    ASSERT_TRUE(awaitTask(vault.changePassword(password, "brand new")));
    vault.lock();
    ASSERT_TRUE(awaitTask(vault.unlock("brand new")));
    EXPECT_EQ(vault.decryptText(synthesis("p")), "The whole story");

    // Stored in clear while the vault was closed: the next unlock seals it.
    vault.lock();
    // This call stores the text as given and knows nothing of the vault, so a plain synthesis ends
    // up in a locked project.
    awaitTask(t.db().saveProjectSynthesis("p", "Written while closed"));
    ASSERT_TRUE(awaitTask(vault.unlock("brand new")));
    EXPECT_EQ(vault.decryptText(synthesis("p")), "Written while closed");
    EXPECT_TRUE(VaultCipher::isEncrypted(synthesis("p")));

    awaitTask(vault.removeProjectLock("p"));
    EXPECT_EQ(synthesis("p"), "Written while closed");
}

// Proving the password before a clear copy is made: a closed vault opens with the right
// one; an open vault stays open whatever is typed.
TEST_F(VaultServiceTest, ProvingThePasswordOpensAClosedVaultAndLeavesAnOpenOneAsItIs) {
    awaitTask(vault.setUp(password));
    EXPECT_FALSE(awaitTask(vault.provesPassword("nope")));
    EXPECT_TRUE(vault.isUnlocked());
    EXPECT_TRUE(awaitTask(vault.provesPassword(password)));
    EXPECT_TRUE(vault.isUnlocked());
    vault.lock();
    // A wrong password must not open the closed vault as a side effect of being checked.
    EXPECT_FALSE(awaitTask(vault.provesPassword("nope")));
    EXPECT_FALSE(vault.isUnlocked());
    EXPECT_TRUE(awaitTask(vault.provesPassword(password)));
    EXPECT_TRUE(vault.isUnlocked());
}

// A second process locks (or unlocks) a project and is killed after a few notes: a lock
// is finished by the next unlock in this process; a removal left nothing behind. Either
// way every note reads as it was.
class VaultKilledRunTest : public VaultServiceTest {
protected:
    // Has to be larger than stopAfter, so that the kill leaves work undone: with 12 and 5, seven
    // notes are still waiting.
    static constexpr int noteCount = 12;
    static constexpr int stopAfter = 5;

    void SetUp() override {
        for (int i = 0; i < noteCount; ++i) addNote(QString("n%1").arg(i), "p", original(i));
        awaitTask(vault.setUp(password));
        // This process gives up its key before the child starts, so what happens next depends on
        // the database alone.
        vault.lock();
    }
    static Texts original(int i) {
        return {QString("Title %1").arg(i), QString("raw %1").arg(i), QString("clean %1").arg(i), QString("sum %1").arg(i)};
    }

    // Runs the child until it has written `stopAfter` notes, then kills it.
    void runChildAndKill(const QString& mode) {
        QProcess child;
        // The child opens the same database file and gets the password, the mode, the project and
        // the number of notes after which it is to be stopped.
        child.start(QUILLORA_VAULT_CHILD, {t.path(), password, mode, "p", QString::number(stopAfter)});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray out;
        // Output arrives in arbitrary pieces, so it is collected and searched as a whole. The line
        // end in the pattern keeps "written 5" from matching a longer number such as 50.
        while (!out.contains(QByteArray("written ") + QByteArray::number(stopAfter) + '\n')) {
            ASSERT_TRUE(child.waitForReadyRead(20000)) << out.constData();
            out += child.readAllStandardOutput();
        }
        // On Unix this sends SIGKILL, so the child gets no chance to tidy up, roll back or close
        // the database itself.
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        // Confirms that the child really was killed. Had it ended by itself, the tests would check
        // completed work instead of interrupted work.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_FALSE(out.contains("finished"));
    }
    void expectEveryNoteReadsAsItWas() {
        for (int i = 0; i < noteCount; ++i) EXPECT_EQ(opened(QString("n%1").arg(i)), original(i)) << i;
    }
};

TEST_F(VaultKilledRunTest, ALockKilledHalfWayIsFinishedByTheNextUnlock) {
    runChildAndKill("lock");
    // The flag is already set although most notes are still plain. This order is what lets the
    // next unlock recognise the project as locked and seal the rest.
    EXPECT_EQ(locked("p"), 1);
    // The exact count also requires that the child writes no further note between its report and
    // the kill.
    EXPECT_EQ(markedNotes(), stopAfter);  // stopped half-way: the rest still plain, so readable

    ASSERT_TRUE(awaitTask(vault.unlock(password)));
    // The sweep sealed the remaining seven and left the first five readable, which the next line
    // confirms text by text.
    EXPECT_EQ(markedNotes(), noteCount);
    expectEveryNoteReadsAsItWas();
}

TEST_F(VaultKilledRunTest, ALockRemovalKilledHalfWayLeavesTheProjectLockedAndSealed) {
    // The lock is completed here first, so that the child has a fully sealed project to take
    // apart.
    ASSERT_TRUE(awaitTask(vault.unlock(password)));
    awaitTask(vault.lockProject("p"));
    vault.lock();

    runChildAndKill("unlock");
    // Nothing of the killed run stays: the project is locked and every text sealed.
    EXPECT_EQ(locked("p"), 1);
    // Unlike locking, which keeps the notes done so far, a removal takes effect as a whole or not
    // at all, so all 12 are still sealed.
    EXPECT_EQ(markedNotes(), noteCount);

    ASSERT_TRUE(awaitTask(vault.unlock(password)));
    EXPECT_EQ(markedNotes(), noteCount);
    expectEveryNoteReadsAsItWas();
    EXPECT_EQ(awaitTask(vault.removeProjectLock("p")), VaultService::LockRemoval::removed);
    EXPECT_EQ(markedNotes(), 0);
    // Compares the stored texts and not the opened ones, since opening would also accept texts
    // that are still sealed.
    for (int i = 0; i < noteCount; ++i) EXPECT_EQ(stored(QString("n%1").arg(i)), original(i)) << i;
}

}  // namespace
}  // namespace quillora::test
