/*
 * Backs the settings page: it builds the section controllers over one shared settings state,
 * passes messages from several of them through show(), and runs saving, leaving, key deletion and
 * the recount as coroutines. These take a life token before a wait and test it before they emit or
 * show anything afterwards. Sections that live only while shown come from the make methods as
 * children of this object and go back through dispose(). Typing in a key field flows into the
 * state through editKey(); fieldTextsReset() goes the other way and tells the view to read the
 * fields again after something else has changed them.
 */
#include "features/settings/screens/settings_screen_controller.h"
#include "app/providers/llm_clients.h"

#include <QDebug>
#include <QPointer>

#include "core/database/app_database.h"
#include "app/providers/app_providers.h"
#include "app/providers/settings_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/exception_text.h"
#include "app/providers/service_endpoints.h"
#include "core/services/llm/settings_service_llm_settings.h"
#include "core/services/llm_service.h"
#include "core/utils/logger.h"
#include "features/settings/controllers/settings_controller.h"
#include "features/settings/sections/cleanup_sections_controller.h"
#include "features/settings/sections/display_sections_controller.h"
#include "features/settings/sections/llm_model_selectors_controller.h"
#include "features/settings/sections/writing_styles_section_controller.h"
#include "core/helpers/network_service.h"
#include "core/services/audio/qt_audio_player_platform.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/parakeet/parakeet_service.h"
#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/tts/tts_service.h"
#include "features/settings/widgets/whisper_model_download_controller.h"
#include "core/services/audio/audio_recorder_service.h"
#include "features/settings/sections/assistant_section_controller.h"
#include "features/settings/sections/audio_input_section_controller.h"
#include "features/settings/sections/transcription_section_controller.h"
#include "features/settings/widgets/parakeet_model_manager_controller.h"
#include "features/settings/widgets/whisper_model_manager_controller.h"
#include "features/settings/utils/data_transfer_controller.h"
#include "features/settings/widgets/api_key_field_list_model.h"
#include "features/settings/widgets/api_key_wizard_controller.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {

// Reduces the test result to yes or no. As a free function it keeps its arguments in the coroutine
// frame; a capturing lambda written as the coroutine would read its captures from a closure that
// may be gone after the wait. The service is not owned here and must outlive the test.
QCoro::Task<bool> testKeyWith(LLMService* service, LLMProvider provider, QString key) {
    auto testing = service->testApiKey(provider, key);
    const ApiKeyTestResult result = co_await testing;
    co_return result.isValid();
}

// The client lives in the frame, so that a sheet closed meanwhile leaves it whole.
QCoro::Task<QList<LLMModel>> discoverWith(std::shared_ptr<LLMService> service, LLMProvider provider) {
    auto discovering = service->discoverModels(provider);
    co_return co_await discovering;
}

QCoro::Task<void> recountWith(AppDatabase* database) {
    auto recounting = database->recalculateAllTagUsageCounts();
    co_await recounting;
}

}  // namespace

// `settings` and `l10n` are dereferenced in the initializer list, so they must not be null, and
// they must outlive this object, which keeps references to them. deps_ has to stay declared before
// those references, since members are initialized in the order of declaration and the references
// are read from deps_.
SettingsScreenController::SettingsScreenController(Dependencies dependencies,
                                                   std::optional<SettingsSection> initialSection, QObject* parent)
    : QObject(parent),
      deps_(std::move(dependencies)),
      settings_(*deps_.settings),
      l10n_(*deps_.l10n),
      initialSection_(initialSection) {
    apiKeys_ = std::make_unique<ApiKeyFieldListModel>(settings_, l10n_);
    llm_ = std::make_unique<LlmModelSelectorsController>(settings_, deps_.discoverModels, l10n_);
    cleanup_ = std::make_unique<CleanupSectionsController>(settings_, l10n_);
    display_ = std::make_unique<DisplaySectionsController>(settings_, l10n_, deps_.switchLocale);
    if (deps_.writingStyles) {
        writingStyles_ = std::make_unique<WritingStylesSectionController>(*deps_.writingStyles, &l10n_);
        connect(writingStyles_.get(), &WritingStylesSectionController::message, this, &SettingsScreenController::show);
    }
    TranscriptionSectionController::Dependencies transcriptionDeps;
    // Each of these functions is set only when its engine was given and stays empty otherwise.
    // They capture the engine's pointer and not this object.
    if (WhisperBridge* bridge = deps_.whisperBridge)
        transcriptionDeps.whisperPath = [bridge](WhisperModel model) { return bridge->getPath(model); };
    if (ParakeetService* parakeet = deps_.parakeet)
        transcriptionDeps.parakeetInstalled = [parakeet] { return parakeet->isInstalled(); };
    transcriptionDeps.whisperRuntimeAvailable = deps_.whisperRuntimeAvailable;
    transcription_ = std::make_unique<TranscriptionSectionController>(settings_, l10n_, std::move(transcriptionDeps));
    // The signal's third argument is dropped, so show() runs with its default duration of 0.
    connect(transcription_.get(), &TranscriptionSectionController::message, this,
            [this](const QString& text, const QString& kind, int) { show(text, kind); });
    // Taken before the connection below, so that onSettingsChanged() can tell the step from
    // loading to loaded. If the state is already loaded here, the first change sends no field
    // reset.
    wasLoading_ = settings_.state().isLoading;
    connect(&settings_, &SettingsController::stateChanged, this, &SettingsScreenController::onSettingsChanged);
    // `this` as the context object ends the connection when the screen goes, which matters because
    // the settings state lives on and can still report failures.
    connect(&settings_, &SettingsController::failed, this, [this](std::exception_ptr error) {
        show(l10n_.current().error(shownErrorText(l10n_.current(), error)), QStringLiteral("error"));
    });
    // groups() builds its titles in the current language at each call, so the view only has to be
    // told to read them again.
    connect(&l10n_, &L10nScope::languageChanged, this, &SettingsScreenController::textsChanged);
}

