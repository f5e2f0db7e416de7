#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/llm/llm_provider.h"
#include "core/services/tts/tts_provider.h"
#include "features/settings/sections/audio_output_section_controller.h"
#include "features/settings/sections/tts_voice_picker_controller.h"
#include "features/settings/screens/settings_section.h"
#include "features/settings/sections/model_id_editor_controller.h"

namespace quillora {

class ApiKeyFieldListModel;
class AudioRecorderService;
class ModelDownloadService;
class ParakeetService;
class SettingsService;
class TranscriptionSectionController;
class WhisperBridge;
class ApiKeyWizardController;
class CleanupSectionsController;
class DataTransferController;
class DisplaySectionsController;
class L10nScope;
class LlmModelSelectorsController;
class ProviderContainer;
class SettingsController;
class WritingStyleRepository;
class TtsService;
class WritingStylesSectionController;

// The settings screen's own part: its groups in order and the one opened at the start,
// the unsaved-keys marker and the check before it is left, the save sequence, deleting
// all keys, the key wizards and the tag-usage recount. Every value lives in the settings
// state, which outlives the screen; this object lives as long as the screen.
class SettingsScreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* settings READ settingsObject CONSTANT)
    Q_PROPERTY(QString initialSection READ initialSectionName CONSTANT)
    // key, title, subtitle, icon, accent, initiallyExpanded
    Q_PROPERTY(QVariantList groups READ groups NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool dirty READ dirty NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool recounting READ recounting NOTIFY busyChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QObject* apiKeys READ apiKeysObject CONSTANT)
    Q_PROPERTY(QObject* llm READ llmObject CONSTANT)
    Q_PROPERTY(QObject* cleanup READ cleanupObject CONSTANT)
    Q_PROPERTY(QObject* display READ displayObject CONSTANT)
    Q_PROPERTY(QObject* writingStyles READ writingStylesObject CONSTANT)
    Q_PROPERTY(QObject* dataTransfer READ dataTransferObject CONSTANT)
    Q_PROPERTY(QObject* transcription READ transcriptionObject CONSTANT)
    // Whether the transcription group's provider needs a key that is not typed yet.
    Q_PROPERTY(bool transcriptionHasKey READ transcriptionHasKey NOTIFY stateChanged)

