// What the note page's sections show: the properties its view reads.
#include "features/note_detail/screens/note_detail_page_controller.h"

#include <QColor>
#include <QFileInfo>

#include "core/database/pseudo_view_ids.h"
#include "core/services/notes/note_detail_controller.h"
#include "core/services/tts/tts_service.h"
#include "core/notes/models/note_title.h"
#include "core/notes/text/note_detail_format.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/audio/player_notifier.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

// ---------------------------------------------------------------------------------------
// What the sections show

bool NoteDetailPageController::hasNote() const { return shownNote().has_value(); }

// Without a note the title is an empty string, as are the transcript, summary, time and size texts
// below, so the view can bind to them before a note has loaded.
QString NoteDetailPageController::displayTitle() const {
    const auto note = shownNote();
    return note ? NoteTitle::shown(l10n(), *note) : QString();
}

QString NoteDetailPageController::transcript() const {
    const auto note = shownNote();
    return note ? note->transcript.value_or(QString()) : QString();
}

QString NoteDetailPageController::summary() const {
    const auto note = shownNote();
    return note ? note->summary.value_or(QString()) : QString();
}

// A missing transcript and an empty one count the same, because transcript() turns both into an
// empty string; hasSummary() works the same way.
bool NoteDetailPageController::hasTranscript() const { return !transcript().isEmpty(); }
bool NoteDetailPageController::hasSummary() const { return !summary().isEmpty(); }
// hasNote() has to stand first in this and the next three getters: it stops the expression before
// shownNote() is dereferenced on an empty optional.
bool NoteDetailPageController::isTranscribed() const { return hasNote() && shownNote()->isTranscribed; }
bool NoteDetailPageController::isTrashed() const { return hasNote() && shownNote()->trashedAt.has_value(); }
bool NoteDetailPageController::hasAudioPath() const { return hasNote() && shownNote()->hasAudio(); }
bool NoteDetailPageController::keepAudioForever() const { return hasNote() && shownNote()->keepAudioForever; }

// Stricter than hasAudioPath(): the path must also lead to a regular file on disk at the moment of
// the call, so a deleted recording or a directory gives false. hasAudio() is asked before the path
// is dereferenced.
bool NoteDetailPageController::hasAudioFile() const {
    const auto note = shownNote();
    return note && note->hasAudio() && QFileInfo(*note->audioPath).isFile();
}

bool NoteDetailPageController::audioFileExists() const { return hasAudioFile(); }

QString NoteDetailPageController::recordingTimeText() const {
    return hasNote() ? l10n().formats().dateTime(shownNote()->createdAt) : QString();
}

// A text note has no recording, so its duration is left empty instead of being shown as zero.
QString NoteDetailPageController::durationText() const {
    const auto note = shownNote();
    return note && !note->isTextNote() ? note->durationString() : QString();
}

QString NoteDetailPageController::fileSizeText() const {
    return hasNote() ? NoteDetailFormat::fileSizeOf(shownNote()->audioPath, l10n().formats()).value_or(QString()) : QString();
}

// The "kind" key tells the view which other keys exist: "project" carries icon, name and color,
// "inbox" icon and name, and "none" nothing more.
QVariantMap NoteDetailPageController::projectChip() const {
    const auto note = shownNote();
    const auto& project = state().project;
    if (project) {
        // fromRgba keeps the alpha channel and HexArgb writes it first, so a color value of
        // 0xFF336699 becomes "#ff336699".
        return {{"kind", "project"}, {"icon", project->icon}, {"name", project->shownName(l10n())}, {"color", QColor::fromRgba(project->colorValue()).name(QColor::HexArgb)}};
    }
    // Only a note without a project id is in the inbox. A note that has an id while the state
    // holds no project falls through to "none", so it is not shown as unfiled.
    if (note && !note->projectId)
        return {{"kind", "inbox"}, {"icon", QStringLiteral("📥")}, {"name", l10n().noProjectLabel()}};
    return {{"kind", "none"}};
}

QString NoteDetailPageController::transcriptFooter() const {
    const auto note = shownNote();
    if (!note) return QString();
    return NoteDetailFormat::transcriptFooter(note->transcriptionProvider, localModelLabel_, QStringLiteral("whisper-1"),
                                              note->transcriptionLanguage, l10n());
}

