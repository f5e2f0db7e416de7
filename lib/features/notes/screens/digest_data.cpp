/*
 * Works out what the digest shows: the notes of the recent window, the pending tasks, and the
 * totals over them. load runs the two queries one after the other and passes the rows to from,
 * which uses only its arguments. One moment, passed in by the caller, sets both the start of the
 * window and which tasks are due.
 */
#include "features/notes/screens/digest_data.h"

#include "core/utils/calendar_day.h"
#include "features/notes/services/notes_repository.h"
#include "features/notes/services/readable_note.h"
#include "features/notes/services/tasks_repository.h"

namespace quillora {

namespace {

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Empty up to and including the limit; with three entries more than listLimit the line starts with
// "+3". The noun brings its own leading space.
QString moreLine(int total, const char* noun) {
    if (total <= DigestData::listLimit) return QString();
    return QLatin1Char('+') + QString::number(total - DigestData::listLimit) + QString::fromUtf8(noun);
}

}  // namespace

DigestData DigestData::from(const QList<VoiceNote>& recent, const QList<Task>& pending, const QDateTime& now) {
    DigestData d;
    d.pendingTasks = pending;
    // Tasks without a due date count as today's, and so do overdue ones: yesterday gives -1 and is
    // kept, tomorrow gives 1 and is left out.
    for (const Task& task : pending)
        if (!task.dueDate || CalendarDay::offset(*task.dueDate, now) <= 0) d.todayTasks << task;
    for (const VoiceNote& note : recent) {
        // Skipped before anything is added up, so an encrypted note changes neither the list nor
        // the totals.
        if (isNoteEncrypted(note)) continue;
        d.recentNotes << note;
        d.totalDurationMs += note.duration.count();
        if (hasText(note.transcript)) ++d.transcribedCount;
        if (hasText(note.summary)) ++d.summarizedCount;
    }
    return d;
}

// The repositories are held by reference across both awaits and must outlive the task.
QCoro::Task<DigestData> DigestData::load(NotesRepository& notes, TasksRepository& tasks, QDateTime now) {
    const QList<VoiceNote> recent = co_await notes.getNotesCreatedAfter(now.addSecs(-windowSeconds));
    const QList<Task> pending = co_await tasks.getPendingTasks();
    co_return from(recent, pending, now);
}

QString DigestData::formatDuration(qint64 milliseconds) {
    const qint64 seconds = milliseconds / 1000;
    if (seconds < 60) return QString::number(seconds) + QLatin1Char('s');
    if (seconds < 3600) return QString::number(seconds / 60) + QLatin1Char('m');
    // Evaluated from left to right and rounded down: 3,720,000 ms is 3720 seconds, 3720 % 3600
    // leaves 120, and that gives "1h 2m".
    return QString::number(seconds / 3600) + QStringLiteral("h ") + QString::number(seconds % 3600 / 60) + QLatin1Char('m');
}

QString DigestData::moreTasksLine(int total) { return moreLine(total, " ďalších úloh"); }
QString DigestData::moreNotesLine(int total) { return moreLine(total, " ďalších poznámok"); }

QString DigestData::dueDateText(const QDateTime& due, const QDateTime& now) {
    const qint64 days = CalendarDay::offset(due, now);
    if (days == 0) return QStringLiteral("Dnes");
    if (days == -1) return QString::fromUtf8("Včera");
    if (days == 1) return QStringLiteral("Zajtra");
    const QDate day = CalendarDay::of(due);
    // Day and month without the year, so 5 March becomes "5.3.".
    return QStringLiteral("%1.%2.").arg(day.day()).arg(day.month());
}

}  // namespace quillora