// Defined here because the unique_ptr members hold types that the header only forward-declares,
// and deleting them needs the full definitions.
SettingsScreenController::~SettingsScreenController() = default;

// Fills the dependencies from the container. Many of them are pointers to its services or lambdas
// that hold such pointers, so the container must outlive the returned object. The clipboard and
// browser functions are not set here and reach the key wizards empty.
std::unique_ptr<SettingsScreenController> SettingsScreenController::fromContainer(
    ProviderContainer& container, L10nScope& l10n, std::optional<SettingsSection> initialSection,
    LocaleSwitch switchLocale, QString versionText) {
    // The lambdas that capture this pointer ask the container for their service when they are
    // called, not while the screen is being built.
    ProviderContainer* c = &container;
    Dependencies deps;
    deps.settings = &container.read(settingsProvider);
    deps.l10n = &l10n;
    deps.testKey = [c](LLMProvider provider, QString key) {
        return testKeyWith(&c->read(llmServiceProvider), provider, std::move(key));
    };
    // A fresh client per editor opening, as the list belongs to that opening.
    deps.discoverModels = [c](LLMProvider provider) {
        return discoverWith(std::shared_ptr<LLMService>(LlmClients::make(*c)), provider);
    };
    deps.recalculateTagUsage = [c] { return recountWith(&c->read(appDatabaseProvider)); };
    deps.writingStyles = &container.read(writingStyleRepositoryProvider);
    deps.dataTransfer = DataTransferController::fromContainer(container, l10n);
    deps.versionText = std::move(versionText);
    deps.switchLocale = std::move(switchLocale);
    deps.settingsService = &container.read(settingsServiceProvider);
    deps.whisperBridge = &container.read(whisperBridgeProvider);
    WhisperBridge* bridge = deps.whisperBridge;
    deps.whisperRuntimeAvailable = [bridge] { return bridge->runtimeAvailable(); };
    deps.modelDownloads = &container.read(modelDownloadServiceProvider);
    deps.parakeet = &ParakeetService::instance();
    // One object answers both questions. The two lambdas share its ownership, and their copies in
    // a download flow keep it alive as well.
    auto networkState = std::make_shared<NetworkService>();
    deps.isOnWifi = [networkState] { return networkState->isOnWifi(); };
    deps.isOnMobileData = [networkState] { return networkState->isOnMobileData(); };
    deps.recorder = &container.read(audioRecorderServiceProvider);
    deps.outputDevices = &AudioOutputSectionController::systemOutputs;
    deps.network = &container.read(networkAccessManagerProvider);
    deps.elevenLabsBase = container.read(serviceEndpointsProvider).speechToText.elevenLabsBaseUrl;
    SettingsService* store = deps.settingsService;
    // A factory and not a finished player: the settings store is handed over each time a player is
    // made, not once while the screen is built.
    deps.previewPlayer = [store]() -> std::unique_ptr<AudioPlayerPlatform> {
        return QtAudioPlayerPlatform::onChosenOutput(*store);
    };
    TtsService* tts = &container.read(ttsServiceProvider);
    deps.resolvedTtsProvider = [tts] { return tts->getProvider(); };
    deps.clearTtsProviderCache = [tts] { tts->clearProviderCache(); };
    deps.tts = tts;
    return std::make_unique<SettingsScreenController>(std::move(deps), initialSection);
}

