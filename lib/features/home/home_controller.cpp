/*
 * Keeps a snapshot of the active notes as plain maps for the home screen. Each status from the
 * transcription queue, like a call to refresh(), starts reload(), which reads the repository and
 * replaces the whole list rather than patching single rows.
 */
#include "features/home/home_controller.h"

#include "core/services/desktop/exception_text.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/logger.h"
#include "features/notes/services/notes_repository.h"

namespace quillora {

HomeController::HomeController(NotesRepository& notes, TranscriptionQueue* queue, QObject* parent)
    : QObject(parent), repository_(notes) {
    if (queue) connect(queue, &TranscriptionQueue::statusStream, this, [this](const TranscriptionStatus&) { refresh(); });
}

void HomeController::refresh() { reload(); }

QCoro::Task<void> HomeController::reload() {
    // The controller may be deleted while the read is awaited; this pointer then turns null, and
    // the coroutine leaves before using a member.
    QPointer<HomeController> self(this);
    QList<VoiceNote> active;
    try {
        active = co_await repository_.getActiveNotes();
    } catch (...) {
        if (!self) co_return;
        // A failed read changes only the error text: the earlier rows and the loaded flag stay,
        // and notesChanged is not emitted.
        lastError_ = exceptionText(std::current_exception());
        Logger::print(QStringLiteral("[HOME] Notes could not be read: ") + lastError_);
        co_return;
    }
    if (!self) co_return;
    QVariantList rows;
    for (const VoiceNote& note : active)
        rows.append(QVariantMap{{QStringLiteral("id"), note.id},
                                {QStringLiteral("title"), note.displayTitle()},
                                {QStringLiteral("transcript"), note.transcript.value_or(QString())}});
    notes_ = rows;
    lastError_.clear();
    loaded_ = true;
    emit notesChanged();
}

}  // namespace quillora
