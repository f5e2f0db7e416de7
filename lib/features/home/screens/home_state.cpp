/*
 * Answers questions derived from the home screen's state and builds changed copies of it. The
 * queries only read the value, and a change goes through `copyWith`, which leaves the state it is
 * called on untouched, so a holder of the old value can still compare it with the new one.
 */
#include "features/home/screens/home_state.h"

#include "core/database/pseudo_view_ids.h"
#include "core/database/system_project_ids.h"

namespace quillora {

bool HomeState::isCurrentProjectLocked() const {
    if (!currentProjectId) return false;
    // A chosen id that the map does not hold counts as not locked.
    const auto it = projectsMap.constFind(*currentProjectId);
    return it != projectsMap.constEnd() && it->isLocked;
}

HomeState::EmptyKind HomeState::emptyKind() const {
    // A search reads every list (or the chosen one), so it decides before the list's source.
    if (!searchQuery.trimmed().isEmpty() || !selectedTagIds.isEmpty()) return EmptyKind::noMatches;
    if (currentProjectId == PseudoViewIds::trash || currentProjectId == SystemProjectIds::trash)
        return EmptyKind::trash;
    // With no project chosen the optional id equals neither trash id, so the list of all notes
    // ends here too, as does a search of blanks only.
    return EmptyKind::start;
}

HomeState HomeState::copyWith(const HomeStateChanges& c) const {
    HomeState next = *this;
    // Tests whether a change is present, not its value, so a given `false`, 0 or empty list is
    // still written.
    auto apply = [](auto& field, const auto& change) {
        if (change) field = *change;
    };
    apply(next.notes, c.notes);
    apply(next.isLoading, c.isLoading);
    apply(next.projectsMap, c.projectsMap);
    apply(next.allTags, c.allTags);
    if (c.currentProjectId) next.currentProjectId = c.currentProjectId;
    if (c.currentProjectName) next.currentProjectName = c.currentProjectName;
    if (c.currentProjectIcon) next.currentProjectIcon = c.currentProjectIcon;
    apply(next.selectedTagIds, c.selectedTagIds);
    apply(next.searchQuery, c.searchQuery);
    apply(next.isSearching, c.isSearching);
    apply(next.globalSearch, c.globalSearch);
    apply(next.selectedNoteIds, c.selectedNoteIds);
    apply(next.notesExpanded, c.notesExpanded);
    apply(next.isCompactView, c.isCompactView);
    apply(next.transcribingNoteIds, c.transcribingNoteIds);
    apply(next.pendingTasksCount, c.pendingTasksCount);
    apply(next.isFloatingBubbleEnabled, c.isFloatingBubbleEnabled);
    apply(next.noteIdsWithTasks, c.noteIdsWithTasks);
    apply(next.isVaultUnlocked, c.isVaultUnlocked);
    apply(next.isFloatingBubbleRecording, c.isFloatingBubbleRecording);
    apply(next.floatingBubbleRecordingDuration, c.floatingBubbleRecordingDuration);
    // Must stay after the assignments above, so that clearing wins over a project id given in the
    // same change.
    if (c.clearProjectFilter) {
        next.currentProjectId.reset();
        next.currentProjectName.reset();
        next.currentProjectIcon.reset();
    }
    return next;
}

}  // namespace quillora
