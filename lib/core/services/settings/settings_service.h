#pragma once

#include <QList>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/services/settings/settings_snapshot.h"
#include "core/services/settings/time_of_day.h"
#include "core/services/settings/translator_pair.h"
#include "core/services/transcription/transcription_provider.h"

namespace quillora {

class AppDatabase;
class DeviceCryptoService;

// The one store of the application's configuration: text rows of `app_settings`,
// held in memory once attached, read as typed values with each key's default, API keys
// and the sync master key sealed by the device-bound encryption.
// Writing an empty (or null) text deletes the key's row.
class SettingsService {
public:
    using CryptoSource = std::function<QCoro::Task<std::shared_ptr<DeviceCryptoService>>()>;
    // The machine identifier the stable device id is made from; may throw.
    using MachineIdSource = std::function<QString()>;
    // Whether a local Whisper model of that name is available.
    using ModelCheck = std::function<QCoro::Task<bool>(QString modelName)>;

    explicit SettingsService(CryptoSource crypto = {}, MachineIdSource machineId = {});
    ~SettingsService();
    SettingsService(const SettingsService&) = delete;
    SettingsService& operator=(const SettingsService&) = delete;

    // The process-wide instance, created on first use.
    static SettingsService& instance();

    // Attaches the database and loads every row into memory; a later call reloads.
    QCoro::Task<void> initWithDatabase(AppDatabase& database);
    bool isAttached() const { return database_ != nullptr; }

    // Transcription.
    QCoro::Task<TranscriptionProvider> getTranscriptionProvider();
    QCoro::Task<void> setTranscriptionProvider(TranscriptionProvider provider);
    QCoro::Task<QString> getWhisperLocalModel();
    QCoro::Task<std::optional<QString>> getWhisperLocalModelOrNull();
    QCoro::Task<void> setWhisperLocalModel(QString model);
    QCoro::Task<QString> getGroqModel();
    QCoro::Task<void> setGroqModel(QString model);
    QCoro::Task<QString> getElevenLabsModel();
    QCoro::Task<void> setElevenLabsModel(QString model);
    // The stored code normalised to a two-letter code, or "auto".
    QCoro::Task<QString> getDefaultLanguage();
    QCoro::Task<void> setDefaultLanguage(QString language);
    QCoro::Task<bool> getAutoTranscribe();
    QCoro::Task<void> setAutoTranscribe(bool value);
    QCoro::Task<bool> getAutoTranscribeImports();
    QCoro::Task<void> setAutoTranscribeImports(bool value);
    QCoro::Task<int> getAutoTranscribeMaxMinutes();
    QCoro::Task<void> setAutoTranscribeMaxMinutes(int minutes);
    QCoro::Task<bool> getFilterBracketedText();
    QCoro::Task<void> setFilterBracketedText(bool value);
    QCoro::Task<bool> getDiarize();
    QCoro::Task<void> setDiarize(bool value);
    QCoro::Task<bool> getDiarizeImports();
    QCoro::Task<void> setDiarizeImports(bool value);
    QCoro::Task<int> getNumSpeakers();
    QCoro::Task<void> setNumSpeakers(int speakers);
    QCoro::Task<bool> getWifiOnlyDownload();
    QCoro::Task<void> setWifiOnlyDownload(bool value);
    // Unset: follow the system's language.
    QCoro::Task<std::optional<QString>> getAppLanguage();
    QCoro::Task<void> setAppLanguage(QString language);

    // Language models and merging.
    QCoro::Task<std::optional<QString>> getLlmProvider();
    QCoro::Task<void> setLlmProvider(QString provider);
    // Model ids with retired ids replaced by their provider's current default.
    QCoro::Task<std::optional<QString>> getLlmModel();
    QCoro::Task<void> setLlmModel(QString model);
    QCoro::Task<std::optional<QString>> getLlmModelStrong();
    QCoro::Task<void> setLlmModelStrong(QString model);
    QCoro::Task<std::optional<QString>> getLlmModelRewrite();
    QCoro::Task<void> setLlmModelRewrite(QString model);
    QCoro::Task<bool> getAutoGenerateTitle();
    QCoro::Task<void> setAutoGenerateTitle(bool value);
    QCoro::Task<bool> getAutoSummarize();
    QCoro::Task<void> setAutoSummarize(bool value);
    QCoro::Task<bool> getAutoTagging();
    QCoro::Task<void> setAutoTagging(bool value);
    QCoro::Task<bool> getAutoAssignProject();
    QCoro::Task<void> setAutoAssignProject(bool value);
    QCoro::Task<bool> getAutoExtractTasks();
    QCoro::Task<void> setAutoExtractTasks(bool value);
    QCoro::Task<bool> getQuickNotesAiProcessing();
    QCoro::Task<void> setQuickNotesAiProcessing(bool value);
    QCoro::Task<bool> getDeleteAudioOnMerge();
    QCoro::Task<void> setDeleteAudioOnMerge(bool value);

