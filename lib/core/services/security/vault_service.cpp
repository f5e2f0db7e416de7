/*
 * Derives a key from the vault password, holds it in memory while unlocked, and seals or opens
 * note texts and project syntheses with it. Setting up and unlocking both hold the key, cache it
 * in the secure storage and then sweep stored texts into the state their project asks for. The
 * settings keep a salt and a verifier, so a password is proven by deriving its key again. Password
 * changes and lock removals each do their writing in one transaction, while the other rewrites go
 * note by note and can be resumed by a later sweep.
 */
#include "core/services/security/vault_service.h"

#include <QDebug>
#include <QtConcurrent>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <qcoro/qcorofuture.h>

#include "core/database/app_database.h"
#include "core/database/daos/notes_dao.h"
#include "core/database/daos/projects_tags_dao.h"
#include "core/database/daos/settings_dao.h"
#include "core/services/security/crypto_error.h"
#include "core/services/security/locked_texts.h"
#include "core/services/security/sealed_value.h"
#include "core/services/security/secure_random.h"
#include "core/services/security/secure_storage.h"
#include "core/services/security/strict_base64.h"
#include "core/services/notes/readable_note.h"

namespace quillora {

namespace {

constexpr int keySize = 32;
constexpr int saltSize = 32;

void logLine(const QString& line) { qInfo().noquote() << line; }

QString marker() { return QString::fromLatin1(VaultCipher::encryptionMarker); }
// The marker is 7 characters long. The SQL below compares substr(..., 1, 7) with it, so a marker
// of another length needs those numbers changed too.
int markerLength() { return int(qstrlen(VaultCipher::encryptionMarker)); }

// The four text columns a locked note keeps sealed, in the order they are handled.
struct SealedColumns {
    // None means the column was not handled.
    std::optional<QString> title, transcriptRaw, transcriptClean, summaryShort;
};

// Notes tied to a locked project through their project or the project they were
// trashed from.
const QString lockedIds = QStringLiteral("(SELECT id FROM projects WHERE is_locked = 1)");

// The update that writes `next` (the columns handled) over `note`.
NoteFieldsUpdate fieldsWriting(const Note& note, const SealedColumns& next) {
    NoteFieldsUpdate fields;
    fields.title = next.title;
    fields.summaryShort = next.summaryShort;
    fields.transcriptRaw = next.transcriptRaw;
    // A raw transcript written alone clears the clean one; keep it as it is.
    fields.transcriptClean = next.transcriptClean ? next.transcriptClean
                             : next.transcriptRaw ? note.transcriptClean
                                                  : std::nullopt;
    return fields;
}

// Puts each column name into every %1 of the test and joins the results with OR: "%1 <> ''"
// becomes (title <> '' OR transcript_raw <> '' OR ...). The outer parentheses let callers combine
// it with AND.
QString anyColumn(const QString& test) {
    QStringList parts;
    for (const char* column : {"title", "transcript_raw", "transcript_clean", "summary_short"})
        parts << test.arg(QLatin1String(column));
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

}  // namespace

VaultService::VaultService(AppDatabase& db, std::shared_ptr<SecureStorage> storage, QObject* parent)
    : QObject(parent), db_(db), storage_(std::move(storage)) {}

// The same password and salt give the same key, which is what lets a later unlock find it again.
// It uses no object state, so it can run on a worker thread.
QByteArray VaultService::deriveKey(const QString& password, const QByteArray& salt) {
    const QByteArray secret = password.toUtf8();
    QByteArray key(keySize, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), keySize,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw CryptoError("The vault key could not be derived");
    return key;
}

QCoro::Task<QByteArray> VaultService::deriveKeyOffLoop(QString password, QByteArray salt) {
    // A hundred thousand rounds take a noticeable moment; the window keeps drawing meanwhile.
    QFuture<QByteArray> future = QtConcurrent::run([password, salt] { return deriveKey(password, salt); });
    co_return co_await future;
}

// An HMAC of a fixed label under the key. It can be stored to recognise the key later without
// storing the key itself.
QString VaultService::computeVerifier(const QByteArray& key) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const QByteArray label(verificationLabel);
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(label.constData()),
              size_t(label.size()), out, &length))
        throw CryptoError("The vault verifier could not be computed");
    return StrictBase64::encode(QByteArray(reinterpret_cast<const char*>(out), int(length)));
}

