/*
 * Feeds the home list to its view and turns each new state into the smallest row signals it can
 * find. `sync` is the entry: it first brings the notes in line, then the selected, transcribing
 * and task marks, then the projects, so later signals speak of rows of the new list. `data` reads
 * only the copies kept here, never the state itself. The lookup from id to row is a cache, built
 * on demand by `rowOf` and dropped whenever the notes change.
 */
#include "features/home/screens/notes_list_model.h"

#include <QColor>

namespace quillora {

NotesListModel::NotesListModel(QObject* parent) : QAbstractListModel(parent) {}

// The list is flat: a valid parent is a row, and rows have no children.
int NotesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(notes_.size());
}

QHash<int, QByteArray> NotesListModel::roleNames() const {
    return {{NoteIdRole, "noteId"},         {TitleRole, "title"},
            {TimeRole, "timeText"},         {TranscriptRole, "transcript"},
            {SummaryRole, "summary"},       {HasTextRole, "hasText"},
            {HasAudioRole, "hasAudio"},     {HasSummaryRole, "hasSummary"},
            {DurationRole, "durationText"}, {IsPinnedRole, "isPinned"},
            {ProviderRole, "providerName"}, {ProjectIdRole, "projectId"},
            {ProjectIconRole, "projectIcon"}, {ProjectColorRole, "projectColor"},
            {SelectedRole, "selected"},     {TranscribingRole, "transcribing"},
            {HasTaskRole, "hasTask"},       {CanRewriteRole, "canRewrite"},
            {IsTextNoteRole, "isTextNote"}, {ProviderKeyRole, "providerKey"}};
}

QVariant NotesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= notes_.size()) return {};
    const VoiceNote& note = notes_.at(index.row());
    const bool hasText = note.isTranscribed && note.transcript && !note.transcript->isEmpty();
    // Looked up only for the roles that need it. The pointer leads into `projects_`, so it must
    // not be kept beyond this call.
    auto project = [&]() -> const ProjectModel* {
        if (!note.projectId) return nullptr;
        const auto it = projects_.constFind(*note.projectId);
        return it == projects_.constEnd() ? nullptr : &*it;
    };
    switch (role) {
    case NoteIdRole: return note.id;
    case TitleRole: return note.title.value_or(QString());
    case TimeRole:
        // Only the minute is padded, to two digits: hour 9 and minute 5 give "9:05".
        return QString::number(note.createdAt.time().hour()) + QLatin1Char(':') +
               QStringLiteral("%1").arg(note.createdAt.time().minute(), 2, 10, QLatin1Char('0'));
    case TranscriptRole: return note.transcript.value_or(QString());
    case SummaryRole: return note.summary.value_or(QString());
    case HasTextRole: return hasText;
    case HasAudioRole: return note.hasAudio();
    case HasSummaryRole: return note.hasSummary();
    case DurationRole: return note.isTextNote() ? QString() : note.durationString();
    case IsPinnedRole: return note.isPinned;
    case ProviderRole: return note.providerShortName();
    case ProviderKeyRole: return note.providerShortNameKey();
    case ProjectIdRole: return note.projectId.value_or(QString());
    case ProjectIconRole: {
        const ProjectModel* p = project();
        return p ? p->icon : QString();
    }
    case ProjectColorRole: {
        const ProjectModel* p = project();
        return p ? QVariant(QColor::fromRgba(p->colorValue())) : QVariant();
    }
    case SelectedRole: return selected_.contains(note.id);
    case TranscribingRole: return transcribing_.contains(note.id);
    case HasTaskRole: return withTasks_.contains(note.id);
    case CanRewriteRole: return hasText;
    case IsTextNoteRole: return note.isTextNote();
    default: return {};
    }
}

int NotesListModel::rowOf(const QString& noteId) const {
    if (!rowsValid_) {
        rows_.clear();
        rows_.reserve(notes_.size());
        // The first entry of an id wins, as replacing by id does.
        for (qsizetype i = notes_.size() - 1; i >= 0; --i) rows_.insert(notes_.at(i).id, static_cast<int>(i));
        rowsValid_ = true;
    }
    return rows_.value(noteId, -1);
}

QString NotesListModel::noteIdAt(int row) const {
    return row >= 0 && row < notes_.size() ? notes_.at(row).id : QString();
}

namespace {
// Rows of two copies of one list share their texts, so most comparisons end at the
// pointer and a long list is compared without reading its transcripts.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    // An absent text and an empty one count as different here, although `data` gives an empty
    // string for both.
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->size() != b->size()) return false;
    return a->constData() == b->constData() || *a == *b;
}
}  // namespace

// A role that comes to read another field of the note needs that field here as well, or a change
// to it alone is stored without the view being told.
bool NotesListModel::sameShown(const VoiceNote& a, const VoiceNote& b) {
    return a.id == b.id && sameText(a.title, b.title) && sameText(a.transcript, b.transcript) &&
           sameText(a.summary, b.summary) && sameText(a.audioPath, b.audioPath) && a.duration == b.duration &&
           a.createdAt == b.createdAt && a.isTranscribed == b.isTranscribed && a.isPinned == b.isPinned &&
           sameText(a.transcriptionProvider, b.transcriptionProvider) && sameText(a.projectId, b.projectId);
}

