/*
 * Sorts tasks into pending, overdue and completed lists, groups a chosen list by project and words
 * the dates shown with the tasks. split builds the three ordered lists, of picks one by filter,
 * and groupByProject takes such a list and keeps its order inside each group. Day comparisons go
 * through CalendarDay::offset against the caller's now, so one now should serve a whole page for
 * lists, texts and tones to agree.
 */
#include "features/tasks/screens/task_lists.h"

#include <algorithm>

#include "core/utils/calendar_day.h"

namespace quillora {

namespace {

// Stands in when a group has no known project and when a project's colour cannot be read.
constexpr quint32 accent = 0xFF00D4FF;

}  // namespace

TaskLists TaskLists::split(const QList<TaskWithContext>& tasks, const QDateTime& now) {
    TaskLists lists;
    for (const TaskWithContext& entry : tasks) {
        const Task& t = entry.task;
        // Completion is tested first, so a finished task with a past due date is not overdue. A
        // task due earlier today has offset 0 and stays pending.
        if (t.isCompleted)
            lists.completed << entry;
        else if (t.dueDate && CalendarDay::offset(*t.dueDate, now) < 0)
            lists.overdue << entry;
        else
            lists.pending << entry;
    }
    // Dated tasks come first, earliest due date on top; undated ones follow, newest first. Equal
    // entries keep their incoming order because the sort is stable.
    std::stable_sort(lists.pending.begin(), lists.pending.end(), [](const TaskWithContext& a, const TaskWithContext& b) {
        const auto& x = a.task;
        const auto& y = b.task;
        if (x.dueDate && y.dueDate) return *x.dueDate < *y.dueDate;
        if (x.dueDate != y.dueDate) return x.dueDate.has_value();  // dated ones first
        return x.createdAt > y.createdAt;
    });
    // The due dates are dereferenced unchecked because split puts only dated tasks in this list.
    std::stable_sort(lists.overdue.begin(), lists.overdue.end(),
                     [](const TaskWithContext& a, const TaskWithContext& b) { return *a.task.dueDate < *b.task.dueDate; });
    // Latest completion first; entries without a completion time go last and compare as equal
    // among themselves.
    std::stable_sort(lists.completed.begin(), lists.completed.end(), [](const TaskWithContext& a, const TaskWithContext& b) {
        const auto& x = a.task.completedAt;
        const auto& y = b.task.completedAt;
        if (x && y) return *x > *y;
        return x.has_value() && !y.has_value();
    });
    return lists;
}

// The reference points into this object, so it must not outlive it.
const QList<TaskWithContext>& TaskLists::of(TaskFilter filter) const {
    switch (filter) {
    case TaskFilter::overdue: return overdue;
    case TaskFilter::completed: return completed;
    case TaskFilter::pending: break;
    }
    return pending;
}

QList<TaskGroup> TaskLists::groupByProject(const QList<TaskWithContext>& tasks,
                                           const QHash<QString, ProjectModel>& projects, const QString& inboxName) {
    QList<TaskGroup> groups;
    for (const TaskWithContext& entry : tasks) {
        const std::optional<QString> key = entry.projectId();
        // Two empty ids compare equal, so tasks without a note and tasks whose note has no project
        // share one group.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const TaskGroup& g) { return g.projectId == key; });
        if (it == groups.end()) {
            TaskGroup group;
            group.projectId = key;
            // An id missing from projects gets the inbox heading but keeps its own key, so it
            // forms a group apart from the tasks without a project.
            if (key && projects.contains(*key)) {
                const ProjectModel& p = projects.value(*key);
                group.icon = p.icon;
                group.name = p.name;
                group.color = parseColor(p.color);
            } else {
                group.icon = QString::fromUtf8("📥");
                group.name = inboxName;
                group.color = accent;
            }
            groups << group;
            // Appending may move the list's storage, so the iterator is taken afresh before the
            // task is added.
            it = groups.end() - 1;
        }
        it->tasks << entry;
    }
    auto sortName = [&](const TaskGroup& g) {
        // Sorts an unknown project by the empty name, not by inboxName, so the heading's
        // translation cannot change the order.
        return g.projectId && projects.contains(*g.projectId) ? projects.value(*g.projectId).name : QString();
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const TaskGroup& a, const TaskGroup& b) {
        if (!a.projectId || !b.projectId) return !a.projectId && b.projectId;
        // Case matters here: "Zoo" comes before "apple", as Z is 90 and a is 97.
        return sortName(a).compare(sortName(b), Qt::CaseSensitive) < 0;
    });
    return groups;
}

QString TaskLists::dueDateText(const std::optional<QDateTime>& due, const QDateTime& now, const L10n& texts) {
    if (!due) return QString();
    const qint64 days = CalendarDay::offset(*due, now);
    if (days == 0) return texts.today();
    if (days == 1) return texts.tomorrow();
    // Yesterday has no wording of its own here; every earlier day reads as overdue.
    if (days < 0) return texts.overdue();
    return texts.formats().date(CalendarDay::of(*due));
}

TaskLists::DueTone TaskLists::dueTone(const std::optional<QDateTime>& due, const QDateTime& now) {
    if (!due) return DueTone::neutral;
    const qint64 days = CalendarDay::offset(*due, now);
    if (days < 0) return DueTone::overdue;
    if (days == 0) return DueTone::today;
    return DueTone::neutral;
}

QString TaskLists::completedDateText(const std::optional<QDateTime>& completed, const QDateTime& now,
                                     const L10n& texts) {
    if (!completed) return QString();
    const qint64 days = CalendarDay::offset(*completed, now);
    if (days == 0) return texts.today();
    if (days == -1) return texts.yesterday();
    return texts.formats().date(CalendarDay::of(*completed));
}

quint32 TaskLists::parseColor(const QString& color) {
    QString text = color;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    // "#00D4FF" becomes "0xFF00D4FF", whose digits after the prefix are read as hexadecimal with
    // FF as the opaque alpha. Eight digits after the hash would make ten, which overflow 32 bits
    // when the first is not part of a zero run, and so give the accent. Text without either prefix
    // is read as a decimal number.
    if (hash >= 0) text.replace(hash, 1, QStringLiteral("0xFF"));
    bool ok = false;
    const quint32 value = text.startsWith(QLatin1String("0x")) ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    return ok ? value : accent;
}

}  // namespace quillora
