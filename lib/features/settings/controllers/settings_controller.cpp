/*
 * Holds the settings shown on screen as one SettingsState value and keeps it in step with the
 * store. A setter for a single setting builds a state change and a matching store write and hands
 * both to update(), which shows the change at once and undoes it when the write throws. API key
 * edits instead stay in the state until they are saved. Work started by a screen goes through
 * runForScreen(), which turns a failure into signals. The coroutines can outlive the controller,
 * so they take a LifeToken before their first co_await and test it before they touch members
 * again.
 */
#include "features/settings/controllers/settings_controller.h"

#include <QDebug>
#include <QTimer>
#include <exception>
#include <stdexcept>

#include "core/utils/exception_text.h"
#include "core/services/settings/settings_service.h"
#include "core/services/settings/transcription_engine_choice.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

// Touches no member, so it can still log after the controller is gone.
void print(const QString& line) { qDebug().noquote() << Logger::sanitize(line); }

// A text setting that reads back as none once it is empty.
void assign(std::optional<QString>& field, const QString& value) {
    // Overload resolution picks this version for an optional field given a plain QString, because
    // the template below cannot deduce one T from two different types. An empty "" is kept as
    // none, while "en" is kept as text.
    field = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}
// Both arguments must have the same T, so an entry of the setter list whose argument type differs
// from its state field fails to compile instead of converting silently.
template <typename T>
void assign(T& field, const T& value) {
    field = value;
}

}  // namespace

SettingsController::SettingsController(SettingsService& settings, DesktopNotifier notifyDesktop, QObject* parent)
    : QObject(parent), _settings(settings), notifyDesktop_(std::move(notifyDesktop)) {
    // The load waits for the event loop, so the creator can still connect signals and call
    // setLocalModelCheck first. With this as the timer's context, Qt drops the call if the
    // controller is destroyed before it fires.
    QTimer::singleShot(0, this, [this] { runForScreen(loadSettings()); });
}

// The screens and the tray start writes that outlive them: the container may delete this
// controller while the store still answers, and nothing of it may be touched then.
SettingsController::~SettingsController() { guard_.end(); }

// The one place that assigns state_. An equal state emits nothing, and state_ is replaced before
// the signal, so handlers that read state() or hasUnsavedChanges() see the new value.
void SettingsController::setState(SettingsState next) {
    if (next == state_) return;
    state_ = std::move(next);
    emit stateChanged();
}

// The change works on a copy, so however many fields it touches there is one comparison and at
// most one stateChanged. It runs before this returns, which is why callers may capture their
// arguments by reference.
void SettingsController::editState(const Change& change) {
    SettingsState next = state_;
    change(next);
    setState(std::move(next));
}

QCoro::Task<void> SettingsController::update(Change change, Write write) {
    // The states before and after the change are both kept, because undoChange needs the pair to
    // know what this call altered.
    const SettingsState before = state_;
    SettingsState after = state_;
    change(after);
    setState(after);
    const LifeToken alive = guard_.token();
    std::exception_ptr failure;
    try {
        // Calling write() here runs on the live controller, so a write that only forwards to the
        // service may capture this. The write parameter lives in this coroutine's frame, which
        // also keeps the captures of a lambda that is itself a coroutine alive until it ends.
        co_await write();
    } catch (...) {
        failure = std::current_exception();
    }
    // Once the controller is gone a failed write ends quietly, as there is no state left to put
    // back.
    if (!failure || !alive) co_return;
    // The undo starts from the current state and not from before, so other settings changed while
    // the write ran are not rolled back with this one.
    SettingsState undone = state_;
    undone.undoChange(before, after);
    setState(std::move(undone));
    std::rethrow_exception(failure);
}

// ---- Loading ---------------------------------------------------------------------------