// The ids that are in exactly one of the sets: {a, b} before and {b, c} after give {a, c}, while b
// keeps its mark and needs no signal.
QSet<QString> NotesListModel::changedIds(const QSet<QString>& before, const QSet<QString>& after) {
    if (before.isEmpty()) return after;
    if (after.isEmpty()) return before;
    QSet<QString> changed = before;
    changed.subtract(after);
    for (const QString& id : after)
        if (!before.contains(id)) changed.insert(id);
    return changed;
}

void NotesListModel::announceIds(const QSet<QString>& ids, const QList<int>& roles) {
    if (ids.isEmpty()) return;
    // One pass over the rows, announcing runs of neighbouring rows together; a note
    // listed twice has both of its rows announced.
    int first = -1;
    // Runs one step past the last row, so that a run reaching the end is closed too. With hits at
    // rows 1, 2 and 4 of five, it announces 1 to 2, then 4 to 4 at step 5.
    for (int row = 0; row <= notes_.size(); ++row) {
        const bool hit = row < notes_.size() && ids.contains(notes_.at(row).id);
        if (hit && first < 0) first = row;
        if (!hit && first >= 0) {
            emit dataChanged(index(first), index(row - 1), roles);
            first = -1;
        }
    }
}

// Keeps the rows whose ids match from the front and from the back, and replaces what lies between.
// From A B C to A D E C, prefix and suffix are 1 each, so row 1 is removed and rows 1 to 2 are
// inserted.
void NotesListModel::syncNotes(const QList<VoiceNote>& next) {
    const qsizetype oldSize = notes_.size();
    const qsizetype newSize = next.size();
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && notes_.at(prefix).id == next.at(prefix).id) ++prefix;
    qsizetype suffix = 0;
    // Bounded by what the prefix left over, so no row is counted twice. From A A to A the prefix
    // takes the only new row, the suffix stays 0 and row 1 is removed.
    while (suffix < oldSize - prefix && suffix < newSize - prefix &&
           notes_.at(oldSize - 1 - suffix).id == next.at(newSize - 1 - suffix).id)
        ++suffix;

    // Collected while the old notes are still here to compare with, but numbered as rows of the
    // new list. Suffix rows are therefore counted back from `newSize`.
    QList<int> changedRows;
    for (qsizetype i = 0; i < prefix; ++i)
        if (!sameShown(notes_.at(i), next.at(i))) changedRows << static_cast<int>(i);
    const qsizetype removeCount = oldSize - prefix - suffix;
    const qsizetype insertCount = newSize - prefix - suffix;
    for (qsizetype k = 0; k < suffix; ++k)
        if (!sameShown(notes_.at(oldSize - 1 - k), next.at(newSize - 1 - k)))
            changedRows << static_cast<int>(newSize - 1 - k);

    if (removeCount > 0) {
        beginRemoveRows(QModelIndex(), static_cast<int>(prefix), static_cast<int>(prefix + removeCount - 1));
        notes_.remove(prefix, removeCount);
        // Dropped before the end signal, since a slot it calls may already ask `rowOf`.
        rowsValid_ = false;
        endRemoveRows();
    }
    if (insertCount > 0) {
        beginInsertRows(QModelIndex(), static_cast<int>(prefix), static_cast<int>(prefix + insertCount - 1));
        // After the removal only prefix and suffix are left, so taking the whole new list adds
        // exactly the announced rows.
        notes_ = next;
        rowsValid_ = false;
        endInsertRows();
    }
    notes_ = next;  // shares the new list (and picks up patched rows)
    rowsValid_ = false;
    // Sent only after the removal and insertion, when these row numbers hold. Without a list of
    // roles the signal covers all of them.
    for (int row : changedRows) {
        const QModelIndex at = index(row);
        emit dataChanged(at, at);
    }
    if (oldSize != newSize) emit countChanged();
}

void NotesListModel::sync(const HomeState& state) {
    // Lists that share their data are equal, so an update that leaves the notes alone skips the
    // comparison. An equal list that is not shared is walked through, but announces nothing.
    if (!notes_.isSharedWith(state.notes)) syncNotes(state.notes);
    const QSet<QString> transcribing(state.transcribingNoteIds.cbegin(), state.transcribingNoteIds.cend());
    // The differences must be taken before the marks are overwritten below, and announced after
    // that, because a view reads `data` again as soon as it gets the signal.
    const QSet<QString> selectionChanged = changedIds(selected_, state.selectedNoteIds);
    const QSet<QString> transcribingChanged = changedIds(transcribing_, transcribing);
    const QSet<QString> tasksChanged = changedIds(withTasks_, state.noteIdsWithTasks);
    selected_ = state.selectedNoteIds;
    transcribing_ = transcribing;
    withTasks_ = state.noteIdsWithTasks;
    announceIds(selectionChanged, {SelectedRole});
    announceIds(transcribingChanged, {TranscribingRole});
    announceIds(tasksChanged, {HasTaskRole});
    if (!projects_.isSharedWith(state.projectsMap)) {
        projects_ = state.projectsMap;
        // A project may belong to any number of rows, so all rows are announced, limited to the
        // two roles drawn from the project. An empty list has no first row to name.
        if (!notes_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(notes_.size()) - 1), {ProjectIconRole, ProjectColorRole});
    }
}

}  // namespace quillora
