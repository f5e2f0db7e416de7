/*
 * Keeps the assistant's settings in memory, announces a change at once through `changed` and
 * queues the matching writes. Setters update the members first and then pass closures to store(),
 * where one drainWrites() loop awaits them in order. A provider switch also queues the reading
 * back of the voice remembered for the new engine, and the voice sample waits until the queue is
 * empty. The loading, draining, restoring and preview coroutines hold a token from guard_ and test
 * it after waiting, because the controller may be destroyed in the meantime.
 */
#include "features/settings/sections/assistant_section_controller.h"


#include "core/services/settings/settings_service.h"
#include "core/services/tts/tts_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "features/settings/sections/tts_voice_picker_controller.h"
#include "l10n/l10n.h"
#include "core/utils/signal_wait.h"

namespace quillora {

namespace {
const QString kElevenLabs = QStringLiteral("elevenlabs");
const QString kOpenAi = QStringLiteral("openai");

QVariantMap agentOf(const QString& name, const QString& id) {
    return {{QStringLiteral("name"), name}, {QStringLiteral("id"), id}};
}
}  // namespace

// A voice picked in the list takes the same path as a direct setTtsVoice() call. Loading starts
// here and is not awaited: the task runs on by itself, and `loading` stays true until the reads
// are done.
AssistantSectionController::AssistantSectionController(Dependencies deps,
                                                       std::unique_ptr<TtsVoicePickerController> picker, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), picker_(std::move(picker)) {
    connect(picker_.get(), &TtsVoicePickerController::chosen, this, &AssistantSectionController::setTtsVoice);
    if (deps_.speech)
        connect(deps_.speech, &TtsService::speakingStream, this, [this](bool speaking) {
            // The stream may repeat a value; only a real change is announced.
            if (previewPlaying_ == speaking) return;
            previewPlaying_ = speaking;
            emit changed();
        });
    auto loading = loadSettings();
    Q_UNUSED(loading);
}

// Ends the tokens, so a coroutine that resumes later leaves before it touches a member.
AssistantSectionController::~AssistantSectionController() { guard_.end(); }

// A fixed engine wins over the resolved one: "openai" stays "openai" whatever was resolved, while
// "auto" with TtsProvider::elevenlabs gives "elevenlabs". With neither, the result is empty.
QString AssistantSectionController::effectiveProviderFor(const QString& preference, std::optional<TtsProvider> resolved) {
    if (preference == kElevenLabs || preference == kOpenAi) return preference;
    if (resolved == TtsProvider::elevenlabs) return kElevenLabs;
    if (resolved == TtsProvider::openai) return kOpenAi;
    return QString();
}

QObject* AssistantSectionController::voicePickerObject() const { return picker_.get(); }

QVariantList AssistantSectionController::agentRows() const {
    QVariantList rows;
    for (int i = 0; i < agents_.size(); ++i) {
        // A copy of the agent's map, so that the "active" flag reaches the view but never the
        // stored list.
        QVariantMap row = agents_.at(i);
        row.insert(QStringLiteral("active"), i == active_);
        rows.append(row);
    }
    return rows;
}

QVariantList AssistantSectionController::modelEntries() const {
    const QList<QPair<QString, QString>> models{{"eleven_flash_v2_5", "Flash v2.5 (fast)"},
                                                {"eleven_multilingual_v2", "Multilingual v2 (quality)"},
                                                {"eleven_turbo_v2_5", "Turbo v2.5"},
                                                {"eleven_monolingual_v1", "Monolingual v1"}};
    QVariantList rows;
    for (const auto& [id, label] : models) rows.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}});
    return rows;
}

void AssistantSectionController::syncPicker() {
    const QString effective = effectiveProvider();
    // Without an effective engine the picker keeps its former parameters.
    if (!effective.isEmpty()) picker_->setParameters(effective, elevenLabsKey_, voiceId_);
}