    // Clipboard, desktop and hotkey.
    QCoro::Task<bool> getQuickNotesAutoCopy();
    QCoro::Task<void> setQuickNotesAutoCopy(bool value);
    QCoro::Task<bool> getDesktopAutoPaste();
    QCoro::Task<void> setDesktopAutoPaste(bool value);
    QCoro::Task<bool> getCopyToClipboardAfterTranscription();
    QCoro::Task<void> setCopyToClipboardAfterTranscription(bool value);
    QCoro::Task<QString> getDesktopHotkey();
    // A boolean under a caller's own key: true only when stored "true".
    QCoro::Task<bool> getBoolSetting(QString key);
    QCoro::Task<void> setBoolSetting(QString key, bool value);

    // Clean-up; 0 switches the clean-up off.
    QCoro::Task<int> getTrashRetentionHours();
    QCoro::Task<void> setTrashRetentionHours(int hours);
    QCoro::Task<int> getScratchpadAutoDeleteHours();
    QCoro::Task<void> setScratchpadAutoDeleteHours(int hours);
    QCoro::Task<int> getAutoDeleteAudioHours();
    QCoro::Task<void> setAutoDeleteAudioHours(int hours);
    QCoro::Task<int> getAutoDeleteProtectMinutes();
    QCoro::Task<void> setAutoDeleteProtectMinutes(int minutes);

    // Display and sharing.
    QCoro::Task<QString> getExportContentType();
    QCoro::Task<void> setExportContentType(QString type);
    QCoro::Task<bool> getSummaryFirst();
    QCoro::Task<void> setSummaryFirst(bool value);
    QCoro::Task<bool> getGlobalSearch();
    QCoro::Task<void> setGlobalSearch(bool value);
    QCoro::Task<bool> getGlobalTagFilter();
    QCoro::Task<void> setGlobalTagFilter(bool value);
    QCoro::Task<bool> getFloatingBubbleEnabled();
    QCoro::Task<void> setFloatingBubbleEnabled(bool value);
    QCoro::Task<bool> getCompactView();
    QCoro::Task<void> setCompactView(bool value);
    QCoro::Task<bool> getNotesExpanded();
    QCoro::Task<void> setNotesExpanded(bool value);

    // Reminders and audio devices.
    QCoro::Task<bool> getTaskRemindersEnabled();
    QCoro::Task<void> setTaskRemindersEnabled(bool value);
    QCoro::Task<TimeOfDay> getTaskReminderTime();
    QCoro::Task<void> setTaskReminderTime(int hour, int minute);
    QCoro::Task<std::optional<QString>> getAudioInputDeviceId();
    QCoro::Task<std::optional<QString>> getAudioInputDeviceLabel();
    QCoro::Task<void> setAudioInputDevice(QString id, QString label);
    QCoro::Task<std::optional<QString>> getAudioOutputDeviceId();
    QCoro::Task<std::optional<QString>> getAudioOutputDeviceLabel();
    QCoro::Task<void> setAudioOutputDevice(QString id, QString label);

    // Speech output and voice assistant.
    QCoro::Task<QString> getTtsProvider();
    QCoro::Task<void> setTtsProvider(QString provider);
    QCoro::Task<std::optional<QString>> getTtsVoiceId();
    QCoro::Task<void> setTtsVoiceId(QString id);
    QCoro::Task<std::optional<QString>> getTtsVoiceLabel();
    QCoro::Task<void> setTtsVoiceLabel(QString label);
    // The voice last chosen for one cloud engine ("elevenlabs" or "openai"), kept while
    // another engine is chosen; none for another engine name.
    QCoro::Task<std::optional<QString>> getRememberedTtsVoiceId(QString provider);
    QCoro::Task<std::optional<QString>> getRememberedTtsVoiceLabel(QString provider);
    // An empty id forgets that engine's voice; another engine name is ignored.
    QCoro::Task<void> rememberTtsVoice(QString provider, QString id, QString label);
    QCoro::Task<QString> getTtsModelId();
    QCoro::Task<void> setTtsModelId(QString id);
    QCoro::Task<QString> getAssistantMode();
    QCoro::Task<void> setAssistantMode(QString mode);
    QCoro::Task<std::optional<QString>> getElevenLabsAgentId();
    QCoro::Task<void> setElevenLabsAgentId(QString id);
    QCoro::Task<int> getElevenLabsActiveAgentIndex();
    QCoro::Task<void> setElevenLabsActiveAgentIndex(int index);
    // Each agent a map with the text entries "name" and "id".
    QCoro::Task<QList<QVariantMap>> getElevenLabsAgents();
    QCoro::Task<void> setElevenLabsAgents(QList<QVariantMap> agents);