QCoro::Task<void> SettingsController::loadSettings() {
    const LifeToken alive = guard_.token();
    // The reads below go through this local reference and not through the member, because they
    // carry on between the two alive checks even if the controller is deleted. The service
    // therefore has to outlive them.
    SettingsService& settings = _settings;
    // The reads take a while; what the user changes meanwhile is newer than what they read.
    const SettingsState start = state_;
    try {
        const SettingsSnapshot s = co_await settings.loadSnapshot();
        if (!alive) co_return;
        // Starting from the earlier state keeps the fields that are not read from the store, such
        // as the show flags. The values collect in this local copy, so a read that throws halfway
        // leaves no partly loaded state on screen.
        SettingsState next = start;
        next.autoTranscribeImports = co_await settings.getAutoTranscribeImports();
        next.selectedElevenLabsModel = co_await settings.getElevenLabsModel();
        next.diarize = co_await settings.getDiarize();
        next.diarizeImports = co_await settings.getDiarizeImports();
        next.numSpeakers = co_await settings.getNumSpeakers();
        next.autoAssignProject = co_await settings.getAutoAssignProject();
        next.autoExtractTasks = co_await settings.getAutoExtractTasks();
        next.quickNotesAiProcessing = co_await settings.getQuickNotesAiProcessing();
        next.quickNotesAutoCopy = co_await settings.getQuickNotesAutoCopy();
        next.desktopAutoPaste = co_await settings.getDesktopAutoPaste();
        next.scratchpadAutoDeleteHours = co_await settings.getScratchpadAutoDeleteHours();
        next.exportContentType = co_await settings.getExportContentType();
        next.callRecordingRootMode = co_await settings.getCallRecordingRootMode();
        next.autoCallRecording = co_await settings.getAutoCallRecording();
        next.audioInputDeviceId = co_await settings.getAudioInputDeviceId();
        next.audioInputDeviceLabel = co_await settings.getAudioInputDeviceLabel();
        next.audioOutputDeviceId = co_await settings.getAudioOutputDeviceId();
        next.audioOutputDeviceLabel = co_await settings.getAudioOutputDeviceLabel();

        if (!alive) co_return;
        // A key missing from the store becomes an empty string, so from here on empty means no
        // key; saveApiKeys relies on that when it looks for an engine.
        next.elevenLabsKey = s.elevenLabsApiKey.value_or(QString());
        next.anthropicKey = s.anthropicApiKey.value_or(QString());
        next.openAIKey = s.openAIApiKey.value_or(QString());
        next.geminiKey = s.geminiApiKey.value_or(QString());
        next.groqKey = s.groqApiKey.value_or(QString());
        next.firecrawlKey = s.firecrawlApiKey.value_or(QString());
        next.selectedProvider = s.transcriptionProvider;
        next.autoTranscribe = s.autoTranscribe;
        next.selectedTranscriptionLanguage = s.transcriptionLanguage;
        next.selectedWhisperModel = s.whisperLocalModel;
        next.selectedGroqModel = s.groqModel;
        next.autoTranscribeMaxMinutes = s.autoTranscribeMaxMinutes;
        next.filterBracketedText = s.filterBracketedText;
        next.wifiOnlyDownload = s.wifiOnlyDownload;
        next.selectedAppLanguage = s.appLanguage;
        next.deleteAudioOnMerge = s.deleteAudioOnMerge;
        next.autoDeleteProtectMinutes = s.autoDeleteProtectMinutes;
        next.autoDeleteAudioHours = s.autoDeleteAudioHours;
        next.selectedLlmProvider = s.llmProvider;
        next.selectedLlmModel = s.llmModel;
        next.selectedLlmModelStrong = s.llmModelStrong;
        next.selectedLlmModelRewrite = s.llmModelRewrite;
        next.autoGenerateTitle = s.autoGenerateTitle;
        next.autoSummarize = s.autoSummarize;
        next.autoTagging = s.autoTagging;
        next.copyToClipboardAfterTranscription = s.copyToClipboardAfterTranscription;
        next.summaryFirst = s.summaryFirst;
        next.globalSearch = s.globalSearch;
        next.globalTagFilter = s.globalTagFilter;
        next.floatingBubbleEnabled = s.floatingBubbleEnabled;
        next.taskRemindersEnabled = s.taskRemindersEnabled;
        next.taskReminderTime = s.taskReminderTime;
        next.trashRetentionHours = s.trashRetentionHours;

        // The saved copies come from the values just read, before newer user changes are merged in
        // below. They are what revert() goes back to.
        next.originalElevenLabsKey = next.elevenLabsKey;
        next.originalAnthropicKey = next.anthropicKey;
        next.originalOpenAIKey = next.openAIKey;
        next.originalGeminiKey = next.geminiKey;
        next.originalGroqKey = next.groqKey;
        next.originalFirecrawlKey = next.firecrawlKey;
        next.originalProvider = next.selectedProvider;
        next.originalAutoTranscribe = next.autoTranscribe;
        next.originalTranscriptionLanguage = next.selectedTranscriptionLanguage;
        next.originalAppLanguage = next.selectedAppLanguage;
        next.originalWhisperModel = next.selectedWhisperModel;
        // There is no co_await between this merge and setState, so state_ cannot move on in
        // between and lose a change.
        next.keepChanges(start, state_);
        next.isLoading = false;
        next.error.reset();
        setState(std::move(next));
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        print(QStringLiteral("[SettingsController] Error loading settings: ") + text);
        // The log line above needs no member, so a failed load is logged even when the controller
        // no longer exists.
        if (!alive) co_return;
        editState([&text](SettingsState& s) {
            s.isLoading = false;
            s.error = text;
        });
    }
    // Sent after a failed load as well, so a listener has to look at the error field to tell the
    // two apart. Since the exception stops here, a failed reload() does not arrive as
    // errorOccurred.
    emit loadFinished();
}

