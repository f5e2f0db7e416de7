/*
 * Runs a two-sided spoken conversation: a tap starts a recording, the next tap on that side stops
 * it, and the audio is transcribed and translated into the other side's language. The finished
 * turn goes into turns_, shared by both panels, and is then copied, read aloud and stored as the
 * flags and the result allow. recordingSide_, busySide_ and starting_ track the stage, and actions
 * that would disturb a turn first ask idle(). Coroutines hold a LifeToken, because the screen may
 * close while they wait.
 */
#include "features/translator/screens/translator_controller.h"

#include <QFile>
#include <QPointer>
#include <QUuid>

#include "core/database/daos/conversations_dao.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/language_mapper.h"
#include "core/utils/logger.h"
#include "features/translator/services/translation_languages.h"
#include "l10n/l10n.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("Translator"));

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Only the exact lower-case names match; "A" or an empty string gives nullopt, which callers treat
// as a request to ignore.
std::optional<TranslatorSide> sideFromName(const QString& name) {
    if (name == QLatin1String("a")) return TranslatorSide::a;
    if (name == QLatin1String("b")) return TranslatorSide::b;
    return std::nullopt;
}

// Stops a recording nobody will hear any more and deletes its file. Holds its own copy
// of the recorder call: the screen that started the recording may be gone.
QCoro::Task<void> discardRecording(std::function<QCoro::Task<std::optional<QString>>()> stop) {
    std::optional<QString> path;
    try {
        auto stopping = stop();
        path = co_await stopping;
    } catch (const std::exception& e) {
        kLog.warning(QStringLiteral("Could not stop the abandoned recording: %1").arg(QString::fromUtf8(e.what())));
    }
    // After a failed stop path is empty and nothing is deleted. A file that is already gone is not
    // reported.
    if (path && QFile::exists(*path) && !QFile::remove(*path))
        kLog.warning(QStringLiteral("Could not delete the abandoned recording"));
}

}  // namespace

TranslatorController::TranslatorController(Dependencies deps, QObject* parent)
    : QObject(parent),
      deps_(std::move(deps)),
      panelA_(TranslatorSide::a, turns_, deps_.texts),
      panelB_(TranslatorSide::b, turns_, deps_.texts) {}

TranslatorController::~TranslatorController() {
    // The coroutine receives a copy of the callback and uses no member, so it can finish after
    // this object is destroyed. A recording still being started is handled in _startTurn()
    // instead.
    if (recordingSide_ && deps_.stopRecording) discardRecording(deps_.stopRecording);
}

// ---- texts ----

QString TranslatorController::uiLanguage() const {
    return uiLanguage_.isEmpty() ? deps_.texts().localeName() : uiLanguage_;
}

void TranslatorController::setUiLanguage(const QString& code) {
    // Compared with the stored code, not with the fallback from uiLanguage(): the first call
    // refreshes the texts even if it names the locale already in use.
    if (code == uiLanguage_) return;
    uiLanguage_ = code;
    panelA_.retranslate();
    panelB_.retranslate();
    emit textsChanged();
    emit flagsChanged();  // the auto-copy tooltip is a text too
}

QString TranslatorController::languageNameA() const { return TranslationLanguages::name(languageA_, uiLanguage()); }
QString TranslatorController::languageNameB() const { return TranslationLanguages::name(languageB_, uiLanguage()); }

QString TranslatorController::autoCopyToolTip() const {
    const L10n& t = deps_.texts();
    return autoCopy_ ? t.translatorAutoCopyOn() : t.translatorAutoCopyOff();
}

QVariantList TranslatorController::languageOptions() const {
    QVariantList out;
    for (const QString& code : TranslationLanguages::codes())
        out.append(QVariantMap{{QStringLiteral("code"), code},
                               {QStringLiteral("name"), TranslationLanguages::name(code, uiLanguage())}});
    return out;
}

QString TranslatorController::speakerStatusText(TranslatorSide side) const {
    // Each side is addressed in its own language when texts for it exist, otherwise in the
    // interface language. Recording is tested before busy.
    const auto own = TranslationLanguages::sideTexts(languageOf(side));
    const L10n& t = deps_.texts();
    if (recordingSide_ == side) return own ? own->recording : t.translatorListening();
    if (busySide_ == side) return own ? own->busy : t.translatorTranslating();
    return own ? own->idle : t.translatorTapToTalk();
}

QString TranslatorController::emptyHint(TranslatorSide side) const {
    const auto own = TranslationLanguages::sideTexts(languageOf(side));
    return own ? own->emptyHint : deps_.texts().translatorEmptyHint();
}