// These getters are defined here because turning the section controllers into QObject pointers
// needs their full types. The objects stay owned by this screen or its dependencies.
QObject* SettingsScreenController::settingsObject() const { return &settings_; }
QObject* SettingsScreenController::apiKeysObject() const { return apiKeys_.get(); }
QObject* SettingsScreenController::llmObject() const { return llm_.get(); }
QObject* SettingsScreenController::cleanupObject() const { return cleanup_.get(); }
QObject* SettingsScreenController::displayObject() const { return display_.get(); }
// Null when no writing-style repository was given, as the constructor then makes no such section.
QObject* SettingsScreenController::writingStylesObject() const { return writingStyles_.get(); }
QObject* SettingsScreenController::dataTransferObject() const { return deps_.dataTransfer.get(); }
QObject* SettingsScreenController::transcriptionObject() const { return transcription_.get(); }

// Null when one of the three services is missing. Otherwise the manager is a child of this object,
// so it is deleted with the screen at the latest, even if dispose() is never called for it.
QObject* SettingsScreenController::makeWhisperManager() {
    if (!deps_.settingsService || !deps_.modelDownloads || !deps_.whisperBridge) return nullptr;
    auto* manager = new WhisperModelManagerController(*deps_.settingsService, *deps_.modelDownloads,
                                                      *deps_.whisperBridge, l10n_, this);
    connect(manager, &WhisperModelManagerController::message, this,
            [this](const QString& text, const QString& kind, int) { show(text, kind); });
    // Opened after the connection, so that a message sent during open() reaches the page.
    manager->open();
    return manager;
}

QObject* SettingsScreenController::makeParakeetManager() {
    if (!deps_.parakeet) return nullptr;
    return ParakeetModelManagerController::forService(*deps_.parakeet, l10n_, this);
}

// Has no null result: services that were not given are passed on as null pointers or empty
// functions. The entries are copied and not moved out of deps_, because the next call needs them
// again.
QObject* SettingsScreenController::makeModelDownload() {
    WhisperModelDownloadController::Dependencies d;
    d.settings = deps_.settingsService;
    d.settingsController = &settings_;
    d.downloads = deps_.modelDownloads;
    d.bridge = deps_.whisperBridge;
    d.whisperRuntimeAvailable = deps_.whisperRuntimeAvailable;
    d.l10n = &l10n_;
    d.isOnWifi = deps_.isOnWifi;
    d.isOnMobileData = deps_.isOnMobileData;
    auto* flow = new WhisperModelDownloadController(std::move(d), this);
    connect(flow, &WhisperModelDownloadController::message, this,
            [this](const QString& text, const QString& kind, int) { show(text, kind); });
    return flow;
}

QObject* SettingsScreenController::makeAudioInput() {
    return deps_.recorder ? new AudioInputSectionController(*deps_.recorder, settings_, l10n_, this) : nullptr;
}

QObject* SettingsScreenController::makeAudioOutput() {
    return new AudioOutputSectionController(deps_.outputDevices, settings_, l10n_, this);
}

QObject* SettingsScreenController::makeAssistant() {
    // groups() marks the assistant group as built under this same condition; the two must be
    // changed together.
    if (!deps_.network || !deps_.settingsService) return nullptr;
    auto picker = std::make_unique<TtsVoicePickerController>(*deps_.network, deps_.elevenLabsBase, deps_.previewPlayer);
    AssistantSectionController::Dependencies d;
    d.settings = deps_.settingsService;
    d.resolvedProvider = deps_.resolvedTtsProvider;
    d.clearProviderCache = deps_.clearTtsProviderCache;
    d.speech = deps_.tts;
    // A function and not a reference to the texts: current() is asked at each use, so the section
    // follows a change of language.
    d.texts = [this]() -> const L10n& { return l10n_.current(); };
    auto* section = new AssistantSectionController(std::move(d), std::move(picker), this);
    connect(section, &AssistantSectionController::message, this,
            [this](const QString& text, const QString& kind) { show(text, kind); });
    return section;
}