QCoro::Task<void> AssistantSectionController::loadSettings() {
    const LifeToken alive = guard_.token();
    SettingsService* s = deps_.settings;
    try {
        if (!s) throw std::runtime_error("No settings store");
        // Everything is read into locals first and copied to the members after the last wait. A
        // read that throws halfway therefore leaves the members as they were, not half replaced.
        QList<QVariantMap> agents = co_await s->getElevenLabsAgents();
        const int active = co_await s->getElevenLabsActiveAgentIndex();
        const QString mode = co_await s->getAssistantMode();
        const QString preference = co_await s->getTtsProvider();
        const std::optional<QString> voice = co_await s->getTtsVoiceId();
        const std::optional<QString> voiceLabel = co_await s->getTtsVoiceLabel();
        const std::optional<QString> key = co_await s->getElevenLabsApiKey();
        // A store that holds a single agent id but no list is carried over: the id becomes a
        // one-entry list named "Default", which is written back so that the next load finds it.
        if (agents.isEmpty()) {
            const std::optional<QString> single = co_await s->getElevenLabsAgentId();
            if (single && !single->isEmpty()) {
                agents.append(agentOf(QStringLiteral("Default"), *single));
                co_await s->setElevenLabsAgents(agents);
            }
        }
        std::optional<TtsProvider> resolved;
        if (deps_.resolvedProvider) resolved = co_await deps_.resolvedProvider();
        if (!alive) co_return;
        agents_ = agents;
        // Fits a stored index to the list: with three agents, 5 becomes 2 and -1 becomes 0. The
        // empty case is handled apart because std::clamp needs an upper bound not below the lower
        // one, and here it would be -1.
        active_ = agents.isEmpty() ? 0 : std::clamp(active, 0, static_cast<int>(agents.size()) - 1);
        mode_ = mode;
        preference_ = preference;
        voiceId_ = voice;
        voiceLabel_ = voiceLabel.value_or(QString());
        elevenLabsKey_ = key;
        resolved_ = resolved;
    } catch (...) {
        if (!alive) co_return;
        Logger::print(QStringLiteral("[AssistantSection] Error loading settings: ") + exceptionText(std::current_exception()));
    }
    // Also reached after a failed load, so the view leaves its loading state and shows the values
    // it has.
    loading_ = false;
    emit changed();
    syncPicker();
    // The model is read in its own try block, so a failure above does not prevent it and a failure
    // here does not undo the settings already shown.
    try {
        QString model;
        if (s) model = co_await s->getTtsModelId();
        if (!alive) co_return;
        modelId_ = model;
    } catch (...) {
        if (!alive) co_return;
    }
    modelLoading_ = false;
    emit changed();
}

// Starts a drain only when none is running. Otherwise the running loop picks up the new entry,
// which keeps two writes from overlapping.
void AssistantSectionController::store(std::function<QCoro::Task<void>()> write) {
    writes_.append(std::move(write));
    if (!writing_) {
        auto task = drainWrites();
        Q_UNUSED(task);
    }
}

QCoro::Task<void> AssistantSectionController::drainWrites() {
    const LifeToken alive = guard_.token();
    writing_ = true;
    // `alive` is tested first because writes_ is gone once the controller is destroyed; entries
    // still queued then are dropped. A write that throws is logged and the loop goes on with the
    // next one.
    while (alive && !writes_.isEmpty()) {
        auto write = writes_.takeFirst();
        try {
            co_await write();
        } catch (...) {
            if (alive)
                Logger::print(QStringLiteral("[AssistantSection] Storing failed: ") + exceptionText(std::current_exception()));
        }
    }
    if (!alive) co_return;
    writing_ = false;
    emit writesSettled();
}

QCoro::Task<void> AssistantSectionController::settled() {
    // With an idle queue no writesSettled would come, so waiting without this check could last
    // forever.
    if (writing_) co_await SignalWait(this, &AssistantSectionController::writesSettled);
}