public:
    using LocaleSwitch = std::function<void(const std::optional<QString>&)>;
    // Whether the provider accepts the key; must not throw.
    using KeyTest = std::function<QCoro::Task<bool>(LLMProvider, QString)>;

    struct Dependencies {
        SettingsController* settings = nullptr;
        L10nScope* l10n = nullptr;
        KeyTest testKey;
        ModelIdEditorController::Discover discoverModels;
        std::function<QCoro::Task<void>()> recalculateTagUsage;
        WritingStyleRepository* writingStyles = nullptr;
        // The data-transfer actions; may be null where a test needs none.
        std::shared_ptr<DataTransferController> dataTransfer;
        LocaleSwitch switchLocale;  // turns the running views to a language
        QString versionText;
        // Handed to every key wizard (tests replace the clipboard and the browser).
        std::function<QString()> readClipboard;
        std::function<bool(const QUrl&)> openUrl;

        // The local engines (the transcription group's panels and sheets); may be null.
        SettingsService* settingsService = nullptr;
        WhisperBridge* whisperBridge = nullptr;
        ModelDownloadService* modelDownloads = nullptr;
        ParakeetService* parakeet = nullptr;
        // Whether the whisper.cpp library loads here; none: it does (a test's paths-only bridge).
        std::function<bool()> whisperRuntimeAvailable;
        std::function<bool()> isOnWifi;
        std::function<bool()> isOnMobileData;
        // The audio group (built when the recorder is given).
        AudioRecorderService* recorder = nullptr;
        AudioOutputSectionController::DeviceLister outputDevices;
        // The assistant group (built when the network is given).
        QNetworkAccessManager* network = nullptr;
        QUrl elevenLabsBase;
        TtsVoicePickerController::PlayerFactory previewPlayer;
        std::function<QCoro::Task<TtsProvider>()> resolvedTtsProvider;
        std::function<void()> clearTtsProviderCache;
        // Speaks the assistant's voice sample (none: no sample is offered).
        TtsService* tts = nullptr;
    };

    SettingsController& settingsController() { return settings_; }

    SettingsScreenController(Dependencies dependencies, std::optional<SettingsSection> initialSection,
                             QObject* parent = nullptr);
    ~SettingsScreenController() override;

    // Over the container's settings state, store, language-model client and repositories;
    // the application gives the language switch and its version text.
    static std::unique_ptr<SettingsScreenController> fromContainer(ProviderContainer& container, L10nScope& l10n,
                                                                   std::optional<SettingsSection> initialSection,
                                                                   LocaleSwitch switchLocale, QString versionText);

    QObject* settingsObject() const;
    std::optional<SettingsSection> initialSection() const { return initialSection_; }
    QString initialSectionName() const;
    QVariantList groups() const;
    bool loading() const;
    bool dirty() const;
    bool saving() const { return saving_; }
    bool recounting() const { return recounting_; }
    QString versionText() const { return deps_.versionText; }
    bool transcriptionHasKey() const;
    ApiKeyFieldListModel& apiKeys() { return *apiKeys_; }
    QObject* apiKeysObject() const;
    QObject* llmObject() const;
    QObject* cleanupObject() const;
    QObject* displayObject() const;
    QObject* writingStylesObject() const;
    QObject* dataTransferObject() const;
    QObject* transcriptionObject() const;
    TranscriptionSectionController& transcription() { return *transcription_; }

    // The sections and sheets that live only while they are shown: made here, handed back
    // with dispose() when their view goes.
    Q_INVOKABLE QObject* makeWhisperManager();
    Q_INVOKABLE QObject* makeParakeetManager();
    Q_INVOKABLE QObject* makeModelDownload();
    Q_INVOKABLE QObject* makeAudioInput();
    Q_INVOKABLE QObject* makeAudioOutput();
    Q_INVOKABLE QObject* makeAssistant();
    Q_INVOKABLE void dispose(QObject* section);

    // The view is gone: nothing is shown any more after a wait.
    Q_INVOKABLE void setShown(bool shown) { shown_ = shown; }
    bool isShown() const { return shown_; }

    // The key fields (by the field's id: "groq", "openai", ...).
    Q_INVOKABLE QString fieldText(const QString& keyId) const;
    Q_INVOKABLE void editKey(const QString& keyId, const QString& text);
    Q_INVOKABLE void clearKey(const QString& keyId);
    Q_INVOKABLE void toggleKeyShown(const QString& keyId);
    // Opens the key wizard of a key field (wizardOpened).
    Q_INVOKABLE void openKeyWizard(const QString& keyId);
    // The transcription group's "get API key": the wizard of its cloud provider.
    Q_INVOKABLE void openTranscriptionKeyWizard();
    ApiKeyWizardController* makeKeyWizard(const QString& keyId, bool fromTranscription);

    Q_INVOKABLE void save();
    QCoro::Task<void> runSave();
    // Back arrow, Esc, the mouse's back button: leaves at once when clean, else asks.
    Q_INVOKABLE void requestLeave();
    // The leave dialog's answer: "save", "discard", or anything else to stay.
    Q_INVOKABLE void answerLeave(const QString& choice);
    QCoro::Task<void> runLeaveAnswer(QString choice);
    // After the user confirmed the delete dialog.
    Q_INVOKABLE void deleteAllKeys();
    QCoro::Task<void> runDeleteAllKeys();
    Q_INVOKABLE void recalculateTagUsage();
    QCoro::Task<void> runRecount();

signals:
    void textsChanged();
    void stateChanged();
    void busyChanged();
    // A short message at the bottom: kind "info" (accent), "success" (green) or "error" (red);
    // durationMs 0 leaves the page's usual time.
    void message(const QString& text, const QString& kind, int durationMs = 0);
    // The fields must show these texts (after loading, discarding, deleting, a wizard).
    void fieldTextsReset();
    void leaveDialogRequested();
    void leaveApproved();
    void wizardOpened(QObject* wizard);

private:
    void onSettingsChanged();
    void show(const QString& text, const QString& kind, int durationMs = 0);

    Dependencies deps_;
    SettingsController& settings_;
    L10nScope& l10n_;
    std::optional<SettingsSection> initialSection_;
    std::unique_ptr<ApiKeyFieldListModel> apiKeys_;
    std::unique_ptr<LlmModelSelectorsController> llm_;
    std::unique_ptr<CleanupSectionsController> cleanup_;
    std::unique_ptr<DisplaySectionsController> display_;
    std::unique_ptr<WritingStylesSectionController> writingStyles_;
    std::unique_ptr<TranscriptionSectionController> transcription_;
    QPointer<ApiKeyWizardController> lastWizard_;
    bool shown_ = true;
    bool saving_ = false;
    bool recounting_ = false;
    bool wasLoading_ = true;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