// ---- One field, one key ----------------------------------------------------------------

#define QUILLORA_SETTINGS_DEFINE_SETTER(name, type, field, storeSetter)           \
    QCoro::Task<void> SettingsController::name(type value) {                      \
        Change change = [value](SettingsState& s) { assign(s.field, value); };    \
        Write write = [this, value] { return _settings.storeSetter(value); };     \
        return update(std::move(change), std::move(write));                       \
    }
// Expands to one setter for each entry of the list. For example, setNumSpeakers(2) puts 2 in
// numSpeakers and then awaits the store's setNumSpeakers(2). Both lambdas copy the value, as the
// change and the write are kept in the coroutine after the setter has returned.
QUILLORA_SETTINGS_SIMPLE_SETTERS(QUILLORA_SETTINGS_DEFINE_SETTER)
#undef QUILLORA_SETTINGS_DEFINE_SETTER

QCoro::Task<void> SettingsController::setAppLanguage(std::optional<QString> code) {
    // An empty code and none mean the same thing, so the state holds only none. The store takes
    // plain text, so the write below turns none back into an empty string.
    if (code && code->isEmpty()) code.reset();
    Change change = [code](SettingsState& s) {
        s.selectedAppLanguage = code;
        s.originalAppLanguage = code;
    };
    Write write = [this, code] { return _settings.setAppLanguage(code.value_or(QString())); };
    return update(std::move(change), std::move(write));
}

QCoro::Task<void> SettingsController::setTranscriptionLanguage(QString code) {
    Change change = [code](SettingsState& s) {
        s.selectedTranscriptionLanguage = code;
        // Both copies move in one change, so a failed write undoes both together.
        s.originalTranscriptionLanguage = code;
    };
    // Unlike the app language, an empty code is not turned into none here; it goes to the state
    // and the store as given.
    Write write = [this, code] { return _settings.setDefaultLanguage(code); };
    return update(std::move(change), std::move(write));
}

QCoro::Task<void> SettingsController::setAutoTranscribe(bool on) {
    Change change = [on](SettingsState& s) {
        s.autoTranscribe = on;
        // revert() restores this copy. If it stayed behind, a revert would show the old value
        // although the store already holds the new one.
        s.originalAutoTranscribe = on;
    };
    Write write = [this, on] { return _settings.setAutoTranscribe(on); };
    return update(std::move(change), std::move(write));
}

