#pragma once

#include <functional>
#include <qcoro/qcorotask.h>

#include "core/services/cleanup/periodic_cleanup.h"

namespace quillora {

class NotesRepository;

// Deletes, once at start, every hour and on every return to the foreground, the audio of
// transcribed notes recorded longer ago than `auto_delete_audio_hours` (0: keep all),
// sparing notes marked to keep their audio and recordings of at least
// `auto_delete_protect_minutes` minutes (0 or less protects nothing).
class AudioCleanupService : public PeriodicCleanup {
public:
    using MinutesSource = std::function<QCoro::Task<int>()>;

    AudioCleanupService(NotesRepository& notes, TimerScheduler& timers, Clock clock, HoursSource retentionHours,
                        MinutesSource protectMinutes);

    // The process-wide instance, created on the first call with that repository and the
    // process-wide settings service; later calls answer it whatever they pass.
    static AudioCleanupService& getInstance(NotesRepository& notesRepository);

    // Starts the hourly timer and runs a pass now; does nothing when already started.
    void startPeriodicCleanup();

protected:
    QCoro::Task<void> pass(QDateTime cutoff) override;

private:
    NotesRepository& notes_;
    MinutesSource protectMinutes_;
};

}  // namespace quillora
