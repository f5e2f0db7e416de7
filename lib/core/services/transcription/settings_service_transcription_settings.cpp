/*
 * Answers the transcription code's questions about settings by passing each one to the settings
 * service. Every getter awaits the service's getter of the same name and returns the result as it
 * came, with no default, check or conversion added. Nothing is kept between calls, so each call
 * asks the service again, and an exception thrown there reaches whoever awaits the task.
 */
#include "core/services/transcription/settings_service_transcription_settings.h"

#include "core/services/settings/settings_service.h"

namespace quillora {

QCoro::Task<TranscriptionProvider> SettingsServiceTranscriptionSettings::getTranscriptionProvider() { co_return co_await _settings.getTranscriptionProvider(); }

QCoro::Task<QString> SettingsServiceTranscriptionSettings::getDefaultLanguage() { co_return co_await _settings.getDefaultLanguage(); }

// An empty optional passes through as it is; choosing a language in that case is left to the
// caller.
QCoro::Task<std::optional<QString>> SettingsServiceTranscriptionSettings::getAppLanguage() { co_return co_await _settings.getAppLanguage(); }

QCoro::Task<QString> SettingsServiceTranscriptionSettings::getWhisperLocalModel() { co_return co_await _settings.getWhisperLocalModel(); }

QCoro::Task<QString> SettingsServiceTranscriptionSettings::getGroqModel() { co_return co_await _settings.getGroqModel(); }

QCoro::Task<QString> SettingsServiceTranscriptionSettings::getElevenLabsModel() { co_return co_await _settings.getElevenLabsModel(); }

QCoro::Task<bool> SettingsServiceTranscriptionSettings::getDiarize() { co_return co_await _settings.getDiarize(); }

// The number is not checked against a range or against getDiarize(); the two are read
// independently.
QCoro::Task<int> SettingsServiceTranscriptionSettings::getNumSpeakers() { co_return co_await _settings.getNumSpeakers(); }

// For this key and the two below, a missing value arrives as an empty optional, not as an
// exception raised here.
QCoro::Task<std::optional<QString>> SettingsServiceTranscriptionSettings::getOpenAIApiKey() { co_return co_await _settings.getOpenAIApiKey(); }

QCoro::Task<std::optional<QString>> SettingsServiceTranscriptionSettings::getGroqApiKey() { co_return co_await _settings.getGroqApiKey(); }

QCoro::Task<std::optional<QString>> SettingsServiceTranscriptionSettings::getElevenLabsApiKey() { co_return co_await _settings.getElevenLabsApiKey(); }

QCoro::Task<int> SettingsServiceTranscriptionSettings::getAutoTranscribeMaxMinutes() { co_return co_await _settings.getAutoTranscribeMaxMinutes(); }

QCoro::Task<bool> SettingsServiceTranscriptionSettings::getFilterBracketedText() { co_return co_await _settings.getFilterBracketedText(); }

QCoro::Task<bool> SettingsServiceTranscriptionSettings::getCopyToClipboardAfterTranscription() { co_return co_await _settings.getCopyToClipboardAfterTranscription(); }

QCoro::Task<bool> SettingsServiceTranscriptionSettings::getQuickNotesAutoCopy() { co_return co_await _settings.getQuickNotesAutoCopy(); }

}  // namespace quillora