QCoro::Task<void> SettingsController::setTranscriptionProvider(TranscriptionProvider provider) {
    Change change = [provider](SettingsState& s) {
        s.selectedProvider = provider;
        s.originalProvider = provider;
    };
    Write write = [this, provider] { return _settings.setTranscriptionProvider(provider); };
    return update(std::move(change), std::move(write));
}

QCoro::Task<void> SettingsController::setTaskReminderTime(TimeOfDay time) {
    Change change = [time](SettingsState& s) { s.taskReminderTime = time; };
    // The store takes the hour and the minute as two numbers, while the state keeps them as one
    // TimeOfDay.
    Write write = [this, time] { return _settings.setTaskReminderTime(time.hour, time.minute); };
    return update(std::move(change), std::move(write));
}

QCoro::Task<void> SettingsController::setAudioInputDevice(std::optional<QString> id, std::optional<QString> label) {
    return setAudioDevice(true, std::move(id), std::move(label));
}

QCoro::Task<void> SettingsController::setAudioOutputDevice(std::optional<QString> id, std::optional<QString> label) {
    return setAudioDevice(false, std::move(id), std::move(label));
}

// Shared by input and output; the flag picks the pair of state fields and the store setter. Id and
// label change together, so the screens never see a new id with the previous device's label.
QCoro::Task<void> SettingsController::setAudioDevice(bool input, std::optional<QString> id,
                                                     std::optional<QString> label) {
    // A label without a device has no meaning. With id none and label "Headset", both fields
    // become none and both stored texts are written empty.
    if (!id) label.reset();
    Change change = [input, id, label](SettingsState& s) {
        (input ? s.audioInputDeviceId : s.audioOutputDeviceId) = id;
        (input ? s.audioInputDeviceLabel : s.audioOutputDeviceLabel) = label;
    };
    Write write = [this, input, id, label] {
        const QString storedId = id.value_or(QString());
        const QString storedLabel = label.value_or(QString());
        return input ? _settings.setAudioInputDevice(storedId, storedLabel)
                     : _settings.setAudioOutputDevice(storedId, storedLabel);
    };
    return update(std::move(change), std::move(write));
}

// ---- Auto-copy and auto-paste ----------------------------------------------------------

QCoro::Task<void> SettingsController::setDesktopAutoPaste(bool on) { return setCoupledSwitch(true, on); }
QCoro::Task<void> SettingsController::setQuickNotesAutoCopy(bool on) { return setCoupledSwitch(false, on); }

// pasteSwitch true means desktopAutoPaste is the switch being set, false means quickNotesAutoCopy.
// With both off, setting paste on pulls copy on; setting paste off again leaves copy on. With both
// on, setting copy off pulls paste off.
QCoro::Task<void> SettingsController::setCoupledSwitch(bool pasteSwitch, bool on) {
    // Pasting only ever follows a copy: paste on pulls copy on, copy off pulls paste off.
    const bool pullsOther = pasteSwitch ? (on && !state_.quickNotesAutoCopy) : (!on && state_.desktopAutoPaste);
    // pullsOther is worked out before the change and captured. update() changes the state before
    // it writes, so a write that looked at the state itself would find the other switch already
    // moved and skip its key.
    Change change = [pasteSwitch, on, pullsOther](SettingsState& s) {
        (pasteSwitch ? s.desktopAutoPaste : s.quickNotesAutoCopy) = on;
        // Both switches move within one change, so a handler of stateChanged never sees paste on
        // with copy off in between.
        if (pullsOther) (pasteSwitch ? s.quickNotesAutoCopy : s.desktopAutoPaste) = on;
    };
    // Captures the service and not this, because the lambda goes on to a second write after
    // suspending, when the controller may already be deleted.
    Write write = [&settings = _settings, pasteSwitch, on, pullsOther]() -> QCoro::Task<void> {
        auto own = pasteSwitch ? settings.setDesktopAutoPaste(on) : settings.setQuickNotesAutoCopy(on);
        // If this first write throws, the second key has not been touched, and update() undoes
        // both switches in the state.
        co_await own;
        if (!pullsOther) co_return;
        // The language forbids co_await inside a catch handler, and the restore below has to
        // await, so the failure is carried out of the handler first.
        std::exception_ptr failure;
        try {
            auto other = pasteSwitch ? settings.setQuickNotesAutoCopy(on) : settings.setDesktopAutoPaste(on);
            co_await other;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) co_return;
        // Put the first key back, so the store never holds paste on with copy off.
        try {
            // The old value can be derived because this point is reached only when the other
            // switch was pulled. Paste on pulls copy only if copy was off, and then paste was off
            // too; copy off pulls paste only if paste was on, and then copy was on too.
            const bool oldOwn = !on;
            auto back = pasteSwitch ? settings.setDesktopAutoPaste(oldOwn) : settings.setQuickNotesAutoCopy(oldOwn);
            co_await back;
        } catch (...) {
            print(QStringLiteral("[SettingsController] Could not restore the clipboard switch after a failed write"));
        }
        // The caller gets the failure of the second write even if the restore failed as well, and
        // it makes update() put both switches back in the state.
        std::rethrow_exception(failure);
    };
    const LifeToken alive = guard_.token();
    auto updating = update(std::move(change), std::move(write));
    // A failed write throws out of here, so the desktop service is told only after the new values
    // are stored.
    co_await updating;
    if (alive) _notifyDesktopService();
}

