/*
 * Gathers the notes and open tasks behind the daily digest, counts the recordings among them and
 * words the short texts shown beside them. The path runs from load, which queries both
 * repositories, into from, which filters and counts without any further query. The other functions
 * keep no state: they turn a duration, a list total or a due date into text in the language passed
 * in.
 */
#include "features/tasks/screens/digest_data.h"

#include "core/utils/calendar_day.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/notes/readable_note.h"
#include "core/services/notes/tasks_repository.h"

#include <QPair>
#include <QSet>
#include <algorithm>

namespace quillora {

namespace {

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// What a model or the user wrote is a note, not a recording.
bool isRecording(const VoiceNote& note) {
    static const QSet<QString> written{QString::fromLatin1(kTextNoteProvider), QStringLiteral("rewrite"),
                                       QStringLiteral("synthesis")};
    // A note without a provider counts as a recording, because only a provider found in the set
    // rules one out.
    return !(note.transcriptionProvider && written.contains(*note.transcriptionProvider));
}

// How many are left out of a list cut to its first entries.
int leftOut(int total) { return std::max(0, total - DigestData::listLimit); }

}  // namespace

DigestData DigestData::from(const QList<VoiceNote>& recent, const QList<Task>& pending) {
    DigestData d;
    d.pendingTasks = pending;
    // A copy brought in with a project archive keeps its recording's time and length: one
    // recording, however many copies of it the store holds.
    QSet<QPair<qint64, qint64>> recordings;
    for (const VoiceNote& note : recent) {
        // Skipped before the append, so a sealed note reaches neither the list nor a count.
        if (isNoteEncrypted(note)) continue;
        d.recentNotes << note;
        if (!isRecording(note)) continue;
        const QPair<qint64, qint64> recording{note.createdAt.isValid() ? note.createdAt.toMSecsSinceEpoch() : 0,
                                              note.duration.count()};
        // Two copies with the same creation time and a length of 60000 ms count once and add
        // 60000, and the first one met supplies the transcript and summary figures. Notes without
        // a valid time share the key part 0, so they bypass this check and each one counts.
        if (note.createdAt.isValid() && recordings.contains(recording)) continue;
        recordings.insert(recording);
        ++d.recordingsCount;
        d.totalDurationMs += note.duration.count();
        if (hasText(note.transcript)) ++d.transcribedCount;
        if (hasText(note.summary)) ++d.summarizedCount;
    }
    return d;
}

QCoro::Task<DigestData> DigestData::load(NotesRepository& notes, TasksRepository& tasks, QDateTime now) {
    // The coroutine holds its own copy of now, but the repositories are references and must
    // outlive the task.
    const QList<VoiceNote> recent = co_await notes.getNotesCreatedAfter(now.addSecs(-windowSeconds));
    const QList<Task> pending = co_await tasks.getPendingTasks();
    co_return from(recent, pending);
}

QString DigestData::formatDuration(qint64 milliseconds, const LocaleFormat& format) {
    // Integer division drops the rest: 59999 ms gives 59 seconds, and 3661000 ms gives 3661
    // seconds, hence 1 hour and 61 / 60 = 1 minute.
    const qint64 seconds = milliseconds / 1000;
    if (seconds < 60) return format.narrowSpan({{seconds, "second"}});
    if (seconds < 3600) return format.narrowSpan({{seconds / 60, "minute"}});
    return format.narrowSpan({{seconds / 3600, "hour"}, {seconds % 3600 / 60, "minute"}});
}

QString DigestData::moreTasksLine(int total, const L10n& texts) {
    return leftOut(total) > 0 ? texts.digestMoreTasks(leftOut(total)) : QString();
}
QString DigestData::moreNotesLine(int total, const L10n& texts) {
    return leftOut(total) > 0 ? texts.digestMoreNotes(leftOut(total)) : QString();
}

QString DigestData::dueDateText(const QDateTime& due, const QDateTime& now, const L10n& texts) {
    // Days before now are negative, so -1 is yesterday; a task three days late shows its plain
    // date.
    const qint64 days = CalendarDay::offset(due, now);
    if (days == 0) return texts.today();
    if (days == -1) return texts.yesterday();
    if (days == 1) return texts.tomorrow();
    return texts.formats().dayMonth(CalendarDay::of(due));
}

}  // namespace quillora