    // Interpreter.
    QCoro::Task<TranslatorPair> getTranslatorPair();
    QCoro::Task<void> setTranslatorPair(QString langA, QString langB, bool autoDetect);
    QCoro::Task<bool> isTranslatorConfigured();
    QCoro::Task<bool> getTranslatorVoiceEnabled();
    QCoro::Task<void> setTranslatorVoiceEnabled(bool value);
    QCoro::Task<bool> getTranslatorAutoCopyTranslation();
    QCoro::Task<void> setTranslatorAutoCopyTranslation(bool value);

    // App lock and call recording (read only).
    QCoro::Task<bool> getAppLockEnabled();
    QCoro::Task<bool> getAppLockUseBiometric();
    QCoro::Task<bool> getCallRecordingRootMode();
    QCoro::Task<bool> getAutoCallRecording();

    // Secrets: unset, or a stored value that does not open on this installation, reads as nothing.
    QCoro::Task<std::optional<QString>> getElevenLabsApiKey();
    QCoro::Task<void> setElevenLabsApiKey(QString key);
    QCoro::Task<std::optional<QString>> getAnthropicApiKey();
    QCoro::Task<void> setAnthropicApiKey(QString key);
    QCoro::Task<std::optional<QString>> getOpenAIApiKey();
    QCoro::Task<void> setOpenAIApiKey(QString key);
    QCoro::Task<std::optional<QString>> getGeminiApiKey();
    QCoro::Task<void> setGeminiApiKey(QString key);
    QCoro::Task<std::optional<QString>> getGroqApiKey();
    QCoro::Task<void> setGroqApiKey(QString key);
    QCoro::Task<std::optional<QString>> getFirecrawlApiKey();
    QCoro::Task<void> setFirecrawlApiKey(QString key);
    // The sync master key as Base64 text; setting it empty forgets it.
    QCoro::Task<std::optional<QString>> getSyncMasterKey();
    QCoro::Task<void> setSyncMasterKey(QString keyBase64);
    // Whether the backend's device registry has confirmed this installation's slot.
    QCoro::Task<bool> getSyncDeviceClaimed();
    QCoro::Task<void> setSyncDeviceClaimed(bool claimed);
    // Deletes the six API keys; the sync master key stays.
    QCoro::Task<void> clearAll();
    // The rows of the six API keys that hold a key this device cannot open (sealed by
    // another installation, brought here by a restore); they read as no key.
    QCoro::Task<QStringList> unreadableApiKeys();

    // The stable id of this installation, made and stored on the first call.
    QCoro::Task<QString> getDesktopDeviceId();

    // Whether the chosen transcription engine has what it needs (its API key; for local
    // Whisper, with isTranscriptionConfigured, the chosen model).
    QCoro::Task<bool> hasRequiredApiKeys();
    QCoro::Task<bool> isTranscriptionConfigured(ModelCheck modelCheck);

    QCoro::Task<SettingsSnapshot> loadSnapshot();

    // Removes (...) and [...] passages, folds white space to single blanks and trims.
    static QString filterBracketedText(const QString& text);

private:
    enum class BoolRule { offUnlessTrue, onUnlessFalse, onWhenUnset };

    QCoro::Task<std::optional<QString>> _getDbValue(QString key);
    QCoro::Task<void> _setDbValue(QString key, QString value);
    QCoro::Task<bool> readBool(QString key, BoolRule rule);
    QCoro::Task<void> writeBool(QString key, bool value);
    QCoro::Task<int> readInt(QString key, int defaultValue);
    QCoro::Task<void> writeInt(QString key, int value);
    QCoro::Task<QString> readText(QString key, QString defaultValue, bool emptyIsUnset = false);
    QCoro::Task<std::optional<QString>> readOptionalText(QString key, bool emptyIsUnset = false);
    QCoro::Task<std::optional<QString>> readModelId(QString key);
    QCoro::Task<std::shared_ptr<DeviceCryptoService>> crypto();
    QCoro::Task<std::optional<QString>> _getApiKey(QString key);
    QCoro::Task<void> _setApiKey(QString key, QString value);
    QCoro::Task<bool> hasKey(QString key);
    QString _generateStableDeviceId() const;

    CryptoSource cryptoSource_;
    MachineIdSource machineId_;
    std::shared_ptr<DeviceCryptoService> crypto_;
    AppDatabase* database_ = nullptr;
    std::optional<QMap<QString, QString>> cache_;
    // How often each key was written, so a read under way during a write does not put
    // the older value it found into the cache.
    QHash<QString, quint64> writes_;
    bool migrated_ = false;
    QString madeDeviceId_;
};

}  // namespace quillora