// The setting is already stored at this point. An exception from the notifier is therefore logged
// and not passed on, as the caller would otherwise take it for a failed write.
void SettingsController::_notifyDesktopService() {
    if (!notifyDesktop_) return;
    try {
        notifyDesktop_();
    } catch (...) {
        print(QStringLiteral("Failed to notify desktop service: ") + exceptionText(std::current_exception()));
    }
}

// Matches settings keys, not the state field names that changeSetting takes. Another key is
// ignored without a report. Going through the public setters means that a switch in the tray pulls
// the other one just as on the screens.
void SettingsController::mirrorDesktopSetting(const QString& key, bool value) {
    if (key == QStringLiteral("quick_notes_auto_copy")) {
        runForScreen(setQuickNotesAutoCopy(value));
    } else if (key == QStringLiteral("desktop_auto_paste")) {
        runForScreen(setDesktopAutoPaste(value));
    }
}

// ---- API keys --------------------------------------------------------------------------

void SettingsController::setElevenLabsKey(const QString& key) {
    // Only the edited copy changes. The saved copy beside it stays as it was, so the difference
    // counts as unsaved and revert() can take it back.
    editState([&key](SettingsState& s) { s.elevenLabsKey = key; });
}
void SettingsController::setAnthropicKey(const QString& key) {
    editState([&key](SettingsState& s) { s.anthropicKey = key; });
}
void SettingsController::setOpenAIKey(const QString& key) {
    editState([&key](SettingsState& s) { s.openAIKey = key; });
}
void SettingsController::setGeminiKey(const QString& key) {
    editState([&key](SettingsState& s) { s.geminiKey = key; });
}
void SettingsController::setGroqKey(const QString& key) {
    editState([&key](SettingsState& s) { s.groqKey = key; });
}
void SettingsController::setFirecrawlKey(const QString& key) {
    editState([&key](SettingsState& s) { s.firecrawlKey = key; });
}
void SettingsController::toggleShowElevenLabsKey() {
    // The show flags belong to the view alone: nothing is written, and revert() leaves them as
    // they are.
    editState([](SettingsState& s) { s.showElevenLabsKey = !s.showElevenLabsKey; });
}
void SettingsController::toggleShowAnthropicKey() {
    editState([](SettingsState& s) { s.showAnthropicKey = !s.showAnthropicKey; });
}
void SettingsController::toggleShowOpenAIKey() {
    editState([](SettingsState& s) { s.showOpenAIKey = !s.showOpenAIKey; });
}
void SettingsController::toggleShowGeminiKey() {
    editState([](SettingsState& s) { s.showGeminiKey = !s.showGeminiKey; });
}
void SettingsController::toggleShowGroqKey() {
    editState([](SettingsState& s) { s.showGroqKey = !s.showGroqKey; });
}
void SettingsController::toggleShowFirecrawlKey() {
    editState([](SettingsState& s) { s.showFirecrawlKey = !s.showFirecrawlKey; });
}

