#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quillora {

// The fields a partial note update may write; each one left empty keeps its column.
// The two clear flags write NULL whatever the matching field holds.
struct NoteFieldsUpdate {
    std::optional<QString> title{};
    std::optional<QString> transcriptRaw{};
    std::optional<QString> transcriptClean{};
    std::optional<QString> summaryShort{};
    std::optional<QString> audioPath{};
    bool clearAudioPath = false;
    std::optional<bool> isTranscribed{};
    std::optional<bool> isPinned{};
    std::optional<bool> isArchived{};
    std::optional<bool> keepAudioForever{};
    std::optional<QString> transcriptionProvider{};
    std::optional<QString> transcriptionLanguage{};
    std::optional<QString> projectId{};
    bool clearProjectId = false;
    std::optional<QString> summaryStatus{};
    std::optional<QDateTime> lastSummaryAttemptAt{};
    std::optional<QString> transcriptHash{};
};

}  // namespace quillora
