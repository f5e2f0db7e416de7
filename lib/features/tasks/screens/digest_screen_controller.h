#pragma once

#include "core/utils/life_guard.h"
#include <exception>

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <qcoro/qcorotask.h>

#include "features/tasks/screens/digest_data.h"

namespace quillora {

class L10nScope;
class NotesRepository;
class TasksRepository;

// The daily digest page: the digest computed once when the page opens, and the first
// entries of its two lists as the page shows them.
class DigestScreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int notesCount READ notesCount NOTIFY changed)
    Q_PROPERTY(int recordingsCount READ recordingsCount NOTIFY changed)
    Q_PROPERTY(int tasksCount READ tasksCount NOTIFY changed)
    Q_PROPERTY(int transcribedCount READ transcribedCount NOTIFY changed)
    Q_PROPERTY(int summarizedCount READ summarizedCount NOTIFY changed)
    Q_PROPERTY(QString totalDuration READ totalDuration NOTIFY changed)
    // Each: title, dateText (empty without a due date), overdue.
    Q_PROPERTY(QVariantList tasks READ tasks NOTIFY changed)
    Q_PROPERTY(QString moreTasks READ moreTasks NOTIFY changed)
    // Each: id, title, preview (empty when the note has neither text), time, hasAudio.
    Q_PROPERTY(QVariantList notes READ notes NOTIFY changed)
    Q_PROPERTY(QString moreNotes READ moreNotes NOTIFY changed)
    // The page's own wording in the interface's language, the counted ones for the counts shown,
    // and the figures (recordingsFigure, tasksFigure) written as the language writes numbers.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    struct Dependencies {
        NotesRepository* notes = nullptr;
        TasksRepository* tasks = nullptr;
        // The interface's language; English when absent.
        L10nScope* l10n = nullptr;
        // The local time; the system clock when empty.
        std::function<QDateTime()> clock;
    };

    explicit DigestScreenController(Dependencies deps, QObject* parent = nullptr);

    bool loading() const { return loading_; }
    // Why the digest could not be read, in the language of the moment; empty when it was.
    QString errorText() const;
    int notesCount() const { return data_.notesCount(); }
    int recordingsCount() const { return data_.recordingsCount; }
    int tasksCount() const { return data_.tasksCount(); }
    int transcribedCount() const { return data_.transcribedCount; }
    int summarizedCount() const { return data_.summarizedCount; }
    QString totalDuration() const { return DigestData::formatDuration(data_.totalDurationMs, l10n().formats()); }
    QVariantList tasks() const;
    QString moreTasks() const { return DigestData::moreTasksLine(data_.tasksCount(), l10n()); }
    QVariantList notes() const;
    QString moreNotes() const { return DigestData::moreNotesLine(data_.notesCount(), l10n()); }

    QVariantMap texts() const;

    Q_INVOKABLE void reload() { load(); }
    QCoro::Task<void> load();

signals:
    void changed();

private:
    QDateTime now() const { return deps_.clock ? deps_.clock() : QDateTime::currentDateTime(); }
    L10n l10n() const;

    Dependencies deps_;
    bool loading_ = true;
    std::exception_ptr error_;
    DigestData data_;
    QDateTime loadedAt_;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
