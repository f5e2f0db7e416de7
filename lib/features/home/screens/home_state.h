#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "core/notes/models/project_model.h"
#include "core/notes/models/tag_model.h"
#include "core/notes/models/voice_note.h"

namespace quillora {

// The changes `HomeState::copyWith` makes; absent fields keep their value.
// `clearProjectFilter` empties the project id, name and icon whatever else is given.
struct HomeStateChanges {
    std::optional<QList<VoiceNote>> notes{};
    std::optional<bool> isLoading{};
    std::optional<QHash<QString, ProjectModel>> projectsMap{};
    std::optional<QList<TagModel>> allTags{};
    std::optional<QString> currentProjectId{};
    std::optional<QString> currentProjectName{};
    std::optional<QString> currentProjectIcon{};
    std::optional<QStringList> selectedTagIds{};
    std::optional<QString> searchQuery{};
    std::optional<bool> isSearching{};
    std::optional<bool> globalSearch{};
    std::optional<QSet<QString>> selectedNoteIds{};
    std::optional<bool> notesExpanded{};
    std::optional<bool> isCompactView{};
    std::optional<QStringList> transcribingNoteIds{};
    std::optional<int> pendingTasksCount{};
    std::optional<bool> isFloatingBubbleEnabled{};
    std::optional<QSet<QString>> noteIdsWithTasks{};
    std::optional<bool> isVaultUnlocked{};
    std::optional<bool> isFloatingBubbleRecording{};
    std::optional<std::chrono::milliseconds> floatingBubbleRecordingDuration{};
    bool clearProjectFilter = false;
};

// What the home screen shows and how it was chosen. A value: every change makes a new
// one. The id lists `selectedTagIds` and `transcribingNoteIds` keep insertion order and
// hold each id once.
struct HomeState {
    QList<VoiceNote> notes;
    bool isLoading = true;
    QHash<QString, ProjectModel> projectsMap;
    QList<TagModel> allTags;
    std::optional<QString> currentProjectId{};
    std::optional<QString> currentProjectName{};
    std::optional<QString> currentProjectIcon{};
    QStringList selectedTagIds;
    QString searchQuery;
    bool isSearching = false;
    bool globalSearch = true;
    QSet<QString> selectedNoteIds;
    bool notesExpanded = false;
    bool isCompactView = false;
    QStringList transcribingNoteIds;
    int pendingTasksCount = 0;
    bool isFloatingBubbleEnabled = false;
    QSet<QString> noteIdsWithTasks;
    bool isVaultUnlocked = false;
    bool isFloatingBubbleRecording = false;
    std::chrono::milliseconds floatingBubbleRecordingDuration{0};

    bool isSelectionMode() const { return !selectedNoteIds.isEmpty(); }
    // What an empty list says: a search or tag filter that found nothing is not a
    // first start, and an empty trash has nothing to record into.
    enum class EmptyKind { start, noMatches, trash };
    EmptyKind emptyKind() const;
    // False for all notes and the pseudo lists; else the chosen project's lock flag.
    bool isCurrentProjectLocked() const;

    HomeState copyWith(const HomeStateChanges& changes) const;
};

}  // namespace quillora