QCoro::Task<void> SettingsController::saveApiKeys() {
    // The writes below suspend, and the user may keep typing meanwhile. This copy fixes which keys
    // are written, judged for an engine and later marked as saved.
    const SettingsState edited = state_;
    const LifeToken alive = guard_.token();
    // With the service and the keys held in the coroutine, the six writes run to their end even if
    // the screen closes and the controller goes with it.
    SettingsService& settings = _settings;
    // The keys are written one after another, and a write that throws ends the save. Keys before
    // it are then stored already, but the saved copies have not moved, so they still count as
    // unsaved and the next save writes all six again.
    co_await settings.setElevenLabsApiKey(edited.elevenLabsKey);
    co_await settings.setAnthropicApiKey(edited.anthropicKey);
    co_await settings.setOpenAIApiKey(edited.openAIKey);
    co_await settings.setGeminiApiKey(edited.geminiKey);
    co_await settings.setGroqApiKey(edited.groqKey);
    co_await settings.setFirecrawlApiKey(edited.firecrawlKey);
    if (!alive) co_return;

    // Only one service is offered as engine. With no Groq key but both an OpenAI and an ElevenLabs
    // key, OpenAI is offered. The Anthropic, Gemini and Firecrawl keys play no part in this.
    std::optional<TranscriptionProvider> saved;
    if (!edited.groqKey.isEmpty()) {
        saved = TranscriptionProvider::groq;
    } else if (!edited.openAIKey.isEmpty()) {
        saved = TranscriptionProvider::openai;
    } else if (!edited.elevenLabsKey.isEmpty()) {
        saved = TranscriptionProvider::elevenlabs;
    }
    if (saved) {
        // This comes before the saved copies are updated, so a failure here also leaves the keys
        // marked as unsaved.
        auto adopting = adoptEngineOfSavedKey(*saved);
        co_await adopting;
        if (!alive) co_return;
    }

    // The keys as written: an edit made while the writes ran stays unsaved.
    editState([&edited](SettingsState& s) {
        // If "a" was written and the user has since typed "b", the saved copy becomes "a" and the
        // field keeps "b", which still shows as unsaved.
        s.originalElevenLabsKey = edited.elevenLabsKey;
        s.originalAnthropicKey = edited.anthropicKey;
        s.originalOpenAIKey = edited.openAIKey;
        s.originalGeminiKey = edited.geminiKey;
        s.originalGroqKey = edited.groqKey;
        s.originalFirecrawlKey = edited.firecrawlKey;
    });
}

QCoro::Task<void> SettingsController::storeApiKey(QString keyId, QString key) {
    // Ties a field id to the store setter and to the two state members it belongs to. A new key
    // needs an entry in the table below, or its id is rejected.
    struct Slot {
        const char* id;
        QCoro::Task<void> (SettingsService::*write)(QString);
        QString SettingsState::*edited;
        QString SettingsState::*saved;
    };
    // Static, so the slot pointer found below stays valid while the coroutine is suspended.
    static const Slot fields[] = {
        {"groq", &SettingsService::setGroqApiKey, &SettingsState::groqKey, &SettingsState::originalGroqKey},
        {"openai", &SettingsService::setOpenAIApiKey, &SettingsState::openAIKey, &SettingsState::originalOpenAIKey},
        {"elevenLabs", &SettingsService::setElevenLabsApiKey, &SettingsState::elevenLabsKey,
         &SettingsState::originalElevenLabsKey},
        {"anthropic", &SettingsService::setAnthropicApiKey, &SettingsState::anthropicKey,
         &SettingsState::originalAnthropicKey},
        {"gemini", &SettingsService::setGeminiApiKey, &SettingsState::geminiKey, &SettingsState::originalGeminiKey},
        {"firecrawl", &SettingsService::setFirecrawlApiKey, &SettingsState::firecrawlKey,
         &SettingsState::originalFirecrawlKey},
    };
    const Slot* slot = nullptr;
    for (const Slot& candidate : fields)
        if (keyId == QLatin1String(candidate.id)) slot = &candidate;
    // Thrown before anything is written. Inside a coroutine the exception ends up in the returned
    // task and surfaces where that is awaited.
    if (!slot) throw std::invalid_argument("unknown API key field: " + keyId.toStdString());
    const LifeToken alive = guard_.token();
    co_await (_settings.*(slot->write))(key);
    if (!alive) co_return;
    // The state follows the write here, the reverse of update(), so a failed write leaves nothing
    // to undo. An unsaved edit of this same key is replaced by the stored one.
    editState([slot, &key](SettingsState& s) {
        s.*(slot->edited) = key;
        s.*(slot->saved) = key;
    });
    const std::optional<TranscriptionProvider> engine = TranscriptionEngineChoice::engineOfKeyField(keyId);
    // Keys of services that do not transcribe have no engine, and an empty key is a deletion, so
    // neither may switch the engine.
    if (!engine || key.isEmpty()) co_return;
    // A failure from here on still reaches the caller, although the key itself is already stored
    // and shown as saved.
    auto adopting = adoptEngineOfSavedKey(*engine);
    co_await adopting;
}

