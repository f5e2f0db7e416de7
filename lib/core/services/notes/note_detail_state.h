/*
 * Holds what a note's page shows as one plain value and derives the next value from the current
 * one. A caller fills a NoteDetailStateChanges with just the fields that differ and hands it to
 * copyWith, which copies the state, lays the given fields over the copy and returns it. The state
 * it is called on stays untouched, so the result has to be stored by the caller to take effect.
 * The defaults describe a page whose first load has not ended yet.
 */
#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

#include "core/database/tables/tasks_table.h"
#include "core/notes/models/project_model.h"
#include "core/notes/models/tag_model.h"
#include "core/notes/models/voice_note.h"

namespace quillora {

// The changes copyWith may make; empty ones keep the field. The two clear flags set the
// project or the task to none whatever else is given.
struct NoteDetailStateChanges {
    std::optional<VoiceNote> note{};
    std::optional<ProjectModel> project{};
    std::optional<QList<TagModel>> tags{};
    std::optional<QList<TagModel>> allTags{};
    std::optional<Task> task{};
    // Optional because false is a value to set: copyWith tests whether the field was given, not
    // what it holds, so isLoading = false ends the loading while an empty one leaves it as it is.
    std::optional<bool> isLoading{};
    std::optional<bool> isEditing{};
    std::optional<bool> isEditingTranscript{};
    std::optional<bool> isEditingSummary{};
    std::optional<bool> isTranscribing{};
    std::optional<std::chrono::seconds> transcribeElapsed{};
    // An empty string given here blanks the status; only an empty optional keeps the old one.
    std::optional<QString> transcribeStatus{};
    std::optional<bool> isSummarizing{};
    std::optional<bool> isGeneratingTags{};
    std::optional<bool> isRewriting{};
    std::optional<bool> isQuickRecording{};
    std::optional<std::chrono::seconds> quickRecordingDuration{};
    std::optional<bool> summaryFirst{};
    std::optional<QString> error{};
    // Needed because an empty optional already means "keep": without the flags, project and task
    // could not go back to none.
    bool clearProject = false;
    bool clearTask = false;
};

// One note's page state: the note with its project, tags and task, and the page's
// editing and progress flags. A new value replaces the old one on every change.
struct NoteDetailState {
    std::optional<VoiceNote> note;
    std::optional<ProjectModel> project;
    QList<TagModel> tags;
    QList<TagModel> allTags;
    std::optional<Task> task;
    // True from the start, so a state read before the first load ends means "not known yet" rather
    // than "no such note".
    bool isLoading = true;
    bool isEditing = false;
    bool isEditingTranscript = false;
    bool isEditingSummary = false;
    bool isTranscribing = false;
    std::chrono::seconds transcribeElapsed{0};
    QString transcribeStatus;
    bool isSummarizing = false;
    bool isGeneratingTags = false;
    bool isRewriting = false;
    bool isQuickRecording = false;
    std::chrono::seconds quickRecordingDuration{0};
    bool summaryFirst = false;
    std::optional<QString> error;

    NoteDetailState copyWith(const NoteDetailStateChanges& c) const {
        NoteDetailState next = *this;
        if (c.note) next.note = c.note;
        if (c.project) next.project = c.project;
        if (c.tags) next.tags = *c.tags;
        if (c.allTags) next.allTags = *c.allTags;
        if (c.task) next.task = c.task;
        if (c.isLoading) next.isLoading = *c.isLoading;
        if (c.isEditing) next.isEditing = *c.isEditing;
        if (c.isEditingTranscript) next.isEditingTranscript = *c.isEditingTranscript;
        if (c.isEditingSummary) next.isEditingSummary = *c.isEditingSummary;
        if (c.isTranscribing) next.isTranscribing = *c.isTranscribing;
        if (c.transcribeElapsed) next.transcribeElapsed = *c.transcribeElapsed;
        if (c.transcribeStatus) next.transcribeStatus = *c.transcribeStatus;
        if (c.isSummarizing) next.isSummarizing = *c.isSummarizing;
        if (c.isGeneratingTags) next.isGeneratingTags = *c.isGeneratingTags;
        if (c.isRewriting) next.isRewriting = *c.isRewriting;
        if (c.isQuickRecording) next.isQuickRecording = *c.isQuickRecording;
        if (c.quickRecordingDuration) next.quickRecordingDuration = *c.quickRecordingDuration;
        if (c.summaryFirst) next.summaryFirst = *c.summaryFirst;
        if (c.error) next.error = c.error;
        // The clear flags run after the assignments, otherwise a project given in the same change
        // set would win over its flag.
        if (c.clearProject) next.project.reset();
        if (c.clearTask) next.task.reset();
        return next;
    }
};

}  // namespace quillora
