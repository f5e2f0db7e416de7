/*
 * Runs the home screen's start-up questions one after another as a single coroutine, so at most
 * one is open at a time. Each step suspends until the user has answered, and the answer decides
 * whether the next step is reached. The two dialogs share one set of properties and one answer
 * signal, while the picker is a separate object published through its own property. After each
 * wait the code tests a token from the guard before it touches members again, because the page may
 * have been destroyed meanwhile.
 */
#include "features/home/screens/home_startup_checks.h"


#include "core/services/transcription/whisper/whisper_model_presence.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "features/onboarding/services/onboarding_service.h"
#include "features/onboarding/widgets/groq_provider_picker_controller.h"
#include "core/utils/signal_wait.h"

namespace quillora {

HomeStartupChecks::HomeStartupChecks(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

QCoro::Task<bool> HomeStartupChecks::whisperModelPresent(WhisperBridge& bridge, QString modelName) {
    return WhisperModelPresence::check(bridge, std::move(modelName));
}

QString HomeStartupChecks::serviceOfKeyRow(const QString& row) {
    static const QList<QPair<QString, QString>> names = {
        {QStringLiteral("api_key_elevenlabs"), QStringLiteral("ElevenLabs")},
        {QStringLiteral("api_key_anthropic"), QStringLiteral("Anthropic")},
        {QStringLiteral("api_key_openai"), QStringLiteral("OpenAI")},
        {QStringLiteral("api_key_gemini"), QStringLiteral("Gemini")},
        {QStringLiteral("api_key_groq"), QStringLiteral("Groq")},
        {QStringLiteral("api_key_firecrawl"), QStringLiteral("Firecrawl")},
    };
    // An unknown row comes back unchanged, so the dialog still names something: "api_key_groq"
    // gives "Groq", "api_key_other" stays "api_key_other".
    for (const auto& [key, name] : names)
        if (key == row) return name;
    return row;
}

QObject* HomeStartupChecks::pickerObject() const { return picker_.data(); }

// Dropping the task does not cancel it: the coroutine runs on by itself, and its failures end in
// the catch of runAsync.
void HomeStartupChecks::run() {
    auto running = runAsync();
    Q_UNUSED(running);
}

QCoro::Task<void> HomeStartupChecks::runAsync() {
    if (ran_) co_return;
    // Set before the first suspension, so a second call made while the first still waits also
    // returns at once.
    ran_ = true;
    const LifeToken alive = guard_.token();
    try {
        auto waiting = onTop();
        const bool shown = co_await waiting;
        if (!shown || !alive) co_return;
        auto checkingKeys = _checkUnreadableKeys();
        const bool toldKeys = co_await checkingKeys;
        // Being told about unreadable keys ends the run, whatever the user answered.
        if (toldKeys || !alive) co_return;
        auto offering = _checkGroqProviderPicker();
        co_await offering;
        if (!alive) co_return;
        // The picker's own way to the settings may still be open above the home page.
        auto waitingAgain = onTop();
        const bool shownAgain = co_await waitingAgain;
        if (!shownAgain || !alive) co_return;
        auto checking = _checkTranscriptionConfig();
        co_await checking;
    } catch (...) {
        // A store that cannot be read leaves the home screen as it is.
        Logger::print(QStringLiteral("[HOME] start-up checks failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<bool> HomeStartupChecks::onTop() {
    // An empty function counts as being on top, so the checks go ahead without waiting.
    if (!deps_.untilOnTop) co_return true;
    auto waiting = deps_.untilOnTop();
    co_return co_await waiting;
}

QCoro::Task<void> HomeStartupChecks::_checkGroqProviderPicker() {
    const LifeToken alive = guard_.token();
    if (groqPickerChecked_) co_return;
    auto asking = deps_.hasAnyApiKey();
    const bool hasKey = co_await asking;
    // With a key present the stored flag stays untouched, so the offer can still come at a later
    // start once no key is left.
    if (!alive || hasKey) co_return;
    auto checkingFlag = deps_.onboarding->shouldShowGroqProviderPicker();
    const bool due = co_await checkingFlag;
    if (!alive || !due) co_return;
    groqPickerChecked_ = true;
    auto marking = deps_.onboarding->markGroqProviderPickerShown();
    co_await marking;
    if (!alive || !deps_.makePicker) co_return;
    GroqProviderPickerController* picker = deps_.makePicker(this);
    if (!picker) co_return;
    picker_ = picker;
    emit pickerChanged();
    // Holds the whole run here until the picker closes, which keeps the transcription question
    // from opening over it.
    co_await SignalWait(picker, &GroqProviderPickerController::closed);
    if (!alive) co_return;
    // The property is cleared and announced before the deletion, so that the view lets go of the
    // controller first. The deletion is deferred because the controller's own signal may still be
    // on the stack.
    picker_ = nullptr;
    emit pickerChanged();
    picker->deleteLater();
}

QCoro::Task<void> HomeStartupChecks::_checkTranscriptionConfig() {
    const LifeToken alive = guard_.token();
    // The picker has priority: while it is still due the user has not been asked yet.
    auto checkingFlag = deps_.onboarding->shouldShowGroqProviderPicker();
    const bool pickerDue = co_await checkingFlag;
    if (!alive || pickerDue) co_return;
    // Asked afresh, since the user may have stored a key by way of the picker.
    auto asking = deps_.hasAnyApiKey();
    const bool hasKey = co_await asking;
    if (!alive || hasKey) co_return;
    auto checkingConfig = deps_.isTranscriptionConfigured();
    const bool configured = co_await checkingConfig;
    if (!alive || configured) co_return;
    auto telling = tell(QStringLiteral("transcription"), QStringLiteral("transcription"));
    co_await telling;
}

QCoro::Task<bool> HomeStartupChecks::_checkUnreadableKeys() {
    const LifeToken alive = guard_.token();
    if (!deps_.unreadableApiKeys) co_return false;
    auto reading = deps_.unreadableApiKeys();
    const QStringList unreadable = co_await reading;
    if (!alive || unreadable.isEmpty()) co_return !unreadable.isEmpty();
    QStringList services;
    for (const QString& row : unreadable) services << serviceOfKeyRow(row);
    // Filled before tell, whose change signal also announces this text. Two rows for Groq and
    // OpenAI give "Groq, OpenAI".
    unreadableKeys_ = services.join(QStringLiteral(", "));
    auto telling = tell(QStringLiteral("keys"), QStringLiteral("apiKeys"));
    co_await telling;
    co_return true;
}

QCoro::Task<void> HomeStartupChecks::tell(QString kind, QString section) {
    const LifeToken alive = guard_.token();
    // The kind is set before the dialog is shown, so one signal delivers both together.
    notConfiguredKind_ = kind;
    notConfiguredShown_ = true;
    emit notConfiguredChanged();
    const bool open = co_await SignalWait(this, &HomeStartupChecks::notConfiguredAnswered);
    if (!alive) co_return;
    notConfiguredShown_ = false;
    emit notConfiguredChanged();
    if (!open || !deps_.openSettings) co_return;
    auto opening = deps_.openSettings(section);
    co_await opening;
    // Reached only after the settings have closed, so the refresh sees what was changed there.
    if (!alive || !deps_.refresh) co_return;
    auto refreshing = deps_.refresh();
    co_await refreshing;
}

void HomeStartupChecks::answerNotConfigured(bool openSettings) {
    // An answer that arrives while no dialog is shown is dropped.
    if (notConfiguredShown_) emit notConfiguredAnswered(openSettings);
}

}  // namespace quillora
