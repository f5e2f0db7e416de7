/*
 * Walks the notes and has the repository delete the audio of those past a cutoff. The base class
 * receives the timer, the clock and the retention source; the pass here receives the cutoff and
 * decides note by note. Failing to load the notes ends the pass, while a failed deletion is logged
 * and the walk goes on, so one bad file does not hold up the rest.
 */
#include "core/services/audio/audio_cleanup_service.h"

#include <QFileInfo>
#include <exception>
#include <memory>

#include "core/utils/exception_text.h"
#include "core/services/desktop/qt_timer_scheduler.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/string_formatter_util.h"
#include "core/services/notes/notes_repository.h"

namespace quillora {

AudioCleanupService::AudioCleanupService(NotesRepository& notes, TimerScheduler& timers, Clock clock,
                                         HoursSource retentionHours, MinutesSource protectMinutes)
    : PeriodicCleanup(timers, std::move(clock), std::move(retentionHours), QStringLiteral("CLEANUP")),
      notes_(notes),
      protectMinutes_(std::move(protectMinutes)) {}

AudioCleanupService& AudioCleanupService::getInstance(NotesRepository& notesRepository) {
    // Declared before the instance, so that at exit it is destroyed after the service that was
    // given a reference to it.
    static QtTimerScheduler timers;
    static std::unique_ptr<AudioCleanupService> instance;
    if (!instance) {
        instance = std::make_unique<AudioCleanupService>(
            notesRepository, timers, Clock{}, [] { return SettingsService::instance().getAutoDeleteAudioHours(); },
            [] { return SettingsService::instance().getAutoDeleteProtectMinutes(); });
    }
    return *instance;
}

void AudioCleanupService::startPeriodicCleanup() {
    if (isRunning()) return;
    PeriodicCleanup::startPeriodicCleanup();
}

QCoro::Task<void> AudioCleanupService::pass(QDateTime cutoff) {
    // The 15 applies only when no source was injected. The source is asked again in each pass.
    int protectMinutes = 15;
    if (protectMinutes_) protectMinutes = co_await protectMinutes_();
    QList<VoiceNote> notes;
    try {
        notes = co_await notes_.getAllNotes();
    } catch (...) {
        log().error(QStringLiteral("Nepodarilo sa načítať poznámky: ") + exceptionText(std::current_exception()));
        co_return;
    }

    int deleted = 0;
    int skipped = 0;
    qint64 freedBytes = 0;
    for (const VoiceNote& note : notes) {
        if (!note.hasAudio()) continue;
        // Tested before the age, so even a recent note counts as skipped here. Notes that are
        // merely too young, or whose file is gone, appear in neither count.
        if (note.keepAudioForever || !note.isTranscribed) {
            ++skipped;
            continue;
        }
        // A note created exactly at the cutoff is already due.
        if (note.createdAt > cutoff) continue;
        // The cast drops the fraction: with a limit of 15, a recording of 14 min 59 s gives 14 and
        // may be deleted, while one of 15 min gives 15 and is spared.
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(note.duration).count();
        if (protectMinutes > 0 && minutes >= protectMinutes) {
            ++skipped;
            continue;
        }
        const QFileInfo file(*note.audioPath);
        if (!file.exists()) continue;
        // Read before the deletion, because afterwards there may be no file left to measure.
        const qint64 size = file.size();
        std::exception_ptr failure;
        try {
            co_await notes_.deleteAudioOnly(note.id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            log().warning(QStringLiteral("Chyba pri mazaní audia poznámky %1: %2").arg(note.id, exceptionText(failure)));
            continue;
        }
        ++deleted;
        // The repository leaves files outside the recordings folders alone.
        if (!QFileInfo::exists(*note.audioPath)) freedBytes += size;
    }
    log().info(QStringLiteral("Automatické mazanie audia: zmazané %1, preskočené %2, uvoľnené %3")
                   .arg(deleted)
                   .arg(skipped)
                   .arg(StringFormatterUtil::formatBytes(freedBytes)));
}

}  // namespace quillora