QString TranslatorController::conversationTitle(const QString& languageA, const QString& languageB) {
    // "de" and "uk" give "DE ↔ UK". The result is stored as the title of a new conversation and
    // also stands in for a missing one in the history list.
    return languageA.toUpper() + QStringLiteral(" \u2194 ") + languageB.toUpper();
}

// ---- pair and flags ----

QCoro::Task<void> TranslatorController::_loadPair() {
    const LifeToken alive = guard_.token();
    // The settings pointer is copied so that the four reads need no member, and one test of the
    // token after the last read is enough. Nothing on the screen changes until all four values are
    // there.
    SettingsService* settings = deps_.settings;
    auto readPair = settings->getTranslatorPair();
    const TranslatorPair pair = co_await readPair;
    auto readVoice = settings->getTranslatorVoiceEnabled();
    const bool voice = co_await readVoice;
    auto readCopy = settings->getTranslatorAutoCopyTranslation();
    const bool copy = co_await readCopy;
    auto readConfigured = settings->isTranslatorConfigured();
    const bool configured = co_await readConfigured;
    if (!alive) co_return;

    if (configured) {
        languageA_ = pair.langA;
        languageB_ = pair.langB;
        autoDetect_ = pair.autoDetect;
    } else {
        languageA_ = TranslationLanguages::defaultLanguageA(uiLanguage());
        // The second default is derived from the first, so languageA_ must be assigned before this
        // line.
        languageB_ = TranslationLanguages::defaultLanguageB(languageA_);
        autoDetect_ = false;
    }
    voiceEnabled_ = voice;
    autoCopy_ = copy;
    resetDetectionLock();
    emit pairChanged();
    emit flagsChanged();
    emit textsChanged();
    // Emitted last, when the defaults are already in place for the picker to show.
    if (!configured) emit pairPickerRequested();
}

void TranslatorController::applyPair(const QString& languageA, const QString& languageB, bool autoDetect) {
    if (!idle()) return;
    languageA_ = languageA;
    languageB_ = languageB;
    autoDetect_ = autoDetect;
    // What was detected belongs to the old pair; a kept lock would make the next turn be
    // recognised in a language of that pair.
    resetDetectionLock();
    emit pairChanged();
    emit textsChanged();
    // The screen has already changed by now, and nothing here waits for the write. The two toggles
    // below follow the same order.
    deps_.settings->setTranslatorPair(languageA, languageB, autoDetect);
}

void TranslatorController::toggleVoice() {
    if (!idle()) return;
    voiceEnabled_ = !voiceEnabled_;
    emit flagsChanged();
    deps_.settings->setTranslatorVoiceEnabled(voiceEnabled_);
}

void TranslatorController::toggleAutoCopy() {
    if (!idle()) return;
    autoCopy_ = !autoCopy_;
    emit flagsChanged();
    deps_.settings->setTranslatorAutoCopyTranslation(autoCopy_);
}

void TranslatorController::resetDetectionLock() {
    locked_[0].reset();
    locked_[1].reset();
    detections_[0] = detections_[1] = 0;
}

void TranslatorController::registerDetection(TranslatorSide side, const std::optional<QString>& language) {
    if (!language) return;
    // Reports are normalised first, so different spellings of a language end up as one code. Those
    // that give no code are not counted, and a locked side ignores further reports until
    // resetDetectionLock().
    const QString code = LanguageMapper::toIso1(*language).toLower();
    const int i = int(side);
    if (code.isEmpty() || locked_[i]) return;
    // The partial and the final result of one turn are two reports: one good turn locks.
    if (++detections_[i] > 1) locked_[i] = code;
}

std::optional<QString> TranslatorController::sttSourceFor(TranslatorSide side) const {
    // There are three outcomes: the side's own language when detection is off, the locked code
    // once there is one, and nullopt while detection is on but undecided, which passes no source
    // language to the translation.
    if (!autoDetect_) return languageOf(side);
    return locked_[int(side)];
}

// ---- turns ----

void TranslatorController::setRecording(std::optional<TranslatorSide> side) {
    recordingSide_ = side;
    emit stateChanged();
    // The speaker status texts depend on this state, so they are announced along with it.
    emit textsChanged();
}

void TranslatorController::setBusy(std::optional<TranslatorSide> side) {
    busySide_ = side;
    emit stateChanged();
    emit textsChanged();
}

void TranslatorController::toggleTurn(const QString& sideName) {
    const auto side = sideFromName(sideName);
    if (!side) return;
    // A tap on the recording side ends its turn. Any other tap goes to _startTurn(), which makes
    // its own idle() test.
    if (recordingSide_ == side)
        _endTurn(*side);
    else
        _startTurn(*side);
}