void AssistantSectionController::setAssistantMode(const QString& mode) {
    mode_ = mode;
    emit changed();
    SettingsService* s = deps_.settings;
    store([s, mode] { return s->setAssistantMode(mode); });
}

void AssistantSectionController::setTtsProvider(const QString& provider) {
    if (provider.isEmpty()) return;
    SettingsService* s = deps_.settings;
    // A voice chosen before engines kept their own is kept for the engine it was chosen for.
    const QString before = effectiveProvider();
    // Must run before preference_ changes, since effectiveProvider() is derived from it. Going
    // from "openai" to "elevenlabs", the current voice is filed under "openai".
    if (!before.isEmpty() && voiceId_) {
        const QString id = *voiceId_, label = voiceLabel_;
        store([s, before, id, label] { return s->rememberTtsVoice(before, id, label); });
    }
    preference_ = provider;
    // The stored voice belongs to one engine; another engine gets its own remembered voice.
    voiceId_.reset();
    emit changed();
    syncPicker();
    store([s, provider] { return s->setTtsProvider(provider); });
    if (deps_.clearProviderCache) deps_.clearProviderCache();
    const QString after = effectiveProvider();
    // Queued behind the rememberTtsVoice() write above, so a quick switch there and back reads a
    // voice that has already been stored.
    store([this, after] { return restoreVoiceFor(after); });
}

// `provider` is taken by value, as a reference could dangle once the coroutine suspends.
QCoro::Task<void> AssistantSectionController::restoreVoiceFor(QString provider) {
    const LifeToken alive = guard_.token();
    SettingsService* s = deps_.settings;
    std::optional<QString> id, label;
    if (!provider.isEmpty()) {
        id = co_await s->getRememberedTtsVoiceId(provider);
        label = co_await s->getRememberedTtsVoiceLabel(provider);
    }
    if (!alive) co_return;
    // Chosen meanwhile (a tap in the list, or another provider): that choice stands.
    if (voiceId_ || effectiveProvider() != provider) co_return;
    voiceId_ = id;
    voiceLabel_ = id ? label.value_or(QString()) : QString();
    emit changed();
    syncPicker();
    // With nothing remembered, empty strings replace the stored voice, so the former engine's
    // voice does not stay in the store beside the new provider. Both writes are awaited inside
    // this queue entry and so finish before any write queued later. They use locals only, which is
    // why no further token test follows.
    const QString storedId = id.value_or(QString()), storedLabel = voiceLabel_;
    co_await s->setTtsVoiceId(storedId);
    co_await s->setTtsVoiceLabel(storedLabel);
}

// An empty id means no chosen voice. The id and label are stored as the current voice and, when an
// engine is in effect, also under that engine's name, where restoreVoiceFor() looks them up.
void AssistantSectionController::setTtsVoice(const QString& id, const QString& label) {
    voiceId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    voiceLabel_ = label;
    emit changed();
    syncPicker();
    SettingsService* s = deps_.settings;
    store([s, id] { return s->setTtsVoiceId(id); });
    store([s, label] { return s->setTtsVoiceLabel(label); });
    const QString engine = effectiveProvider();
    if (!engine.isEmpty()) store([s, engine, id, label] { return s->rememberTtsVoice(engine, id, label); });
}

void AssistantSectionController::togglePreview() {
    // A request counts as a stop from the moment a sample is being prepared, not just once it is
    // heard. The flags are not cleared here: speakingStream resets previewPlaying_ and
    // playPreview() resets previewBusy_.
    if (previewPlaying_ || previewBusy_) {
        if (deps_.speech) {
            auto stopping = deps_.speech->stopSpeaking();
            Q_UNUSED(stopping);
        }
        return;
    }
    auto playing = playPreview();
    Q_UNUSED(playing);
}