QCoro::Task<bool> VaultService::matchesStoredVerifier(QByteArray key) {
    const std::optional<QString> stored = co_await db_.getSetting(QString::fromLatin1(verifierKey));
    // A missing or malformed verifier counts as a mismatch, not as an error.
    if (!stored) co_return false;
    const std::optional<QByteArray> expected = StrictBase64::decode(*stored);
    const std::optional<QByteArray> actual = StrictBase64::decode(computeVerifier(key));
    // CRYPTO_memcmp takes a single length, so the sizes must agree before it runs.
    if (!expected || !actual || expected->size() != actual->size()) co_return false;
    // Compared in constant time, so the time taken tells nothing about how close a guess came.
    co_return CRYPTO_memcmp(expected->constData(), actual->constData(), size_t(actual->size())) == 0;
}

// A failed write is only logged: the vault is already open, and what is lost is unlocking from the
// cached key later.
QCoro::Task<void> VaultService::cacheKey(QByteArray key) {
    try {
        co_await storage_->write(QString::fromLatin1(cachedKeyName), StrictBase64::encode(key));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[Vault] Could not cache key to secure storage: ") + QString::fromUtf8(e.what()));
    }
}

// The key is in place before the signal goes out. Replacing one held key with another, as after a
// password change, sends no signal.
void VaultService::hold(QByteArray key) {
    const bool was = isUnlocked();
    key_ = std::move(key);
    if (!was) emit unlockedChanged(true);
}

