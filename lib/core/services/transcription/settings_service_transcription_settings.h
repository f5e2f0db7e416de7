/*
 * Adapts the application's settings store to the TranscriptionSettings interface, so transcription
 * code can ask for its options without depending on SettingsService. Each getter is a coroutine
 * task: a caller has to co_await it, and the value may arrive after a suspension.
 */
#pragma once

#include "core/services/transcription/transcription_settings.h"

namespace quillora {

// A forward declaration is enough here, since the class stores only a reference.
class SettingsService;

// The transcription settings as the application's settings store holds them.
class SettingsServiceTranscriptionSettings final : public TranscriptionSettings {
public:
    explicit SettingsServiceTranscriptionSettings(SettingsService& settings) : _settings(settings) {}

    QCoro::Task<TranscriptionProvider> getTranscriptionProvider() override;
    QCoro::Task<QString> getDefaultLanguage() override;
    QCoro::Task<std::optional<QString>> getAppLanguage() override;
    QCoro::Task<QString> getWhisperLocalModel() override;
    QCoro::Task<QString> getGroqModel() override;
    QCoro::Task<QString> getElevenLabsModel() override;
    QCoro::Task<bool> getDiarize() override;
    QCoro::Task<int> getNumSpeakers() override;
    QCoro::Task<std::optional<QString>> getOpenAIApiKey() override;
    QCoro::Task<std::optional<QString>> getGroqApiKey() override;
    QCoro::Task<std::optional<QString>> getElevenLabsApiKey() override;
    QCoro::Task<int> getAutoTranscribeMaxMinutes() override;
    QCoro::Task<bool> getFilterBracketedText() override;
    QCoro::Task<bool> getCopyToClipboardAfterTranscription() override;
    QCoro::Task<bool> getQuickNotesAutoCopy() override;

private:
    // Not owned: the service must outlive this object and any getter task still running on it.
    SettingsService& _settings;
};

}  // namespace quillora