void SettingsScreenController::dispose(QObject* section) {
    // Accepts only objects whose parent is this screen. Null and objects owned elsewhere are
    // ignored, so a wrong call cannot delete a foreign object.
    if (!section || section->parent() != this) return;
    // deleteLater() destroys the section only when control is back in the event loop, so the audio
    // input is released and the Whisper manager marked as hidden right away.
    if (auto* input = qobject_cast<AudioInputSectionController*>(section)) input->release();
    if (auto* manager = qobject_cast<WhisperModelManagerController*>(section)) manager->setShown(false);
    section->deleteLater();
}

QString SettingsScreenController::initialSectionName() const {
    return initialSection_ ? settingsSectionName(*initialSection_) : QString();
}

QVariantList SettingsScreenController::groups() const {
    QVariantList rows;
    // Each group is taken as a copy, because `built` is rewritten below to agree with
    // makeAssistant() and makeAudioInput(), which return null in the same cases.
    for (SettingsGroup g : SettingsGroup::all(l10n_.current(), initialSection_)) {
        // These two need services that a screen made without them lacks.
        if (g.key == QStringLiteral("assistant")) g.built = deps_.network && deps_.settingsService;
        if (g.key == QStringLiteral("audio")) g.built = deps_.recorder != nullptr;
        rows.append(QVariantMap{{QStringLiteral("key"), g.key},
                                {QStringLiteral("title"), g.title},
                                {QStringLiteral("subtitle"), g.subtitle},
                                {QStringLiteral("icon"), g.icon},
                                {QStringLiteral("accent"), g.accent},
                                {QStringLiteral("initiallyExpanded"), g.initiallyExpanded},
                                {QStringLiteral("built"), g.built}});
    }
    return rows;
}

bool SettingsScreenController::loading() const { return settings_.state().isLoading; }
bool SettingsScreenController::dirty() const { return settings_.state().hasUnsavedChanges(); }

bool SettingsScreenController::transcriptionHasKey() const {
    return TranscriptionSectionController::hasApiKey(settings_.state());
}

// Compares the new state with the previous one. For isLoading values of true, true, false, false,
// only the third call sends fieldTextsReset(), and it does so before stateChanged().
void SettingsScreenController::onSettingsChanged() {
    const bool loadingNow = settings_.state().isLoading;
    // The first state after loading fills the fields, once.
    if (wasLoading_ && !loadingNow) emit fieldTextsReset();
    wasLoading_ = loadingNow;
    emit stateChanged();
}

// The one place that emits message(). While the page is not shown a text is dropped, not kept for
// later, so the result of a save that ends after the view has gone does not appear.
void SettingsScreenController::show(const QString& text, const QString& kind, int durationMs) {
    if (shown_) emit message(text, kind, durationMs);
}

// ---- Key fields ------------------------------------------------------------------------

QString SettingsScreenController::fieldText(const QString& keyId) const {
    // An id that matches no service gives an empty text here and leaves the fields unchanged in
    // the edit, clear and toggle methods below.
    const auto service = ApiKeyProvider::serviceFromId(keyId);
    return service ? ApiKeyFieldListModel::fieldText(settings_.state(), *service) : QString();
}

// No fieldTextsReset() here, since the text comes from the field itself.
void SettingsScreenController::editKey(const QString& keyId, const QString& text) {
    if (const auto service = ApiKeyProvider::serviceFromId(keyId)) apiKeys_->edit(*service, text);
}

void SettingsScreenController::clearKey(const QString& keyId) {
    const auto service = ApiKeyProvider::serviceFromId(keyId);
    if (!service) return;
    apiKeys_->clear(*service);
    // The change did not come from typing, so the field has to be told to read its now changed
    // text.
    emit fieldTextsReset();
}

void SettingsScreenController::toggleKeyShown(const QString& keyId) {
    if (const auto service = ApiKeyProvider::serviceFromId(keyId)) apiKeys_->toggleShown(*service);
}