QCoro::Task<void> TranslatorController::_startTurn(TranslatorSide side) {
    if (!idle()) co_return;
    _stopSpeaking();
    // Asked again because _stopSpeaking() calls out of this class, and that code may have changed
    // the state before returning.
    if (!idle()) co_return;
    // Set before the first suspension, so the stage is already marked while the recorder is
    // starting.
    starting_ = true;
    emit stateChanged();
    const LifeToken alive = guard_.token();
    // Copied because deps_ is gone if the screen closes during the wait, and the recording must
    // still be stopped then.
    auto stopRecording = deps_.stopRecording;
    std::optional<QString> path;
    std::exception_ptr thrown;
    try {
        auto start = deps_.startRecording();
        path = co_await start;
    } catch (const std::exception& e) {
        kLog.warning(QStringLiteral("Starting the recording failed: %1").arg(QString::fromUtf8(e.what())));
        // The handler only keeps the exception. The message needs members, and those may be used
        // only after the token test below, which serves success and failure alike.
        thrown = std::current_exception();
    }
    if (!alive) {
        // The recorder did start, but no screen is left to end the turn, so the recording is
        // stopped and its file deleted.
        if (path) discardRecording(stopRecording);
        co_return;
    }
    // No signal here: each way out below emits stateChanged, the last one through setRecording().
    starting_ = false;
    const L10n& t = deps_.texts();
    if (thrown) {
        emit stateChanged();
        emit message(t.error(shownErrorText(t, thrown)), QStringLiteral("error"));
        co_return;
    }
    if (!path) {
        emit stateChanged();
        // No path without an exception means the recorder declined. Its own reason is shown if it
        // gives a non-empty one, otherwise the microphone text.
        const std::optional<QString> reason = deps_.recorderError ? deps_.recorderError() : std::nullopt;
        emit message(reason && !reason->isEmpty() ? *reason : t.microphoneNotAllowed(), QStringLiteral("error"));
        co_return;
    }
    setRecording(side);
}

