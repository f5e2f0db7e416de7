#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "core/services/security/vault_cipher.h"
#include "core/notes/models/voice_note.h"

namespace quillora {

class AppDatabase;
class SecureStorage;
struct Note;

// Rewriting a project's notes stopped part-way. Every note is still readable: the ones
// already handled in their new state, the rest in their old one, and the next unlock
// of the vault finishes the work.
class VaultWorkInterrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The project vault of this device: one master password for every locked project. The
// key derived from it is held in memory while the vault is unlocked and cached in the
// secure storage; salt and verifier live in the database's settings rows, and never
// leave this device.
class VaultService : public QObject, public VaultCipher {
    Q_OBJECT
public:
    static constexpr const char* saltKey = "vault_salt";
    static constexpr const char* verifierKey = "vault_verifier";
    static constexpr const char* cachedKeyName = "_quillora_vault_key_v1";
    // Proves a key without revealing it. Changing it would make every existing vault
    // refuse its own password.
    static constexpr const char* verificationLabel = "quillora-vault-check1";
    static constexpr int iterations = 100000;

    VaultService(AppDatabase& db, std::shared_ptr<SecureStorage> storage, QObject* parent = nullptr);

    QCoro::Task<bool> isSetUp();
    // A new salt, key and verifier; leaves the vault unlocked. Store failures reach the caller.
    QCoro::Task<void> setUp(QString password);
    // True and unlocked when the password proves against the stored verifier; a wrong
    // password leaves the vault as it was. Throws on a corrupt salt.
    QCoro::Task<bool> unlock(QString password);
    // True when the password proves against the stored verifier. A closed vault is
    // unlocked by it (as `unlock`); an open one stays as it is, whatever the answer.
    QCoro::Task<bool> provesPassword(QString password);
    // Proves `current`, then moves every text marked under the old key to a key made
    // from `next`, with the new salt and verifier, in one transaction: a failure leaves
    // the old password in force and every text as it was. False for a wrong `current`.
    QCoro::Task<bool> changePassword(QString current, QString next);
    // Unlocks from the cached key; the caller has already verified the user.
    QCoro::Task<bool> unlockWithBiometric();
    QCoro::Task<bool> hasCachedKey();
    void lock();
    bool isUnlocked() const { return !key_.isEmpty(); }

    bool hasKey() const override { return isUnlocked(); }
    std::optional<QString> encryptText(const std::optional<QString>& text) const override;
    std::optional<QString> decryptText(const std::optional<QString>& text) const override;
    VoiceNote decryptNote(const VoiceNote& note) const;
    static bool isNoteEncrypted(const VoiceNote& note);

    // Mark (or open) every text field of the notes whose project or previous project is
    // `projectId`; nothing while locked. Notes already in the wanted state are not
    // written. A store failure throws VaultWorkInterrupted.
    QCoro::Task<void> encryptProjectNotes(QString projectId);
    QCoro::Task<void> decryptProjectNotes(QString projectId);

    // The lock flag is set before the notes are sealed, so a run that stops part-way
    // leaves the project in the state the next unlock's sweep completes.
    QCoro::Task<void> lockProject(QString projectId);

    enum class LockRemoval {
        removed,
        // Set up here but locked: unlock first. Nothing was changed.
        vaultLocked,
        // A marked text of the project does not open with this device's vault (none is
        // set up here, or another device's vault sealed it). Nothing was changed.
        otherVault,
    };
    // Opens every marked text of the project's notes and clears its lock flag, all in one
    // transaction, the flag last: the project is never unlocked with a text still sealed.
    // A store failure rolls everything back and throws VaultWorkInterrupted; the project
    // stays locked with every text as its vault sealed it.
    QCoro::Task<LockRemoval> removeProjectLock(QString projectId);

    // Brings the store in line with the lock flags: plain texts of notes tied to a
    // locked project are marked, marked texts of notes tied to none are opened. Runs
    // after every unlock; answers the number of notes rewritten. Throws
    // VaultWorkInterrupted when it stops part-way.
    QCoro::Task<int> sweep();

    // PBKDF2-HMAC-SHA256 with one 32-byte block.
    static QByteArray deriveKey(const QString& password, const QByteArray& salt);

    // Called after each note is written (while a lock is removed, on the store's thread
    // inside its transaction); tests stop a run here.
    void setNoteWrittenObserver(std::function<void(const QString& noteId)> observer) {
        noteWritten_ = std::move(observer);
    }

signals:
    void unlockedChanged(bool unlocked);
    // A sweep at unlock stopped part-way (the text of the failure).
    void sweepInterrupted(QString error);

private:
    enum class Direction { seal, open };

    QCoro::Task<QByteArray> deriveKeyOffLoop(QString password, QByteArray salt);
    // The key of `password` when it proves against the stored verifier; throws on a corrupt salt.
    QCoro::Task<std::optional<QByteArray>> provenKey(QString password);
    QCoro::Task<bool> matchesStoredVerifier(QByteArray key);
    QCoro::Task<void> cacheKey(QByteArray key);
    QCoro::Task<void> afterUnlock();
    QCoro::Task<int> rewrite(QList<Note> notes, Direction direction);
    QCoro::Task<void> rewriteProject(QString projectId, Direction direction);
    // The project's last synthesis sealed or opened like its notes; true when it was written.
    QCoro::Task<bool> rewriteSynthesis(QString projectId, bool sealed);
    void hold(QByteArray key);
    static QString computeVerifier(const QByteArray& key);

    AppDatabase& db_;
    std::shared_ptr<SecureStorage> storage_;
    QByteArray key_;
    std::function<void(const QString&)> noteWritten_;
};

}  // namespace quillora