// Collects what one key field's wizard needs and returns the wizard as a child of this object, or
// null for an unknown id. `fromTranscription` affects only the instructions.
ApiKeyWizardController* SettingsScreenController::makeKeyWizard(const QString& keyId, bool fromTranscription) {
    const auto service = ApiKeyProvider::serviceFromId(keyId);
    if (!service) return nullptr;
    const ApiKeyProvider& provider = ApiKeyProvider::of(*service);
    L10nScope* l10n = &l10n_;
    ApiKeyWizardController::Options options;
    options.providerName = provider.displayName;
    options.keyPageUrl = provider.keyPageUrl;
    options.keyHint = provider.hint();
    // The provider is captured by value and the language scope by pointer, so the instructions
    // outlive this call and come in the language that is current when they are asked for.
    options.instructions = [provider, l10n, fromTranscription] {
        return provider.instructions(l10n->current(), fromTranscription);
    };
    // Only a provider that names a language-model provider to test as gets a tester, and only if a
    // test function was given. The function is copied, so the tester does not reach through this
    // object.
    if (provider.testAs && deps_.testKey) {
        const LLMProvider testAs = *provider.testAs;
        KeyTest test = deps_.testKey;
        options.tester = [test, testAs](QString key) { return test(testAs, std::move(key)); };
    }
    const LifeToken alive = guard_.token();
    SettingsScreenController* const self = this;
    // The token is tested before `self` is used, so the callback does nothing once the screen has
    // ended.
    options.keySaved = [alive, self, keyId](const QString& key) {
        if (!alive) return;
        // Tested and accepted: stored at once, as the wizard's "Save and test" says, so
        // the field shows it as saved; a failed write is reported by the controller.
        self->settings_.storeKey(keyId, key);
        emit self->fieldTextsReset();
    };
    options.readClipboard = deps_.readClipboard;
    options.openUrl = deps_.openUrl;
    // The last wizard's sheet may still be drawing its close: that wizard goes only when
    // the next one comes.
    if (lastWizard_) lastWizard_->deleteLater();
    auto* wizard = new ApiKeyWizardController(std::move(options), l10n_, this);
    // A QPointer turns null by itself when its object is destroyed, so the deleteLater() above
    // cannot hit a wizard that has already gone.
    lastWizard_ = wizard;
    return wizard;
}

void SettingsScreenController::openKeyWizard(const QString& keyId) {
    if (ApiKeyWizardController* wizard = makeKeyWizard(keyId, false)) emit wizardOpened(wizard);
}

void SettingsScreenController::openTranscriptionKeyWizard() {
    QString keyId;
    // The strings are field ids that makeKeyWizard() looks up, so their spelling counts: the
    // provider elevenlabs has the field "elevenLabs". An id that is not found would open nothing.
    switch (settings_.state().selectedProvider) {
    case TranscriptionProvider::openai: keyId = QStringLiteral("openai"); break;
    case TranscriptionProvider::elevenlabs: keyId = QStringLiteral("elevenLabs"); break;
    case TranscriptionProvider::groq: keyId = QStringLiteral("groq"); break;
    default: return;  // the local engines and none need no key
    }
    if (ApiKeyWizardController* wizard = makeKeyWizard(keyId, true)) emit wizardOpened(wizard);
}

// ---- Save and leave --------------------------------------------------------------------

void SettingsScreenController::save() {
    // QCoro starts the coroutine at the call and lets it run on after its Task is destroyed, so
    // `running` need not be kept. The outcome arrives through busyChanged() and message().
    auto running = runSave();
    Q_UNUSED(running);
}

// Stores the keys first, then the four choices one after another, and switches the running
// language last. An exception skips all later steps, and nothing here undoes the steps already
// done.
QCoro::Task<void> SettingsScreenController::runSave() {
    // saving_ is set before the first wait, so a second call during a save returns here and two
    // sequences never overlap.
    if (!shown_ || saving_) co_return;
    const LifeToken alive = guard_.token();
    // The steps inside the try block work on these local copies, so closing the screen during a
    // wait does not stop the rest from being stored.
    SettingsController* settings = &settings_;
    const LocaleSwitch switchLocale = deps_.switchLocale;
    saving_ = true;
    emit busyChanged();

    // Read before anything is stored, because setAppLanguage() may move the original on to the new
    // choice and a later comparison would find no difference. With "en" before and "de" selected
    // the views are switched; with "de" on both sides they are left alone.
    const std::optional<QString> languageBefore = settings->state().originalAppLanguage;
    QString failure;
    try {
        auto savingKeys = settings->saveApiKeys();
        co_await savingKeys;
        // The choices that count as unsaved, stored again from the state after the keys.
        const SettingsState s = settings->state();
        // All four setters take their values from the one snapshot, so a choice changed during a
        // wait does not get mixed into this save.
        auto provider = settings->setTranscriptionProvider(s.selectedProvider);
        co_await provider;
        auto autoTranscribe = settings->setAutoTranscribe(s.autoTranscribe);
        co_await autoTranscribe;
        auto language = settings->setTranscriptionLanguage(s.selectedTranscriptionLanguage);
        co_await language;
        auto appLanguage = settings->setAppLanguage(s.selectedAppLanguage);
        co_await appLanguage;
        if (s.selectedAppLanguage != languageBefore) switchLocale(s.selectedAppLanguage);
    } catch (...) {
        // The log gets the exception's own text passed through Logger::sanitize(), while the user
        // gets the text made for the current language. After the block, an empty `failure` means
        // success.
        qDebug().noquote() << Logger::sanitize(QStringLiteral("[Settings] Error saving settings: ") +
                                               exceptionText(std::current_exception()));
        failure = shownErrorText(l10n_.current(), std::current_exception());
    }
    if (!alive) co_return;
    // Cleared before the outcome is looked at, so that it happens after a failure too; otherwise
    // no further save could start.
    saving_ = false;
    emit busyChanged();
    if (!failure.isEmpty()) {
        show(l10n_.current().error(failure), QStringLiteral("error"));
        co_return;
    }
    // A saved key leaves its field: from now on it shows only as the masked hint.
    emit fieldTextsReset();
    show(l10n_.current().settingsSaved(), QStringLiteral("info"));
}

