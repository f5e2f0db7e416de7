/*
 * Reconciles the notes' audio paths with the files in the recordings folder. The first phase walks
 * the notes, repairs or clears their paths and gathers the file names still spoken for; the second
 * lists the folder, moves old recordings without such a name into quarantine and then purges it.
 * The order matters: the second phase relies on a complete set of names, so an exception in the
 * first ends the audit before a file is moved.
 */
#include "core/services/audio/audio_audit_service.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <exception>

#include "core/services/audio/orphan_quarantine.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/services/notes/notes_repository.h"

namespace quillora {

namespace {

// Cuts after the later of the two separators, so paths stored in either style work. With neither
// present both searches give -1, and mid(0) returns the whole text.
QString baseName(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

bool samePath(const QString& a, const QString& b) {
    // Compares absolute forms, so a relative path to the same file counts as equal. Symbolic links
    // are not resolved.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

AudioAuditService::AudioAuditService(NotesRepository& notes, const AppStorageDirectoryResolver& directories,
                                     Clock clock)
    : notes_(notes), directories_(directories), clock_(std::move(clock)) {}

bool AudioAuditService::isOrphanCandidateName(const QString& fileName) {
    if (!fileName.startsWith(QStringLiteral("quillora_"))) return false;
    return fileName.endsWith(QStringLiteral(".m4a")) || fileName.endsWith(QStringLiteral(".wav")) ||
           fileName.endsWith(QStringLiteral(".mp3"));
}

QCoro::Task<AudioAuditResult> AudioAuditService::performAudit() {
    AudioAuditResult result;
    try {
        // The result lives in this coroutine's frame and is filled by reference, so what was
        // counted before an exception is still returned.
        co_await audit(result);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Audit stopped early: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        log_.error(QStringLiteral("Audit stopped early"));
    }
    co_return result;
}

QCoro::Task<void> AudioAuditService::audit(AudioAuditResult& result) {
    // Every recording, those of notes a closed vault hides too: none may pass for an orphan.
    const QList<VoiceNote> notes = co_await notes_.getEveryNote();
    const QString directory = co_await directories_.audioDirectory();

    QSet<QString> referenced;
    int missing = 0;
    for (const VoiceNote& note : notes) {
        if (!note.hasAudio()) continue;
        const QString stored = *note.audioPath;
        // Lower-cased here and again at the lookup below: a note that stores "quillora_A.M4A" also
        // protects a file named "quillora_a.m4a".
        const QString name = baseName(stored).toLower();
        const ExistingAudioResolution found = co_await directories_.resolveExistingAudio(stored);
        switch (found.status) {
        case ExistingAudioStatus::found:
            referenced.insert(name);
            // The note is written only when the path differs, so a recording that has not moved
            // costs no update and is not counted as fixed.
            if (!samePath(found.file, stored)) {
                co_await notes_.updateAudioPath(note.id, found.file);
                ++result.fixedNotes;
                log_.info(QStringLiteral("Re-linked note %1 to %2").arg(note.id, found.file));
            }
            break;
        case ExistingAudioStatus::missing: {
            const MissingAudioInfo info{note.id, stored};
            ++missing;
            co_await notes_.deleteAudioOnly(note.id);
            // Clearing counts as a fix too. With 3 notes re-linked and 2 cleared, the final line
            // reads 5 notes fixed (2 missing).
            ++result.fixedNotes;
            log_.info(QStringLiteral("Audio of note %1 is missing: %2").arg(info.noteId, info.audioPath));
            break;
        }
        case ExistingAudioStatus::ambiguous:
        case ExistingAudioStatus::unavailable:
            // Not sure which file is the note's: every candidate stays protected.
            referenced.insert(name);
            break;
        }
    }

    // One moment serves the age test, the quarantine and the purge, so they agree however long the
    // audit takes.
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    const OrphanQuarantine quarantine(directory, log_);
    // Lists files lying directly in the folder, hidden ones included; subfolders are not entered.
    const QFileInfoList files =
        QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (!isOrphanCandidateName(file.fileName()) || referenced.contains(file.fileName().toLower())) continue;
        // Also spares a fresh recording that no note references yet. A file last modified exactly
        // 48 hours ago is old enough; one modified a second later is not.
        if (file.lastModified() > now.addSecs(-orphanMinAgeSeconds)) continue;
        result.orphans.append(OrphanFileInfo{file.absoluteFilePath(), file.size()});
        // The orphan is listed before the move is tried, so after a failed move the list is longer
        // than this count, and the logged size covers the orphans found, moved or not.
        if (quarantine.quarantine(file.absoluteFilePath(), now)) ++result.deletedOrphans;
    }
    const int purged = quarantine.purge(now);

    log_.info(QStringLiteral("Audit done: %1 notes fixed (%2 missing), %3 orphans quarantined (%4), %5 purged")
                  .arg(result.fixedNotes)
                  .arg(missing)
                  .arg(result.deletedOrphans)
                  .arg(result.formattedOrphanSize())
                  .arg(purged));
}

}  // namespace quillora
