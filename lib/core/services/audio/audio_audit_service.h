#pragma once

#include <QDateTime>
#include <functional>
#include <qcoro/qcorotask.h>

#include "core/services/audio/audio_audit_result.h"
#include "core/utils/logger.h"

namespace quillora {

class AppStorageDirectoryResolver;
class NotesRepository;

// Runs once at start-up: re-links notes whose recording moved to another recordings
// folder, clears the audio of notes whose file is gone, and moves recordings that no
// note references (and untouched for 48 hours) into the quarantine, where files older
// than 30 days are deleted. Works only inside the recordings folder.
class AudioAuditService {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr qint64 orphanMinAgeSeconds = 48LL * 3600;

    AudioAuditService(NotesRepository& notes, const AppStorageDirectoryResolver& directories, Clock clock = {});

    // Never throws: a failure ends the audit early with the counts reached so far.
    QCoro::Task<AudioAuditResult> performAudit();

    // "quillora_" and ".m4a", ".wav" or ".mp3", exactly as written.
    static bool isOrphanCandidateName(const QString& fileName);

private:
    QCoro::Task<void> audit(AudioAuditResult& result);

    NotesRepository& notes_;
    const AppStorageDirectoryResolver& directories_;
    Clock clock_;
    Logger log_{QStringLiteral("AUDIO_AUDIT")};
};

}  // namespace quillora
