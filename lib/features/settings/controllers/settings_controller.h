#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <exception>
#include <memory>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "features/settings/state/settings_state.h"

namespace quillora {

class SettingsService;

// The setters that change one field and write one key: name, argument type, state field,
// store setter.
#define QUILLORA_SETTINGS_SIMPLE_SETTERS(X)                                                     \
    X(setTaskRemindersEnabled, bool, taskRemindersEnabled, setTaskRemindersEnabled)             \
    X(setQuickNotesAiProcessing, bool, quickNotesAiProcessing, setQuickNotesAiProcessing)       \
    X(setScratchpadAutoDeleteHours, int, scratchpadAutoDeleteHours, setScratchpadAutoDeleteHours) \
    X(setTrashRetentionHours, int, trashRetentionHours, setTrashRetentionHours)                 \
    X(setAutoDeleteAudioHours, int, autoDeleteAudioHours, setAutoDeleteAudioHours)              \
    X(setAutoDeleteProtectMinutes, int, autoDeleteProtectMinutes, setAutoDeleteProtectMinutes)  \
    X(setFilterBracketedText, bool, filterBracketedText, setFilterBracketedText)                \
    X(setDeleteAudioOnMerge, bool, deleteAudioOnMerge, setDeleteAudioOnMerge)                   \
    X(setAutoExtractTasks, bool, autoExtractTasks, setAutoExtractTasks)                         \
    X(setAutoAssignProject, bool, autoAssignProject, setAutoAssignProject)                      \
    X(setAutoTagging, bool, autoTagging, setAutoTagging)                                        \
    X(setAutoSummarize, bool, autoSummarize, setAutoSummarize)                                  \
    X(setAutoGenerateTitle, bool, autoGenerateTitle, setAutoGenerateTitle)                      \
    X(setLlmProvider, QString, selectedLlmProvider, setLlmProvider)                             \
    X(setLlmModel, QString, selectedLlmModel, setLlmModel)                                      \
    X(setLlmModelStrong, QString, selectedLlmModelStrong, setLlmModelStrong)                    \
    X(setLlmModelRewrite, QString, selectedLlmModelRewrite, setLlmModelRewrite)                 \
    X(setCopyToClipboardAfterTranscription, bool, copyToClipboardAfterTranscription,            \
      setCopyToClipboardAfterTranscription)                                                     \
    X(setWifiOnlyDownload, bool, wifiOnlyDownload, setWifiOnlyDownload)                         \
    X(setAutoTranscribeMaxMinutes, int, autoTranscribeMaxMinutes, setAutoTranscribeMaxMinutes)  \
    X(setAutoTranscribeImports, bool, autoTranscribeImports, setAutoTranscribeImports)          \
    X(setNumSpeakers, int, numSpeakers, setNumSpeakers)                                         \
    X(setDiarize, bool, diarize, setDiarize)                                                    \
    X(setDiarizeImports, bool, diarizeImports, setDiarizeImports)                               \
    X(setGroqModel, QString, selectedGroqModel, setGroqModel)                                   \
    X(setElevenLabsModel, QString, selectedElevenLabsModel, setElevenLabsModel)                 \
    X(setExportContentType, QString, exportContentType, setExportContentType)                   \
    X(setFloatingBubbleEnabled, bool, floatingBubbleEnabled, setFloatingBubbleEnabled)          \
    X(setGlobalTagFilter, bool, globalTagFilter, setGlobalTagFilter)                            \
    X(setGlobalSearch, bool, globalSearch, setGlobalSearch)                                     \
    X(setSummaryFirst, bool, summaryFirst, setSummaryFirst)

// The state holder behind the settings screens. It loads everything they show into one
// SettingsState, changes single settings (the new state first, then the store's write),
// keeps the six API keys as edits saved together, and keeps auto-paste from ever being on
// without auto-copy. A write that fails puts its own change back and reaches the caller,
// so the screens never show a value the store does not hold.
class SettingsController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ stateMap NOTIFY stateChanged)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY stateChanged)
public:
    // Starts the desktop service's settings reload; may throw.
    using DesktopNotifier = std::function<void()>;

    // Schedules the first load for the next turn of the event loop.
    explicit SettingsController(SettingsService& settings, DesktopNotifier notifyDesktop = {},
                                QObject* parent = nullptr);
    ~SettingsController() override;

    const SettingsState& state() const { return state_; }
    QVariantMap stateMap() const { return state_.toVariantMap(); }
    bool hasUnsavedChanges() const { return state_.hasUnsavedChanges(); }

    // Reads every field from the store; a failure is recorded in `error`, not thrown.
    QCoro::Task<void> loadSettings();

#define QUILLORA_SETTINGS_DECLARE_SETTER(name, type, field, storeSetter) QCoro::Task<void> name(type value);
    QUILLORA_SETTINGS_SIMPLE_SETTERS(QUILLORA_SETTINGS_DECLARE_SETTER)
