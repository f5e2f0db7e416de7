#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

#include "core/database/tables/notes_table.h"

namespace quillora {

// The changes copyWith may make; empty ones keep the field. clearProjectId moves the
// copy to the inbox whatever projectId holds.
struct VoiceNoteChanges {
    std::optional<QString> title{};
    std::optional<QString> transcript{};
    std::optional<bool> isPinned{};
    std::optional<bool> isArchived{};
    std::optional<bool> keepAudioForever{};
    std::optional<QString> summary{};
    std::optional<QString> projectId{};
    bool clearProjectId = false;
};

// The transcription provider of a note whose text was typed or pasted in.
inline constexpr const char* kTextNoteProvider = "manual";

// A note as the application sees it. Built from a `Note` row (the cleaned transcript
// wins over the raw one) and written back as an insert of the raw transcript.
struct VoiceNote {
    QString id;
    std::optional<QString> title;
    std::optional<QString> transcript;
    std::optional<QString> audioPath;
    std::chrono::milliseconds duration{0};
    QDateTime createdAt;
    bool isTranscribed = false;
    bool isPinned = false;
    bool isArchived = false;
    bool keepAudioForever = false;
    QString syncStatus = QStringLiteral("local_only");
    std::optional<QString> transcriptionProvider;
    std::optional<QString> transcriptionLanguage;
    std::optional<QString> summary;
    std::optional<QString> projectId;
    std::optional<QDateTime> trashedAt;
    std::optional<QString> previousProjectId;
    std::optional<QString> summaryStatus;
    std::optional<QDateTime> lastSummaryAttemptAt;
    std::optional<QString> transcriptHash;

    static VoiceNote fromDb(const Note& row);
    NotesCompanion toDbCompanion() const;
    VoiceNote copyWith(const VoiceNoteChanges& changes) const;

    // The title, or "Voice Note H:MM" of the recording time.
    QString displayTitle() const;
    // "M:SS" below an hour, "H:MM:SS" from one hour up.
    QString durationString() const;
    bool hasAudio() const { return audioPath && !audioPath->isEmpty(); }
    bool hasSummary() const { return summary && !summary->isEmpty(); }
    // A note made from typed or pasted text, not from a recording: no audio, and the
    // transcript written by hand. It has no length to show.
    bool isTextNote() const;
    // The short engine label of the note card; empty for unknown engines.
    QString providerShortName() const;
    // The catalogue key of that label where it is a word rather than a name ("System"),
    // so that the card shows it in the interface's language; empty for a name.
    QString providerShortNameKey() const;
};

}  // namespace quillora