// With unsaved changes this only asks. leaveApproved() then waits until answerLeave() brings back
// "save" or "discard".
void SettingsScreenController::requestLeave() {
    if (!dirty()) {
        emit leaveApproved();
        return;
    }
    emit leaveDialogRequested();
}

void SettingsScreenController::answerLeave(const QString& choice) {
    auto running = runLeaveAnswer(choice);
    Q_UNUSED(running);
}

QCoro::Task<void> SettingsScreenController::runLeaveAnswer(QString choice) {
    // Discarding needs no wait: the state is reverted first, then the fields read it again, and
    // only then may the page close.
    if (choice == QLatin1String("discard")) {
        settings_.revert();
        emit fieldTextsReset();
        emit leaveApproved();
        co_return;
    }
    if (choice != QLatin1String("save")) co_return;
    // runSave() also returns normally when the screen has ended during its waits, so this
    // coroutine needs a token of its own before it emits.
    const LifeToken alive = guard_.token();
    SettingsScreenController* const self = this;
    auto saving = runSave();
    co_await saving;
    // Leaves after a failed save too: its message has been shown, and the edits stay
    // in the settings state for the next visit.
    if (alive) emit self->leaveApproved();
}

// ---- Delete all keys and the recount ---------------------------------------------------

void SettingsScreenController::deleteAllKeys() {
    auto running = runDeleteAllKeys();
    Q_UNUSED(running);
}

QCoro::Task<void> SettingsScreenController::runDeleteAllKeys() {
    const LifeToken alive = guard_.token();
    // The deletion is done by the settings controller, which outlives the screen; closing the page
    // during the wait only drops the report.
    SettingsController* settings = &settings_;
    QString failure;
    try {
        auto clearing = settings->clearAllApiKeys();
        co_await clearing;
    } catch (...) {
        failure = loggedErrorText(l10n_.current(), std::current_exception(), QStringLiteral("[Settings] Deleting the API keys"));
    }
    if (!alive) co_return;
    // After a failure the fields are left as they are, and only the error is shown.
    if (!failure.isEmpty()) {
        show(l10n_.current().error(failure), QStringLiteral("error"));
        co_return;
    }
    // The fields still show their old texts at this point and must read the emptied state.
    emit fieldTextsReset();
    show(l10n_.current().apiKeysDeleted(), QStringLiteral("error"));
}

void SettingsScreenController::recalculateTagUsage() {
    auto running = runRecount();
    Q_UNUSED(running);
}

QCoro::Task<void> SettingsScreenController::runRecount() {
    // Returns without a message when no recount function was given or a recount is still running.
    if (recounting_ || !deps_.recalculateTagUsage) co_return;
    const LifeToken alive = guard_.token();
    // Set before the first wait, so a second request in the meantime is turned away above;
    // busyChanged() lets the view show the work.
    recounting_ = true;
    emit busyChanged();
    QString failure;
    try {
        auto recounting = deps_.recalculateTagUsage();
        co_await recounting;
    } catch (...) {
        failure = loggedErrorText(l10n_.current(), std::current_exception(), QStringLiteral("[Settings] Recounting the tags"));
    }
    if (!alive) co_return;
    // Reset after success and failure alike, as a flag left standing would block each later
    // recount of this screen.
    recounting_ = false;
    emit busyChanged();
    if (failure.isEmpty())
        show(l10n_.current().recalculationComplete(), QStringLiteral("success"));
    else
        show(l10n_.current().error(failure), QStringLiteral("error"));
}

}  // namespace quillora
