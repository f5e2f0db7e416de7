#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/services/settings/time_of_day.h"
#include "core/services/transcription/transcription_provider.h"

namespace quillora {

// Every field of SettingsState in order: type, name, value before the first load. The
// initial provider, auto-transcribe and Whisper model differ from the store's defaults;
// they hold only until the first load ends.
#define QUILLORA_SETTINGS_STATE_FIELDS(X)                                                   \
    X(bool, isLoading, true)                                                                \
    X(QString, elevenLabsKey, QString())                                                    \
    X(QString, anthropicKey, QString())                                                     \
    X(QString, openAIKey, QString())                                                        \
    X(QString, geminiKey, QString())                                                        \
    X(QString, groqKey, QString())                                                          \
    X(QString, firecrawlKey, QString())                                                     \
    X(bool, showElevenLabsKey, false)                                                       \
    X(bool, showAnthropicKey, false)                                                        \
    X(bool, showOpenAIKey, false)                                                           \
    X(bool, showGeminiKey, false)                                                           \
    X(bool, showGroqKey, false)                                                             \
    X(bool, showFirecrawlKey, false)                                                        \
    X(TranscriptionProvider, selectedProvider, TranscriptionProvider::elevenlabs)           \
    X(bool, autoTranscribe, false)                                                          \
    X(bool, autoTranscribeImports, false)                                                   \
    X(QString, selectedTranscriptionLanguage, QStringLiteral("auto"))                       \
    X(std::optional<QString>, selectedWhisperModel, std::nullopt)                           \
    X(QString, selectedGroqModel, QStringLiteral("whisper-large-v3"))                       \
    X(int, autoTranscribeMaxMinutes, 15)                                                    \
    X(bool, filterBracketedText, true)                                                      \
    X(bool, wifiOnlyDownload, true)                                                         \
    X(QString, selectedElevenLabsModel, QStringLiteral("scribe_v2"))                        \
    X(bool, diarize, false)                                                                 \
    X(bool, diarizeImports, false)                                                          \
    X(int, numSpeakers, 0)                                                                  \
    X(std::optional<QString>, selectedAppLanguage, std::nullopt)                            \
    X(bool, deleteAudioOnMerge, true)                                                       \
    X(int, autoDeleteProtectMinutes, 15)                                                    \
    X(int, autoDeleteAudioHours, 48)                                                        \
    X(std::optional<QString>, selectedLlmProvider, std::nullopt)                            \
    X(std::optional<QString>, selectedLlmModel, std::nullopt)                               \
    X(std::optional<QString>, selectedLlmModelStrong, std::nullopt)                         \
    X(std::optional<QString>, selectedLlmModelRewrite, std::nullopt)                        \
    X(bool, autoGenerateTitle, true)                                                        \
    X(bool, autoSummarize, false)                                                           \
    X(bool, autoTagging, false)                                                             \
    X(bool, autoAssignProject, true)                                                        \
    X(bool, autoExtractTasks, true)                                                         \
    X(bool, quickNotesAiProcessing, false)                                                  \
    X(bool, quickNotesAutoCopy, true)                                                       \
    X(bool, desktopAutoPaste, true)                                                         \
    X(bool, copyToClipboardAfterTranscription, true)                                        \
    X(bool, summaryFirst, false)                                                            \
    X(bool, globalSearch, true)                                                             \
    X(bool, globalTagFilter, true)                                                          \
    X(bool, floatingBubbleEnabled, false)                                                   \
    X(bool, taskRemindersEnabled, true)                                                     \
    X(TimeOfDay, taskReminderTime, SettingsState::defaultReminderTime())                    \
    X(int, trashRetentionHours, 24)                                                         \
    X(int, scratchpadAutoDeleteHours, 24)                                                   \
    X(QString, exportContentType, QStringLiteral("transcript"))                             \
    X(bool, callRecordingRootMode, false)                                                   \
    X(bool, autoCallRecording, false)                                                       \
    X(std::optional<QString>, audioInputDeviceId, std::nullopt)                             \
    X(std::optional<QString>, audioInputDeviceLabel, std::nullopt)                          \
    X(std::optional<QString>, audioOutputDeviceId, std::nullopt)                            \
    X(std::optional<QString>, audioOutputDeviceLabel, std::nullopt)                         \
    X(QString, originalElevenLabsKey, QString())                                            \
    X(QString, originalAnthropicKey, QString())                                             \
    X(QString, originalOpenAIKey, QString())                                                \
    X(QString, originalGeminiKey, QString())                                                \
    X(QString, originalGroqKey, QString())                                                  \
    X(QString, originalFirecrawlKey, QString())                                             \
    X(TranscriptionProvider, originalProvider, TranscriptionProvider::elevenlabs)           \
    X(bool, originalAutoTranscribe, false)                                                  \
    X(QString, originalTranscriptionLanguage, QStringLiteral("auto"))                       \
    X(std::optional<QString>, originalAppLanguage, std::nullopt)                            \
    X(std::optional<QString>, originalWhisperModel, std::nullopt)                           \
    X(std::optional<QString>, error, std::nullopt)

// What the settings screens show, as one value: the controller replaces it whole on each
// change. The six API keys are edits until saved; their `original…` copies are what the
// store holds.
struct SettingsState {
    static TimeOfDay defaultReminderTime() { return TimeOfDay{9, 0}; }

#define QUILLORA_SETTINGS_STATE_DECLARE(type, name, initial) type name = initial;
    QUILLORA_SETTINGS_STATE_FIELDS(QUILLORA_SETTINGS_STATE_DECLARE)
#undef QUILLORA_SETTINGS_STATE_DECLARE

    // Whether the keys, the provider, auto-transcribe or either language differ from their
    // saved copies; never while loading. The Whisper model is not compared.
    bool hasUnsavedChanges() const;

    // Puts back, field by field, what `after` changed from `before`, unless the field has
    // been changed again since: a failed write undoes only its own change.
    void undoChange(const SettingsState& before, const SettingsState& after);
    // Takes, field by field, every value `now` changed from `before`: a load that read the
    // store while the user changed something keeps the user's change.
    void keepChanges(const SettingsState& before, const SettingsState& now);

    // Every field by name, for the screens; none becomes an invalid value, the provider its
    // name and the reminder time a map of hour and minute.
    QVariantMap toVariantMap() const;

    friend bool operator==(const SettingsState&, const SettingsState&) = default;
};

}  // namespace quillora
