#include "app/dictation/quick_note_saver.h"

#include <QUuid>

#include "core/database/system_project_ids.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/logger.h"
#include "features/notes/models/voice_note.h"
#include "features/notes/services/notes_repository.h"

namespace quillora {

namespace {
// Runs detached: a failing insert of the job must not vanish unseen.
QCoro::Task<void> enqueueLogged(TranscriptionQueue* queue, TranscriptionQueue::NoteToTranscribe note,
                                TranscriptionQueue::EnqueueOptions options) {
    try {
        co_await queue->enqueue(note, options);
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[DESKTOP] Enqueue failed: ") + Logger::sanitize(QString::fromUtf8(e.what())));
    }
}
}  // namespace

QuickNoteSaver::QuickNoteSaver(NotesRepository& notes, TranscriptionQueue& queue, SettingsService& settings, Clock clock)
    : notes_(notes), queue_(queue), settings_(settings), clock_(std::move(clock)) {}

QCoro::Task<std::optional<QString>> QuickNoteSaver::saveAndEnqueue(QString audioPath, qint64 durationMs) {
    VoiceNote note;
    note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    note.audioPath = audioPath;
    note.duration = std::chrono::milliseconds(durationMs);
    note.createdAt = now();
    note.syncStatus = QStringLiteral("local_only");
    note.projectId = SystemProjectIds::scratchpad;
    co_await notes_.saveNote(note);
    Logger::print(QStringLiteral("[DESKTOP] Note saved: ") + note.id);

    const bool autoTranscribe = co_await settings_.getAutoTranscribe();
    if (!autoTranscribe) co_return std::nullopt;
    const QString language = co_await settings_.getDefaultLanguage();
    TranscriptionQueue::EnqueueOptions options;
    options.language = language;
    options.skipAiProcessing = true;
    options.copyToClipboard = true;
    options.useRealtimeResult = true;
    enqueueLogged(&queue_, {note.id, note.audioPath, durationMs * 1000}, options);
    Logger::print(QStringLiteral("[DESKTOP] Enqueued for transcription"));
    co_return note.id;
}

}  // namespace quillora
