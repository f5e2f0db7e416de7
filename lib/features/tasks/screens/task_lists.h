#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "core/database/tables/tasks_table.h"
#include "core/notes/models/project_model.h"
#include "core/notes/models/voice_note.h"
#include "l10n/l10n.h"

namespace quillora {

enum class TaskFilter { pending, overdue, completed };

// A task and the note it belongs to (none when that note no longer exists).
struct TaskWithContext {
    Task task;
    std::optional<VoiceNote> note;
    std::optional<QString> projectId() const { return note ? note->projectId : std::nullopt; }
};

// One project's tasks on the tasks page, in the order of the filtered list.
struct TaskGroup {
    std::optional<QString> projectId;
    QString icon;
    QString name;
    quint32 color = 0;
    QList<TaskWithContext> tasks;
};

// The tasks page's split, order, grouping and date texts. Days are local calendar days.
class TaskLists {
public:
    QList<TaskWithContext> pending, overdue, completed;

    static TaskLists split(const QList<TaskWithContext>& tasks, const QDateTime& now);
    const QList<TaskWithContext>& of(TaskFilter filter) const;

    // Groups in page order: no project first, then by project name code unit by code
    // unit (a project missing from `projects` counts as the empty name). A group without
    // a project is headed `inboxName`.
    static QList<TaskGroup> groupByProject(const QList<TaskWithContext>& tasks,
                                           const QHash<QString, ProjectModel>& projects, const QString& inboxName);

    enum class DueTone { neutral, today, overdue };
    // `today`, `tomorrow`, `overdue` or the day as the language writes a date; empty without a date.
    static QString dueDateText(const std::optional<QDateTime>& due, const QDateTime& now, const L10n& texts);
    static DueTone dueTone(const std::optional<QDateTime>& due, const QDateTime& now);
    // `today`, `yesterday` or the day as the language writes a date; empty without a time.
    static QString completedDateText(const std::optional<QDateTime>& completed, const QDateTime& now,
                                     const L10n& texts);
    // "#RRGGBB" read as an opaque colour; the accent when it does not read.
    static quint32 parseColor(const QString& color);
};

}  // namespace quillora