bool NoteDetailPageController::summaryFirst() const { return state().summaryFirst; }
bool NoteDetailPageController::isEditing() const { return state().isEditing; }
bool NoteDetailPageController::isEditingTranscript() const { return state().isEditingTranscript; }
bool NoteDetailPageController::isEditingSummary() const { return state().isEditingSummary; }
bool NoteDetailPageController::isTranscribing() const { return state().isTranscribing; }
// An empty status falls back to the general transcribing text, so the label is not blank while no
// stage has been named.
QString NoteDetailPageController::progressLabel() const {
    return state().transcribeStatus.isEmpty() ? l10n().transcribing() : state().transcribeStatus;
}
QString NoteDetailPageController::elapsedText() const { return NoteDetailFormat::elapsed(state().transcribeElapsed); }
bool NoteDetailPageController::isSummarizing() const { return state().isSummarizing; }
bool NoteDetailPageController::isGeneratingTags() const { return state().isGeneratingTags; }
bool NoteDetailPageController::isRewriting() const { return state().isRewriting; }
// True while at least one of the four model or transcription jobs runs; quick recording and
// editing do not count.
bool NoteDetailPageController::titleBusy() const {
    const auto& s = state();
    return s.isRewriting || s.isTranscribing || s.isSummarizing || s.isGeneratingTags;
}
bool NoteDetailPageController::isQuickRecording() const { return state().isQuickRecording; }
QString NoteDetailPageController::quickRecordingText() const {
    return NoteDetailFormat::elapsed(state().quickRecordingDuration);
}

QVariantList NoteDetailPageController::tags() const {
    QVariantList out;
    for (const TagModel& tag : state().tags)
        out << QVariantMap{{"id", tag.id}, {"name", tag.name}, {"color", QColor::fromRgba(tag.colorValue()).name(QColor::HexArgb)}};
    return out;
}

bool NoteDetailPageController::hasTask() const { return state().task.has_value(); }

// Only an overdue task and one due today get a kind of their own; tomorrow and later dates share
// "normal" and differ in text alone. The current time is passed in, so the result depends on the
// arguments and not on a clock read here.
QVariantMap NoteDetailPageController::dueLabel(const QDateTime& due, const QDateTime& now, const L10n& l10n) {
    switch (NoteDetailFormat::dueKind(due, now)) {
    case NoteDetailFormat::DueKind::today:
        return {{"text", l10n.today()}, {"kind", "today"}};
    case NoteDetailFormat::DueKind::tomorrow:
        return {{"text", l10n.tomorrow()}, {"kind", "normal"}};
    case NoteDetailFormat::DueKind::overdue:
        return {{"text", l10n.overdue()}, {"kind", "overdue"}};
    case NoteDetailFormat::DueKind::later:
        break;
    }
    // Reached only by later dates. The conversion to local time comes before the date is taken:
    // 23:30 UTC on 4 May is shown as 5 May where the clock is two hours ahead.
    return {{"text", l10n.formats().date(due.toLocalTime().date())}, {"kind", "normal"}};
}

// An empty map stands for no task. The "due" key is present only when the task has a due date, so
// a reader must allow for its absence.
QVariantMap NoteDetailPageController::task() const {
    const auto& task = state().task;
    if (!task) return {};
    QVariantMap out{{"id", task->id},
                    {"title", task->title},
                    {"notes", task->notes.value_or(QString())},
                    {"completed", task->isCompleted}};
    if (task->dueDate) out.insert(QStringLiteral("due"), dueLabel(*task->dueDate, deps_.now(), l10n()));
    return out;
}

// The player may be busy with another note, so its playing flag counts only when the id it holds
// is this page's.
bool NoteDetailPageController::isPlaying() const {
    return deps_.player && deps_.player->currentlyPlayingIdText() == route_.noteId && deps_.player->isPlaying();
}

namespace {
bool isCurrent(const PlayerNotifier* player, const QString& noteId) {
    return player && player->currentlyPlayingIdText() == noteId;
}
}  // namespace

// The length stored with the note serves until the player holds this note and reports a length
// above zero; from then on the player's value wins. With 60000 stored and 60480 reported, 60480 is
// used, while a reported 0 keeps 60000.
qint64 NoteDetailPageController::sliderMaximum() const {
    std::chrono::milliseconds duration = hasNote() ? shownNote()->duration : std::chrono::milliseconds(0);
    if (isCurrent(deps_.player, route_.noteId) && deps_.player->durationMs() > 0)
        duration = std::chrono::milliseconds(deps_.player->durationMs());
    return NoteDetailFormat::sliderMaximum(duration);
}

// The position is zero while the player holds another note or none, so that note's progress does
// not move this slider. The maximum is handed over as well, which ties the value to the same range
// the slider shows.
qint64 NoteDetailPageController::sliderValue() const {
    const qint64 position = isCurrent(deps_.player, route_.noteId) ? deps_.player->positionMs() : 0;
    return NoteDetailFormat::sliderValue(std::chrono::milliseconds(position), std::chrono::milliseconds(sliderMaximum()));
}

QString NoteDetailPageController::positionText() const {
    return NoteDetailFormat::playerTime(std::chrono::milliseconds(sliderValue()));
}

// A maximum of 1 or less is written as time zero, so a slider range of 1 is not taken for a real
// length; 95000 is passed on unchanged.
QString NoteDetailPageController::playerDurationText() const {
    const qint64 max = sliderMaximum();
    return NoteDetailFormat::playerTime(std::chrono::milliseconds(max <= 1 ? 0 : max));
}

}  // namespace quillora