QCoro::Task<bool> AssistantSectionController::playPreview() {
    const LifeToken alive = guard_.token();
    // A second call during preparation returns false without a message, as the first call reports
    // its own outcome.
    if (!deps_.speech || !deps_.texts || previewBusy_) co_return false;
    previewBusy_ = true;
    emit changed();
    // The service reads the provider and the voice from the store when it speaks.
    co_await settled();
    if (!alive) co_return false;
    const QString sample = deps_.texts().ttsVoicePreviewSample();
    bool spoken = false;
    try {
        auto speaking = deps_.speech->speak(sample);
        spoken = co_await speaking;
    } catch (...) {
        if (alive)
            Logger::print(QStringLiteral("[AssistantSection] Voice sample failed: ") + exceptionText(std::current_exception()));
    }
    if (!alive) co_return spoken;
    // Reached after success, refusal and exception alike, so the busy state cannot stick while the
    // controller lives.
    previewBusy_ = false;
    emit changed();
    if (spoken) co_return spoken;
    // Told by why it failed, in the language of the moment; a failure without a known cause
    // gets the general sentence.
    const L10n texts = deps_.texts();
    const auto& failure = deps_.speech->lastFailure();
    emit message(failure ? failure->text(texts) : texts.ttsVoicePreviewFailed(), QStringLiteral("error"));
    co_return spoken;
}

// Copies the list and index now, because the closures run later and agents_ may have changed by
// then. The active agent's id goes to the single-id setting as well.
void AssistantSectionController::saveAgents() {
    SettingsService* s = deps_.settings;
    const QList<QVariantMap> agents = agents_;
    const int active = active_;
    store([s, agents] { return s->setElevenLabsAgents(agents); });
    store([s, active] { return s->setElevenLabsActiveAgentIndex(active); });
    if (active >= 0 && active < agents.size()) {
        const QString id = agents.at(active).value(QStringLiteral("id")).toString();
        store([s, id] { return s->setElevenLabsAgentId(id); });
    }
}

void AssistantSectionController::setActiveAgent(int index) {
    if (index < 0 || index >= agents_.size()) return;
    active_ = index;
    emit changed();
    saveAgents();
}

bool AssistantSectionController::addAgent(const QString& name, const QString& id) {
    const QString n = name.trimmed(), i = id.trimmed();
    if (n.isEmpty() || i.isEmpty()) return false;
    agents_.append(agentOf(n, i));
    // The first agent in an empty list becomes the active one without a separate choice.
    if (agents_.size() == 1) active_ = 0;
    emit changed();
    saveAgents();
    return true;
}

bool AssistantSectionController::editAgent(int index, const QString& name, const QString& id) {
    const QString n = name.trimmed(), i = id.trimmed();
    // An index outside the list returns true, which lets the dialog close: there is no entry left
    // to correct. This is tested before the blank check, so blank texts matter only for an
    // existing agent.
    if (index < 0 || index >= agents_.size()) return true;
    if (n.isEmpty() || i.isEmpty()) return false;
    agents_[index] = agentOf(n, i);
    emit changed();
    saveAgents();
    return true;
}

void AssistantSectionController::removeAgent(int index) {
    if (index < 0 || index >= agents_.size()) return;
    agents_.removeAt(index);
    // The same agent stays active when one listed before it goes.
    if (index < active_) --active_;
    // Needed when the active agent was the last in the list. With A, B, C and C active, removing A
    // gives index 1, still C; removing C instead gives index 1, now B. Removing the sole agent
    // gives 0.
    if (active_ >= agents_.size()) active_ = std::max(0, static_cast<int>(agents_.size()) - 1);
    emit changed();
    saveAgents();
}

void AssistantSectionController::submitModelId(const QString& text) {
    if (text.isEmpty()) return;
    modelId_ = text;
    emit changed();
    SettingsService* s = deps_.settings;
    store([s, text] { return s->setTtsModelId(text); });
}

}  // namespace quillora
