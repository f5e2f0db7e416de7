/*
 * Carries the settings as one plain value, with no logic of its own. A snapshot that nobody has
 * filled still holds defined values: optionals and strings are empty, numbers are 0, and each
 * switch has the initial value written here.
 */
#pragma once

#include <QString>
#include <optional>

#include "core/services/settings/time_of_day.h"
#include "core/services/transcription/transcription_provider.h"

namespace quillora {

// Every value the settings screens show, read in one batch; each is what its getter returns.
struct SettingsSnapshot {
    // An empty optional differs from one that holds an empty string, so test for a value before
    // reading it.
    std::optional<QString> elevenLabsApiKey;
    std::optional<QString> anthropicApiKey;
    std::optional<QString> openAIApiKey;
    std::optional<QString> geminiApiKey;
    std::optional<QString> groqApiKey;
    std::optional<QString> firecrawlApiKey;
    TranscriptionProvider transcriptionProvider = TranscriptionProvider::whisperLocal;
    bool autoTranscribe = true;
    QString transcriptionLanguage;
    QString whisperLocalModel;
    QString groqModel;
    int autoTranscribeMaxMinutes = 0;
    bool filterBracketedText = true;
    bool wifiOnlyDownload = true;
    std::optional<QString> appLanguage;
    bool deleteAudioOnMerge = true;
    int autoDeleteProtectMinutes = 0;
    int autoDeleteAudioHours = 0;
    std::optional<QString> llmProvider;
    std::optional<QString> llmModel;
    std::optional<QString> llmModelStrong;
    std::optional<QString> llmModelRewrite;
    bool autoGenerateTitle = true;
    bool autoSummarize = false;
    bool autoTagging = false;
    bool copyToClipboardAfterTranscription = true;
    bool summaryFirst = false;
    bool globalSearch = true;
    bool globalTagFilter = true;
    bool floatingBubbleEnabled = false;
    bool taskRemindersEnabled = true;
    // Starts as 00:00, because TimeOfDay zeroes both of its fields; midnight here can therefore
    // simply mean "not filled yet".
    TimeOfDay taskReminderTime;
    int trashRetentionHours = 0;
};

}  // namespace quillora