// The choice is made in adoptSavedKey; this method only brings the result into the state. None
// means the engine stays as it is. The selected and the saved provider move together, so the
// switch does not show up as an unsaved change.
QCoro::Task<void> SettingsController::adoptEngineOfSavedKey(TranscriptionProvider cloud) {
    const LifeToken alive = guard_.token();
    auto adopting = TranscriptionEngineChoice::adoptSavedKey(_settings, cloud, modelCheck_);
    const std::optional<TranscriptionProvider> chosen = co_await adopting;
    if (!alive || !chosen) co_return;
    editState([chosen](SettingsState& s) {
        s.selectedProvider = *chosen;
        s.originalProvider = *chosen;
    });
}

// storeApiKey takes its strings by value, so the running task has its own copies once the caller's
// references are gone.
void SettingsController::storeKey(const QString& keyId, const QString& key) { runForScreen(storeApiKey(keyId, key)); }

// Only fields with a saved copy go back. The others are written as soon as they change, so they
// have no pending edit to drop.
void SettingsController::revert() {
    editState([](SettingsState& s) {
        s.elevenLabsKey = s.originalElevenLabsKey;
        s.anthropicKey = s.originalAnthropicKey;
        s.openAIKey = s.originalOpenAIKey;
        s.geminiKey = s.originalGeminiKey;
        s.groqKey = s.originalGroqKey;
        s.firecrawlKey = s.originalFirecrawlKey;
        s.selectedProvider = s.originalProvider;
        s.autoTranscribe = s.originalAutoTranscribe;
        s.selectedTranscriptionLanguage = s.originalTranscriptionLanguage;
        s.selectedAppLanguage = s.originalAppLanguage;
        s.selectedWhisperModel = s.originalWhisperModel;
    });
}

QCoro::Task<void> SettingsController::clearAllApiKeys() {
    const LifeToken alive = guard_.token();
    co_await _settings.clearAll();
    if (!alive) co_return;
    // Edited and saved copies are emptied together, so typed but unsaved keys go too and no key is
    // left looking like a pending edit. The selected provider is not changed.
    editState([](SettingsState& s) {
        for (QString* key : {&s.elevenLabsKey, &s.anthropicKey, &s.openAIKey, &s.geminiKey, &s.groqKey,
                             &s.firecrawlKey, &s.originalElevenLabsKey, &s.originalAnthropicKey,
                             &s.originalOpenAIKey, &s.originalGeminiKey, &s.originalGroqKey,
                             &s.originalFirecrawlKey})
            key->clear();
    });
}

// ---- The screens' entry points ---------------------------------------------------------