// An interrupted sweep does not undo the unlock. It is logged and signalled, and since sweep picks
// notes by their stored state, the next one finds what is left.
QCoro::Task<void> VaultService::afterUnlock() {
    try {
        co_await sweep();
    } catch (const VaultWorkInterrupted& e) {
        logLine(QStringLiteral("[Vault] Sweep stopped: ") + QString::fromUtf8(e.what()));
        emit sweepInterrupted(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<bool> VaultService::isSetUp() {
    // The stored salt alone decides whether a vault exists.
    co_return (co_await db_.getSetting(QString::fromLatin1(saltKey))).has_value();
}

QCoro::Task<void> VaultService::setUp(QString password) {
    const QByteArray salt = SecureRandom::bytes(saltSize);
    // Derived before anything is stored, so a failure here leaves the settings untouched.
    const QByteArray key = co_await deriveKeyOffLoop(password, salt);
    co_await db_.setSetting(QString::fromLatin1(saltKey), StrictBase64::encode(salt));
    co_await db_.setSetting(QString::fromLatin1(verifierKey), computeVerifier(key));
    hold(key);
    co_await cacheKey(key);
    co_await afterUnlock();
}

// Gives none both for a wrong password and for a vault that was never set up; a salt that does not
// decode throws. The key held in memory is left alone.
QCoro::Task<std::optional<QByteArray>> VaultService::provenKey(QString password) {
    const std::optional<QString> saltText = co_await db_.getSetting(QString::fromLatin1(saltKey));
    if (!saltText) co_return std::nullopt;
    const std::optional<QByteArray> salt = StrictBase64::decode(*saltText);
    if (!salt) throw CryptoError("The stored vault salt is not valid Base64");
    const QByteArray key = co_await deriveKeyOffLoop(password, *salt);
    const bool matches = co_await matchesStoredVerifier(key);
    if (!matches) co_return std::nullopt;
    co_return key;
}

QCoro::Task<bool> VaultService::provesPassword(QString password) {
    // With the vault locked, a right password also unlocks it, including the caching and the
    // sweep. With it open, the password is only checked.
    if (!isUnlocked()) co_return co_await unlock(password);
    co_return (co_await provenKey(password)).has_value();
}

QCoro::Task<bool> VaultService::unlock(QString password) {
    const std::optional<QByteArray> proven = co_await provenKey(password);
    if (!proven) co_return false;
    const QByteArray key = *proven;
    // Must come before afterUnlock, because sweep returns at once when no key is held.
    hold(key);
    co_await cacheKey(key);
    co_await afterUnlock();
    co_return true;
}

// Proves the current password, then moves every text that opens under the old key to the new one,
// along with the salt and the verifier. The new key is held only after the database work has
// succeeded, so a failure leaves the old one in use. Called on a locked vault, it ends with the
// vault unlocked.
QCoro::Task<bool> VaultService::changePassword(QString current, QString next) {
    const std::optional<QByteArray> proven = co_await provenKey(current);
    if (!proven) co_return false;
    const QByteArray oldKey = *proven;
    const QByteArray newSalt = SecureRandom::bytes(saltSize);
    const QByteArray newKey = co_await deriveKeyOffLoop(next, newSalt);
    const QDateTime now = db_.now();
    const QString markedSql = QStringLiteral("SELECT * FROM notes WHERE ") +
                              anyColumn(QStringLiteral("substr(%1, 1, 7) = '") + marker() + QStringLiteral("'"));
    const QString markedSynthesisSql =
        QStringLiteral("SELECT * FROM projects WHERE substr(synthesis_text, 1, 7) = '") + marker() + QStringLiteral("'");
    auto moveTexts = [=](const SqlConnection& c) {
        // Texts, salt and verifier belong in one transaction: a text sealed under the new key
        // could not be opened again if the old salt stayed stored.
        c.transaction([&] {
            auto reseal = [&](const std::optional<QString>& value) -> std::optional<QString> {
                if (!isEncrypted(value)) return std::nullopt;
                // The marker is cut off first: from "QU_ENC:n:c" the part "n:c" is opened.
                const auto plain = SealedValue::open(oldKey, value->mid(markerLength()), [](const QString&) {});
                if (!plain) return std::nullopt;  // marked under another vault: not ours to move
                return marker() + SealedValue::seal(newKey, *plain);
            };
            for (const Note& note : c.select(DatabaseSchema::notes(), markedSql)) {
                NoteFieldsUpdate fields;
                fields.title = reseal(note.title);
                fields.transcriptRaw = reseal(note.transcriptRaw);
                fields.transcriptClean = reseal(note.transcriptClean);
                // Writing only the raw transcript would clear the clean one, so the clean one is
                // passed along unchanged.
                if (fields.transcriptRaw && !fields.transcriptClean) fields.transcriptClean = note.transcriptClean;
                fields.summaryShort = reseal(note.summaryShort);
                // A note whose marked texts all belong to another vault is not written.
                if (fields.title || fields.transcriptRaw || fields.transcriptClean || fields.summaryShort)
                    NotesDao::updateNoteFields(c, note.id, fields, now);
            }
            for (const Project& project : c.select(DatabaseSchema::projects(), markedSynthesisSql)) {
                ProjectUpdate update;
                update.synthesisText = reseal(project.synthesisText);
                if (update.synthesisText) ProjectsTagsDao::updateProject(c, project.id, update, now);
            }
            SettingsDao::setSetting(c, QString::fromLatin1(saltKey), StrictBase64::encode(newSalt));
            SettingsDao::setSetting(c, QString::fromLatin1(verifierKey), computeVerifier(newKey));
        });
    };
    co_await db_.run(moveTexts);
    hold(newKey);
    co_await cacheKey(newKey);
    co_return true;
}

// Takes the cached key instead of deriving one, and holds it only if the stored verifier confirms
// it. Storage or database errors on the way are logged and give false.
QCoro::Task<bool> VaultService::unlockWithBiometric() {
    try {
        const std::optional<QString> cached = co_await storage_->read(QString::fromLatin1(cachedKeyName));
        if (!cached) co_return false;
        const std::optional<QByteArray> key = StrictBase64::decode(*cached);
        // The length is checked first, so a damaged entry is turned down without asking the
        // database.
        bool matches = key && key->size() == keySize;
        if (matches) matches = co_await matchesStoredVerifier(*key);
        if (!matches) {
            // The password was set up again since this key was cached.
            co_await storage_->remove(QString::fromLatin1(cachedKeyName));
            co_return false;
        }
        hold(*key);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[Vault] Biometric unlock failed: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    // Outside the try block, so an error after the key is held is not reported as a failed unlock.
    co_await afterUnlock();
    co_return true;
}

// Tells only that an entry exists; whether it still fits the vault is found out in
// unlockWithBiometric. A storage failure counts as no entry.
QCoro::Task<bool> VaultService::hasCachedKey() {
    try {
        co_return (co_await storage_->read(QString::fromLatin1(cachedKeyName))).has_value();
    } catch (const std::exception&) {
        co_return false;
    }
}

void VaultService::lock() {
    // Keeps the signal to real changes. A rewrite in progress sees the missing key before its next
    // note and stops.
    if (!isUnlocked()) return;
    key_.fill('\0');
    key_.clear();
    emit unlockedChanged(false);
}

std::optional<QString> VaultService::encryptText(const std::optional<QString>& text) const {
    if (!text || text->isEmpty() || !isUnlocked()) return std::nullopt;
    return marker() + SealedValue::seal(key_, *text);
}

std::optional<QString> VaultService::decryptText(const std::optional<QString>& text) const {
    if (!text) return std::nullopt;
    // Callers can pass texts in either state; while the vault is locked a marked text comes back
    // still marked.
    if (!isEncrypted(text) || !isUnlocked()) return text;
    return SealedValue::open(key_, text->mid(markerLength()), [](const QString& reason) {
        logLine(QStringLiteral("[Vault] Decryption failed: ") + reason);
    });
}

VoiceNote VaultService::decryptNote(const VoiceNote& note) const { return readableNote(*this, note); }

bool VaultService::isNoteEncrypted(const VoiceNote& note) { return quillora::isNoteEncrypted(note); }

// Brings the notes to the wanted state one by one and returns how many were written. Notes already
// in that state are skipped, so running it again over a half-finished list does only the rest.
QCoro::Task<int> VaultService::rewrite(QList<Note> notes, Direction direction) {
    int written = 0;
    for (const Note& note : notes) {
        // Checked in every round, because lock() can run while the previous write is awaited.
        if (!isUnlocked()) break;  // locked meanwhile: the next unlock goes on from here
        NoteFieldsUpdate fields;
        if (!LockedTexts::setStoredTexts(*this, note, direction == Direction::seal, fields)) continue;
        try {
            co_await db_.updateNoteFields(note.id, fields);
        } catch (const std::exception& e) {
            // Wrapped in this type so that afterUnlock can tell interrupted work from other
            // errors.
            throw VaultWorkInterrupted(e.what());
        }
        ++written;
        // Called only once the note is stored.
        if (noteWritten_) noteWritten_(note.id);
    }
    co_return written;
}

// Does nothing without a key. The notes come first and the synthesis after them, so an error in a
// note leaves the synthesis as it was.
QCoro::Task<void> VaultService::rewriteProject(QString projectId, Direction direction) {
    if (!isUnlocked()) co_return;
    QList<Note> notes;
    try {
        notes = co_await db_.getAllNotesByProjectUnfiltered(projectId);
    } catch (const std::exception& e) {
        throw VaultWorkInterrupted(e.what());
    }
    co_await rewrite(notes, direction);
    co_await rewriteSynthesis(projectId, direction == Direction::seal);
}

QCoro::Task<bool> VaultService::rewriteSynthesis(QString projectId, bool sealed) {
    try {
        const std::optional<Project> project = co_await db_.getProjectById(projectId);
        // The key is checked after the wait for the project, since the vault may have been locked
        // meanwhile.
        if (!project || !isUnlocked()) co_return false;
        ProjectUpdate update;
        update.synthesisText = LockedTexts::changed(*this, project->synthesisText, sealed);
        // None here means the synthesis is absent, already in the wanted state or not openable, so
        // nothing is written.
        if (!update.synthesisText) co_return false;
        co_await db_.updateProject(projectId, update);
    } catch (const std::exception& e) {
        throw VaultWorkInterrupted(e.what());
    }
    co_return true;
}

QCoro::Task<void> VaultService::encryptProjectNotes(QString projectId) {
    co_await rewriteProject(projectId, Direction::seal);
}

QCoro::Task<void> VaultService::decryptProjectNotes(QString projectId) {
    co_await rewriteProject(projectId, Direction::open);
}

QCoro::Task<void> VaultService::lockProject(QString projectId) {
    ProjectUpdate update;
    update.isLocked = true;
    // The flag is set before the notes are sealed. If the sealing is interrupted, or no key is
    // held, the next sweep sees plain notes in a locked project and seals them.
    co_await db_.updateProject(projectId, update);
    co_await encryptProjectNotes(projectId);
}

// Opens a project's texts and clears its lock flag together, or changes nothing. The outcome is
// vaultLocked when a vault exists but its key is not held, and otherVault when a marked text does
// not open.
QCoro::Task<VaultService::LockRemoval> VaultService::removeProjectLock(QString projectId) {
    bool locked = !isUnlocked();
    // With no vault set up the work goes on with an empty key: a project holding only plain texts
    // is released, while a marked text ends in otherVault.
    if (locked) locked = co_await isSetUp();
    if (locked) co_return LockRemoval::vaultLocked;
    // A copy, so locking the vault while the database works does not take the key away halfway.
    const QByteArray key = key_;
    const QDateTime now = db_.now();
    const std::function<void(const QString&)> written = noteWritten_;
    auto openAll = [=](const SqlConnection& c) {
        LockRemoval outcome = LockRemoval::removed;
        c.transaction([&] {
            // Every text is opened before anything is written: one that does not open
            // leaves the whole project as it is.
            QList<std::pair<Note, SealedColumns>> plain;
            for (const Note& note : NotesDao::getAllNotesByProjectUnfiltered(c, projectId)) {
                SealedColumns next;
                bool handled = false;
                auto open = [&](const std::optional<QString>& value, std::optional<QString>& out) {
                    // After the first text that fails, the remaining ones are not tried.
                    if (!isEncrypted(value) || outcome != LockRemoval::removed) return;
                    out = key.isEmpty() ? std::nullopt
                                        : SealedValue::open(key, value->mid(markerLength()), [](const QString& reason) {
                                              logLine(QStringLiteral("[Vault] Decryption failed: ") + reason);
                                          });
                    if (!out) outcome = LockRemoval::otherVault;
                    handled = true;
                };
                open(note.title, next.title);
                open(note.transcriptRaw, next.transcriptRaw);
                open(note.transcriptClean, next.transcriptClean);
                open(note.summaryShort, next.summaryShort);
                // Leaves the transaction body before its first write; the check on the synthesis
                // below does the same.
                if (outcome != LockRemoval::removed) return;
                if (handled) plain.append({note, next});
            }
            // The project's last synthesis was drawn from those notes and is sealed with them.
            ProjectUpdate update;
            if (const auto project = ProjectsTagsDao::getProjectById(c, projectId);
                project && isEncrypted(project->synthesisText)) {
                if (!key.isEmpty())
                    update.synthesisText = SealedValue::open(key, project->synthesisText->mid(markerLength()),
                                                             [](const QString& reason) {
                                                                 logLine(QStringLiteral("[Vault] Decryption failed: ") +
                                                                         reason);
                                                             });
                if (!update.synthesisText) {
                    outcome = LockRemoval::otherVault;
                    return;
                }
            }
            for (const auto& [note, next] : plain) {
                NotesDao::updateNoteFields(c, note.id, fieldsWriting(note, next), now);
                if (written) written(note.id);
            }
            // The flag falls in the same transaction as the texts, so an unlocked project is not
            // left with notes half opened.
            update.isLocked = false;
            ProjectsTagsDao::updateProject(c, projectId, update, now);
        });
        return outcome;
    };
    try {
        co_return co_await db_.run(openAll);
    } catch (const std::exception& e) {
        throw VaultWorkInterrupted(e.what());
    }
}

// Seals plain texts tied to locked projects and opens marked texts everywhere else. The result
// counts notes only, not syntheses.
QCoro::Task<int> VaultService::sweep() {
    if (!isUnlocked()) co_return 0;
    // arg fills both %1. A trashed note with no project_id still counts as tied when
    // previous_project_id names a locked project.
    const QString tied = QStringLiteral("(project_id IN %1 OR previous_project_id IN %1)").arg(lockedIds);
    const QString plain =
        anyColumn(QStringLiteral("(%1 <> '' AND substr(%1, 1, 7) <> '") + marker() + QStringLiteral("')"));
    const QString marked = anyColumn(QStringLiteral("substr(%1, 1, 7) = '") + marker() + QStringLiteral("'"));
    // Named first: GCC 12 destroys a temporary captured into a lambda inside a co_await twice.
    const QString sealSql = QStringLiteral("SELECT * FROM notes WHERE ") + tied + QStringLiteral(" AND ") + plain;
    // In SQL, NULL IN (...) is NULL, and so is its negation, which would drop the row. coalesce
    // turns it into 0, so marked notes without a project are opened too.
    const QString openSql = QStringLiteral("SELECT * FROM notes WHERE NOT coalesce(") + tied + QStringLiteral(", 0) AND ") + marked;
    auto select = [](QString sql) {
        return [sql](const SqlConnection& c) { return c.select(DatabaseSchema::notes(), sql); };
    };
    QList<Note> toSeal, toOpen;
    try {
        // Both lists are read before the first write, so they describe the same starting state as
        // far as this sweep's own changes go.
        toSeal = co_await db_.run(select(sealSql));
        toOpen = co_await db_.run(select(openSql));
    } catch (const std::exception& e) {
        throw VaultWorkInterrupted(e.what());
    }
    int written = co_await rewrite(toSeal, Direction::seal);
    written += co_await rewrite(toOpen, Direction::open);
    QList<Project> projects;
    try {
        projects = co_await db_.getAllProjects();
    } catch (const std::exception& e) {
        throw VaultWorkInterrupted(e.what());
    }
    // A synthesis is rewritten when its mark and the lock flag disagree: a plain text in a locked
    // project gives false != true and is sealed, a marked one in an unlocked project gives true !=
    // false and is opened. Empty ones are left out because they are never sealed and would be
    // picked each time.
    for (const Project& project : projects)
        if (VaultCipher::isEncrypted(project.synthesisText) != project.isLocked && project.synthesisText &&
            !project.synthesisText->isEmpty())
            co_await rewriteSynthesis(project.id, project.isLocked);
    co_return written;
}

}  // namespace quillora