#undef QUILLORA_SETTINGS_DECLARE_SETTER

    // These four also update the saved copy, so they never leave unsaved changes.
    // None follows the system's language.
    QCoro::Task<void> setAppLanguage(std::optional<QString> code);
    QCoro::Task<void> setTranscriptionLanguage(QString code);
    QCoro::Task<void> setAutoTranscribe(bool on);
    QCoro::Task<void> setTranscriptionProvider(TranscriptionProvider provider);

    QCoro::Task<void> setTaskReminderTime(TimeOfDay time);
    // An id of none forgets the device (both keys).
    QCoro::Task<void> setAudioInputDevice(std::optional<QString> id, std::optional<QString> label);
    QCoro::Task<void> setAudioOutputDevice(std::optional<QString> id, std::optional<QString> label);

    // Auto-paste needs auto-copy: switching paste on switches copy on, switching copy off
    // switches paste off. Both then ask the desktop service to reload.
    QCoro::Task<void> setDesktopAutoPaste(bool on);
    QCoro::Task<void> setQuickNotesAutoCopy(bool on);
    // For the tray menu's switches (by settings key): starts the matching setter.
    void mirrorDesktopSetting(const QString& key, bool value);

    // Edits of the API keys, kept in the state only until saveApiKeys.
    Q_INVOKABLE void setElevenLabsKey(const QString& key);
    Q_INVOKABLE void setAnthropicKey(const QString& key);
    Q_INVOKABLE void setOpenAIKey(const QString& key);
    Q_INVOKABLE void setGeminiKey(const QString& key);
    Q_INVOKABLE void setGroqKey(const QString& key);
    Q_INVOKABLE void setFirecrawlKey(const QString& key);
    Q_INVOKABLE void toggleShowElevenLabsKey();
    Q_INVOKABLE void toggleShowAnthropicKey();
    Q_INVOKABLE void toggleShowOpenAIKey();
    Q_INVOKABLE void toggleShowGeminiKey();
    Q_INVOKABLE void toggleShowGroqKey();
    Q_INVOKABLE void toggleShowFirecrawlKey();

    // How the local engine's model is found; without one a chosen local engine counts
    // as ready.
    void setLocalModelCheck(std::function<QCoro::Task<bool>(QString modelName)> check) { modelCheck_ = std::move(check); }

    // Writes the six edited keys (empty deletes), makes a transcription service whose key
    // was saved the engine when the chosen one cannot run (Groq first, then OpenAI, then
    // ElevenLabs), then makes them the saved copies. A failed write leaves the copies alone.
    QCoro::Task<void> saveApiKeys();
    // Writes one key (by its field id: "groq", "openai", "elevenLabs", "anthropic",
    // "gemini", "firecrawl") and makes it that key's saved copy; the other edits stay. A
    // transcription service's key becomes the engine when the chosen one cannot run.
    QCoro::Task<void> storeApiKey(QString keyId, QString key);
    // Starts storeApiKey; a failure arrives as errorOccurred.
    void storeKey(const QString& keyId, const QString& key);
    // Back to the saved copies; writes nothing.
    Q_INVOKABLE void revert();
    // Deletes the six stored keys; the sync master key stays.
    QCoro::Task<void> clearAllApiKeys();

    // For the screens: start an operation; a failure arrives as errorOccurred.
    // `field` is a state field name ("autoTagging"); unknown names are reported too.
    Q_INVOKABLE void changeSetting(const QString& field, const QVariant& value);
    Q_INVOKABLE void save();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void clearKeys();
    // Logs a failed operation started from the screens and tells them: errorOccurred with
    // its raw text, failed with the failure itself, which they word by its kind.
    void reportFailure(std::exception_ptr error);

signals:
    void stateChanged();
    void loadFinished();
    // The text of a failed operation started from the screens.
    void errorOccurred(const QString& message);
    void failed(std::exception_ptr error);

private:
    using Change = std::function<void(SettingsState&)>;
    using Write = std::function<QCoro::Task<void>()>;

    void setState(SettingsState next);
    void editState(const Change& change);
    // Applies `change`, awaits `write`; on failure undoes the change and rethrows.
    QCoro::Task<void> update(Change change, Write write);
    QCoro::Task<void> setCoupledSwitch(bool pasteSwitch, bool on);
    QCoro::Task<void> setAudioDevice(bool input, std::optional<QString> id, std::optional<QString> label);
    void _notifyDesktopService();
    void runForScreen(QCoro::Task<void> task);
    QCoro::Task<void> reportFailures(QCoro::Task<void> task);
    std::optional<QCoro::Task<void>> dispatch(const QString& field, const QVariant& value);
    QCoro::Task<void> adoptEngineOfSavedKey(TranscriptionProvider cloud);

    SettingsService& _settings;
    DesktopNotifier notifyDesktop_;
    std::function<QCoro::Task<bool>(QString modelName)> modelCheck_;
    LifeGuard guard_;
    SettingsState state_;
};

}  // namespace quillora