QCoro::Task<void> SettingsController::reportFailures(QCoro::Task<void> task) {
    const LifeToken alive = guard_.token();
    try {
        co_await std::move(task);
    } catch (...) {
        // Signals need a living controller. After its destruction the failure is only logged,
        // because nobody may be told through a deleted object.
        if (alive) {
            reportFailure(std::current_exception());
        } else {
            print(QStringLiteral("[SettingsController] ") + exceptionText(std::current_exception()));
        }
    }
}

// Both signals go out for each failure, so a listener connected to both hears of it twice.
void SettingsController::reportFailure(std::exception_ptr error) {
    const QString text = exceptionText(error);
    print(QStringLiteral("[SettingsController] ") + text);
    emit errorOccurred(text);
    emit failed(error);
}

void SettingsController::runForScreen(QCoro::Task<void> task) {
    // Runs on by itself; failures end in errorOccurred.
    auto running = reportFailures(std::move(task));
    // A QCoro task starts when it is called, and letting go of its Task object does not cancel it.
    // Nobody awaits this one, so an exception has to be caught inside reportFailures or it would
    // go unnoticed.
    Q_UNUSED(running);
}

void SettingsController::save() { runForScreen(saveApiKeys()); }
void SettingsController::reload() { runForScreen(loadSettings()); }
void SettingsController::clearKeys() { runForScreen(clearAllApiKeys()); }

// Returns a task that has already started, or none if the field or the value is not known.
std::optional<QCoro::Task<void>> SettingsController::dispatch(const QString& field, const QVariant& value) {
// The name compared is the state field's, not the setter's: "selectedLlmModel" works,
// "setLlmModel" does not. A value that cannot be converted arrives as the type's default, such as
// 0 for an int.
#define QUILLORA_SETTINGS_DISPATCH(name, type, stateField, storeSetter) \
    if (field == QStringLiteral(#stateField)) return name(value.value<type>());
    QUILLORA_SETTINGS_SIMPLE_SETTERS(QUILLORA_SETTINGS_DISPATCH)
#undef QUILLORA_SETTINGS_DISPATCH
    const auto optionalText = [&value]() -> std::optional<QString> {
        // An invalid or null value means none, which toString() alone would turn into an empty
        // text.
        if (!value.isValid() || value.isNull()) return std::nullopt;
        return value.toString();
    };
    if (field == QStringLiteral("quickNotesAutoCopy")) return setQuickNotesAutoCopy(value.toBool());
    if (field == QStringLiteral("desktopAutoPaste")) return setDesktopAutoPaste(value.toBool());
    if (field == QStringLiteral("autoTranscribe")) return setAutoTranscribe(value.toBool());
    if (field == QStringLiteral("selectedTranscriptionLanguage")) return setTranscriptionLanguage(value.toString());
    if (field == QStringLiteral("selectedAppLanguage")) return setAppLanguage(optionalText());
    if (field == QStringLiteral("selectedProvider")) {
        // A name that is no known provider matches none of the later fields either and ends at the
        // final return, so changeSetting reports it instead of storing a guess.
        const std::optional<TranscriptionProvider> provider = transcriptionProviderFromName(value.toString());
        if (provider) return setTranscriptionProvider(*provider);
    }
    if (field == QStringLiteral("taskReminderTime")) {
        // A missing part reads as 0, so a map holding only hour 9 gives 9:00.
        const QVariantMap time = value.toMap();
        return setTaskReminderTime(TimeOfDay{time.value(QStringLiteral("hour")).toInt(),
                                             time.value(QStringLiteral("minute")).toInt()});
    }
    // The API keys and the audio devices also end here, since they are changed through methods of
    // their own.
    return std::nullopt;
}

void SettingsController::changeSetting(const QString& field, const QVariant& value) {
    std::optional<QCoro::Task<void>> task = dispatch(field, value);
    if (!task) {
        // The exception is built without being thrown and takes the same path as a failed write,
        // so the screens handle one kind of report. Its text names the field but not the value.
        reportFailure(std::make_exception_ptr(std::invalid_argument("Unknown setting or value: " + field.toStdString())));
        return;
    }
    // The setter may have failed already by now. Its task keeps the exception until reportFailures
    // awaits it.
    runForScreen(std::move(*task));
}

}  // namespace quillora
