#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "core/database/tables/tasks_table.h"
#include "core/notes/models/voice_note.h"
#include "l10n/l10n.h"

namespace quillora {

class NotesRepository;
class TasksRepository;

// The daily digest: the last 24 hours' notes and every open task, whatever its due date, so
// that the list, its "+N" line and the count on the statistics card always agree.
struct DigestData {
    static constexpr qint64 windowSeconds = 86400;
    static constexpr int listLimit = 5;

    QList<VoiceNote> recentNotes;
    QList<Task> pendingTasks;
    // The recordings among the recent notes, each once: typed notes, rewrites and project
    // syntheses are listed but not counted, nor a copy of a recording already counted.
    // The length and the transcribed and summarised figures are the recordings'.
    int recordingsCount = 0;
    qint64 totalDurationMs = 0;
    int transcribedCount = 0;
    int summarizedCount = 0;
    int notesCount() const { return int(recentNotes.size()); }
    int tasksCount() const { return int(pendingTasks.size()); }

    // Notes whose texts are still sealed (a locked project while the vault is locked)
    // are left out: the digest shows no ciphertext.
    static DigestData from(const QList<VoiceNote>& recent, const QList<Task>& pending);
    static QCoro::Task<DigestData> load(NotesRepository& notes, TasksRepository& tasks, QDateTime now);

    // Whole seconds under a minute, whole minutes under an hour, else hours and minutes, in
    // the language's narrow units: 59s, 1m, 1h 1m in English, 1 Std., 1 Min. in German.
    static QString formatDuration(qint64 milliseconds, const LocaleFormat& format);
    // "+2 more tasks" below a list of more than five; empty otherwise.
    static QString moreTasksLine(int total, const L10n& texts);
    static QString moreNotesLine(int total, const L10n& texts);
    // Today, yesterday, tomorrow (by calendar day) in the language of `texts`, or "5.3." for a task's due date.
    static QString dueDateText(const QDateTime& due, const QDateTime& now, const L10n& texts);
};

}  // namespace quillora
