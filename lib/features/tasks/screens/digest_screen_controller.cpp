/*
 * Runs the digest load for the page and turns its result into the values and wording that the
 * properties expose. A successful load replaces data_ and loadedAt_ together, while a failed one
 * stores its exception in error_. The getters build their rows and texts from these members at
 * each read, so no formatted text is kept. The changed signal serves all the properties and is
 * emitted when a load starts, when it ends and when the language switches.
 */
#include "features/tasks/screens/digest_screen_controller.h"

#include <QPointer>

#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/notes/models/note_title.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

DigestScreenController::DigestScreenController(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
    // Tests deps_ because the parameter has already been moved from. A language switch needs no
    // new load, as the getters word everything when read.
    if (deps_.l10n) connect(deps_.l10n, &L10nScope::languageChanged, this, &DigestScreenController::changed);
}

L10n DigestScreenController::l10n() const { return deps_.l10n ? deps_.l10n->current() : lookupL10n(QStringLiteral("en")); }

QVariantMap DigestScreenController::texts() const {
    const L10n t = l10n();
    // The shares are measured against recordings, not listed notes: with six notes of which four
    // are recordings, three of them transcribed, the text receives 3 and 4.
    const int notes = recordingsCount();
    const LocaleFormat format = t.formats();
    const auto number = [&](int count) { return format.locale().toString(count); };
    return {
        {"recordingsFigure", number(notes)},
        {"tasksFigure", number(tasksCount())},
        {"statsTitle", t.digestStatsTitle()},
        {"recordings", t.digestRecordingsLabel(notes)},
        {"total", t.digestTotalLabel()},
        {"tasks", t.digestTasksLabel(tasksCount())},
        {"transcribed", t.digestTranscribed(number(transcribedCount()), number(notes))},
        {"summarized", t.digestSummarized(number(summarizedCount()), number(notes))},
        {"tasksSection", t.digestTasksSection()},
        {"notesSection", t.digestNotesSection()},
        {"emptyTitle", t.digestEmptyTitle()},
        {"emptyText", t.digestEmptyText()},
        {"error", t.error(errorText())},
    };
}

// The exception itself is kept and worded here, so a message already on display follows a language
// switch.
QString DigestScreenController::errorText() const { return error_ ? shownErrorText(l10n(), error_) : QString(); }

QCoro::Task<void> DigestScreenController::load() {
    // Taken before the first suspension, since the controller may be destroyed while the load
    // waits; the token is checked before any member is touched again.
    const LifeToken alive = guard_.token();
    loading_ = true;
    error_ = nullptr;
    emit changed();
    // One reading of the clock sets both the 24-hour window and loadedAt_, against which the rows
    // judge their dates.
    const QDateTime time = now();
    try {
        // Loaded into a local first, so a failure leaves the previous digest in data_.
        DigestData data = co_await DigestData::load(*deps_.notes, *deps_.tasks, time);
        if (!alive) co_return;
        data_ = std::move(data);
        loadedAt_ = time;
    } catch (...) {
        // A failure can also arrive after the controller is gone, so error_ must not be written
        // unchecked.
        if (!alive) co_return;
        Logger::print(QStringLiteral("[Digest] Loading failed: ") + exceptionText(std::current_exception()));
        error_ = std::current_exception();
    }
    loading_ = false;
    emit changed();
}

QVariantList DigestScreenController::tasks() const {
    QVariantList rows;
    // The overdue flag compares instants while dateText compares calendar days: a task due at
    // 09:00 and loaded at 10:00 the same day reads as today and is overdue.
    for (const Task& task : data_.pendingTasks.mid(0, DigestData::listLimit))
        rows << QVariantMap{{"title", task.title},
                            {"dateText", task.dueDate ? DigestData::dueDateText(*task.dueDate, loadedAt_, l10n()) : QString()},
                            {"overdue", task.dueDate && *task.dueDate < loadedAt_}};
    return rows;
}

QVariantList DigestScreenController::notes() const {
    QVariantList rows;
    const L10n t = l10n();
    for (const VoiceNote& note : data_.recentNotes.mid(0, DigestData::listLimit)) {
        QString preview;
        // The summary takes precedence over the transcript; with neither, the preview stays empty.
        if (note.hasSummary())
            preview = *note.summary;
        else if (note.transcript && !note.transcript->isEmpty())
            preview = *note.transcript;
        rows << QVariantMap{{"id", note.id},
                            {"title", NoteTitle::shown(t, note)},
                            {"preview", preview},
                            {"time", note.createdAt.toLocalTime().toString(QStringLiteral("HH:mm"))},
                            {"hasAudio", note.hasAudio()}};
    }
    return rows;
}

}  // namespace quillora