QCoro::Task<void> TranslatorController::_endTurn(TranslatorSide side) {
    if (recordingSide_ != side) co_return;
    const LifeToken alive = guard_.token();
    TranslatorController* const self = this;
    std::optional<QString> path;
    try {
        auto stop = deps_.stopRecording();
        path = co_await stop;
    } catch (const std::exception& e) {
        kLog.warning(QStringLiteral("Stopping the turn's recording failed: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!alive) {
        // With the screen gone nobody will translate this audio, so its file is removed.
        if (path) QFile::remove(*path);
        co_return;
    }
    // Reset directly instead of through setRecording(), so that setBusy() announces both changes
    // at once and listeners do not see a moment between recording and busy.
    recordingSide_.reset();
    setBusy(side);
    // Without a file there is nothing to translate: the turn ends without a bubble and without
    // turnFinished.
    if (!path) {
        setBusy(std::nullopt);
        co_return;
    }

    const QString target = languageOf(otherSide(side));
    // Shared between this coroutine and the callback, which may be copied and may be called after
    // the coroutine has ended.
    auto addedPending = std::make_shared<bool>(false);
    // A partial result that arrives after the screen has closed is dropped by the token test
    // before self is used. Blank text is dropped as well and leaves addedPending false.
    TranslationPipelineService::PartialCallback onPartial = [alive, self, side, addedPending](
                                                                const QString& text, const std::optional<QString>& language) {
        if (!alive || text.trimmed().isEmpty()) return;
        if (self->autoDetect_) self->registerDetection(side, language);
        self->appendTurn(TranslatorTurn{side, text, QString(), true, std::nullopt});
        *addedPending = true;
        emit self->scrollToLatestRequested();
    };
    auto translating = deps_.translateTurn(*path, onPartial, sttSourceFor(side), target);
    const TranslationTurnResult result = co_await translating;
    if (!alive) co_return;

    const bool failed = result.error.has_value();
    // A failed or empty recognition says nothing reliable about the language and does not count
    // towards the lock.
    if (autoDetect_ && !result.recognisedText.trimmed().isEmpty() && !failed)
        registerDetection(side, result.detectedLanguage);
    setBusy(std::nullopt);
    // Built for a failed turn too, so that its bubble can carry the error.
    TranslatorTurn finished{side, result.recognisedText, result.translatedText, false, result.error};
    // The pending bubble is replaced only if it is still the last one. Loading another
    // conversation during the translation replaces turns_, and the finished turn is then appended
    // instead of overwriting a stored one.
    if (*addedPending && !turns_.isEmpty() && turns_.last().pending)
        replaceLastTurn(finished);
    else
        appendTurn(finished);
    if (autoCopy_ && !result.translatedText.trimmed().isEmpty()) deps_.setClipboard(result.translatedText);
    // Not awaited: storing the turn goes on while the translation is read aloud.
    if (voiceEnabled_ && !failed && !result.translatedText.isEmpty()) _speak(result.translatedText, target);
    emit scrollToLatestRequested();
    if (!result.recognisedText.trimmed().isEmpty() && !failed) {
        auto store = _persistTurn(side, result.recognisedText, result.translatedText, *path);
        co_await store;
    }
    // Comes after the attempt to store, whether or not it succeeded, since _persistTurn() handles
    // std::exception failures itself.
    if (alive) emit self->turnFinished();
}

QCoro::Task<void> TranslatorController::_persistTurn(TranslatorSide side, QString original, QString translated,
                                                     QString audioPath) {
    const LifeToken alive = guard_.token();
    TranslatorController* const self = this;
    ConversationsDao* dao = deps_.conversations;
    try {
        // The conversation is created together with its first stored turn, so an unused screen
        // leaves no empty entry in the history.
        if (!conversationId_) {
            const QString id = newId();
            ConversationsCompanion conversation = ConversationsCompanion::insert(id, languageA_, languageB_);
            conversation.title = conversationTitle(languageA_, languageB_);
            auto create = dao->createConversation(conversation);
            co_await create;
            // Remembered only once the record exists. If creating it throws, the id stays unset
            // and the next turn tries again with a new one.
            if (alive) self->conversationId_ = id;
            else co_return;
        }
        ConversationTurnsCompanion turn =
            ConversationTurnsCompanion::insert(newId(), *conversationId_, translatorSideName(side));
        turn.originalText = original;
        turn.translatedText = translated;
        turn.audioPath = audioPath;
        auto add = dao->addTurn(turn);
        co_await add;
    } catch (const std::exception& e) {
        // The turn stays on screen; the user learns it is not in the history.
        kLog.warning(QStringLiteral("Storing a turn failed: %1").arg(QString::fromUtf8(e.what())));
        if (alive) emit self->message(self->deps_.texts().error(shownErrorText(self->deps_.texts(), std::current_exception())), QStringLiteral("error"));
    }
}

void TranslatorController::appendTurn(TranslatorTurn turn) {
    const int row = int(turns_.size());
    // Both panels read the same list, so both must hear of the new row before turns_ grows and
    // again afterwards. Trimming waits until the append is closed, so the two changes do not
    // overlap.
    panelA_.beginAppend(row);
    panelB_.beginAppend(row);
    turns_.append(std::move(turn));
    panelA_.endAppend();
    panelB_.endAppend();
    trimToLimit();
}

void TranslatorController::replaceLastTurn(TranslatorTurn turn) {
    // Needs a non-empty list, which _endTurn() checks. The number of rows stays the same, so the
    // panels only hear of a changed row.
    turns_.last() = std::move(turn);
    const int row = int(turns_.size()) - 1;
    panelA_.changedRow(row);
    panelB_.changedRow(row);
}

void TranslatorController::trimToLimit() {
    // One turn over maxTurnsShown drops the oldest one. After loading a conversation ten over the
    // limit, the next append drops 11. Only the screen's list shrinks; the stored turns stay.
    const int excess = int(turns_.size()) - maxTurnsShown;
    if (excess <= 0) return;
    panelA_.beginDropFront(excess);
    panelB_.beginDropFront(excess);
    turns_.remove(0, excess);
    panelA_.endDropFront();
    panelB_.endDropFront();
}

void TranslatorController::replaceAllTurns(QList<TranslatorTurn> turns) {
    panelA_.beginReplaceAll();
    panelB_.beginReplaceAll();
    turns_ = std::move(turns);
    panelA_.endReplaceAll();
    panelB_.endReplaceAll();
}

// ---- conversations ----

void TranslatorController::newConversation() {
    if (!idle()) return;
    // The old conversation stays in the store. With no id set, the next stored turn opens a new
    // one.
    conversationId_.reset();
    replaceAllTurns({});
    resetDetectionLock();
}

void TranslatorController::historyClosed(const QVariant& chosenId) {
    // An invalid or null QVariant becomes an empty string, meaning that nothing was chosen. The
    // open conversation may still have been deleted in the history, so that is checked instead.
    const QString id = chosenId.toString();
    if (!id.isEmpty())
        _loadConversation(id);
    else
        _dropDeletedConversation();
}

TranslatorTurn TranslatorController::turnFromStored(const ConversationTurn& row) {
    // Any stored side other than "a" is taken as b. Stored turns are complete: not pending and
    // without an error.
    return TranslatorTurn{row.side == QLatin1String("a") ? TranslatorSide::a : TranslatorSide::b, row.originalText,
                          row.translatedText, false, std::nullopt};
}

QCoro::Task<void> TranslatorController::_loadConversation(QString id) {
    const LifeToken alive = guard_.token();
    ConversationsDao* dao = deps_.conversations;
    auto read = dao->getConversationById(id);
    const std::optional<Conversation> conversation = co_await read;
    if (!alive) co_return;
    if (!conversation) {
        // The chosen conversation is gone. The open one is dropped if it no longer exists either,
        // and the pair is read from the settings again.
        auto drop = _dropDeletedConversation();
        co_await drop;
        if (!alive) co_return;
        auto reload = _loadPair();
        co_await reload;
        co_return;
    }
    auto readTurns = dao->getTurns(id);
    const QList<ConversationTurn> rows = co_await readTurns;
    if (!alive) co_return;
    QList<TranslatorTurn> turns;
    for (const ConversationTurn& row : rows) turns.append(turnFromStored(row));
    // Assigned only after both reads, so the old conversation stays whole on screen until the new
    // one is ready. The pair comes from the conversation and is not written to the settings;
    // autoDetect_ keeps its value.
    conversationId_ = id;
    languageA_ = conversation->languageA;
    languageB_ = conversation->languageB;
    replaceAllTurns(std::move(turns));
    resetDetectionLock();
    emit pairChanged();
    emit textsChanged();
    emit scrollToLatestRequested();
    emit conversationLoaded();
}

QCoro::Task<void> TranslatorController::_dropDeletedConversation() {
    if (!conversationId_) co_return;
    const LifeToken alive = guard_.token();
    auto read = deps_.conversations->getConversationById(*conversationId_);
    const std::optional<Conversation> conversation = co_await read;
    // A conversation that still exists is left untouched, turns and detection lock included.
    if (!alive || conversation) co_return;
    // Its turns are gone from the store: the screen starts afresh rather than adding
    // to a conversation that no longer exists.
    conversationId_.reset();
    replaceAllTurns({});
    resetDetectionLock();
    emit conversationLoaded();
}

// ---- bubbles ----

void TranslatorController::copyText(const QString& text) {
    // Blank text is ignored without a message. Automatic copying in _endTurn() calls setClipboard
    // directly and so shows no confirmation.
    if (text.trimmed().isEmpty()) return;
    deps_.setClipboard(text);
    emit message(deps_.texts().copiedToClipboard(), QStringLiteral("success"));
}

void TranslatorController::speakText(const QString& text, const QString& sideName) {
    const auto side = sideFromName(sideName);
    if (!side || text.trimmed().isEmpty()) return;
    // The side names the language to read in, not the panel that was tapped.
    _speak(text, languageOf(*side));
}

QCoro::Task<void> TranslatorController::_speak(QString text, QString language) {
    const LifeToken alive = guard_.token();
    // Numbers this reading so that a late result can be told from the current one. If request 4 is
    // waiting and _stopSpeaking() raises the count to 5, the failure of 4 is stale and stays
    // silent.
    const quint64 request = ++speechRequests_;
    reading_ = true;
    bool spoken = false;
    try {
        auto speaking = deps_.speak(std::move(text), std::move(language));
        spoken = co_await speaking;
    } catch (const std::exception& e) {
        kLog.warning(QStringLiteral("Reading the translation aloud failed: %1").arg(QString::fromUtf8(e.what())));
    }
    // An exception leaves spoken false and is reported like a plain failure. failedRequest_ limits
    // this to one message per request: if speechBrokeOff() already reported request 4, the false
    // result of 4 adds none.
    if (!alive || spoken || request != speechRequests_ || failedRequest_ == request) co_return;
    failedRequest_ = request;
    emit message(deps_.texts().translatorSpeechFailed(), QStringLiteral("error"));
}

void TranslatorController::speechBrokeOff() {
    // A stop, or no reading of ours yet: what broke off was not this screen's.
    if (!reading_ || failedRequest_ == speechRequests_) return;
    // Marks the current request as reported, so that _speak() stays quiet when its own result
    // arrives.
    failedRequest_ = speechRequests_;
    emit message(deps_.texts().translatorSpeechFailed(), QStringLiteral("error"));
}

void TranslatorController::_stopSpeaking() {
    // The count and the flag change before the call, so whatever stopSpeaking sets off at once
    // already counts as a deliberate stop and not as a failure.
    ++speechRequests_;
    reading_ = false;
    deps_.stopSpeaking();
}

}  // namespace quillora
