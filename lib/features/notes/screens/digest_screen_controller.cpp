/*
 * Keeps the state of the digest screen and turns it into rows for the view. load announces the
 * loading state, waits for the data, stores either the data or an error, and announces the change
 * again. The row methods only read what the last successful load stored, and each cuts its list at
 * the digest's limit.
 */
#include "features/notes/screens/digest_screen_controller.h"

#include <QPointer>

namespace quillora {

DigestScreenController::DigestScreenController(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {}

QVariantMap DigestScreenController::texts() {
    static const QVariantMap fixed{
        {"statsTitle", QString::fromUtf8("Tvoj deň v číslach")},
        {"recordings", QString::fromUtf8("nahrávok")},
        {"total", QString::fromUtf8("celkovo")},
        {"tasks", QString::fromUtf8("úloh")},
        {"transcribed", QString::fromUtf8(" prepísaných")},
        {"summarized", QString::fromUtf8(" so zhrnutím")},
        {"tasksSection", QString::fromUtf8("Úlohy na dnes")},
        {"notesSection", QString::fromUtf8("Posledných 24 hodín")},
        {"emptyTitle", QString::fromUtf8("Zatiaľ nič nové")},
        {"emptyText", QString::fromUtf8("Za posledných 24 hodín si nevytvoril žiadne poznámky ani úlohy.")},
        {"errorPrefix", QString::fromUtf8("Chyba: ")},
    };
    return fixed;
}

QCoro::Task<void> DigestScreenController::load() {
    // Turns null when the controller is destroyed during the await. Both the normal path and the
    // handler test it before touching a member.
    QPointer<DigestScreenController> self(this);
    loading_ = true;
    error_.clear();
    emit changed();
    // One moment serves the query and, as loadedAt_, the rows, so date texts match the data even
    // when they are read much later.
    const QDateTime time = now();
    try {
        // Received in a local first: the member may be written only after the check that the
        // controller still exists.
        DigestData data = co_await DigestData::load(*deps_.notes, *deps_.tasks, time);
        if (!self) co_return;
        data_ = std::move(data);
        loadedAt_ = time;
    } catch (const std::exception& e) {
        if (!self) co_return;
        // data_ and loadedAt_ are not changed here, so after a failed reload the earlier rows
        // remain beside the error.
        error_ = QString::fromUtf8(e.what());
    }
    loading_ = false;
    emit changed();
}

// The date text compares days, while overdue compares exact moments: a task due at 09:00 and
// loaded at 10:00 the same day reads "Dnes" and is overdue as well.
QVariantList DigestScreenController::tasks() const {
    QVariantList rows;
    for (const Task& task : data_.todayTasks.mid(0, DigestData::listLimit))
        rows << QVariantMap{{"title", task.title},
                            {"dateText", task.dueDate ? DigestData::dueDateText(*task.dueDate, loadedAt_) : QString()},
                            {"overdue", task.dueDate && *task.dueDate < loadedAt_}};
    return rows;
}

QVariantList DigestScreenController::notes() const {
    QVariantList rows;
    for (const VoiceNote& note : data_.recentNotes.mid(0, DigestData::listLimit)) {
        QString preview;
        // The summary is preferred, then a transcript that is not empty; a note with neither gets
        // an empty preview.
        if (note.hasSummary())
            preview = *note.summary;
        else if (note.transcript && !note.transcript->isEmpty())
            preview = *note.transcript;
        rows << QVariantMap{{"id", note.id},
                            {"title", note.displayTitle()},
                            {"preview", preview},
                            {"time", note.createdAt.toLocalTime().toString(QStringLiteral("HH:mm"))},
                            {"hasAudio", note.hasAudio()}};
    }
    return rows;
}

}  // namespace quillora
