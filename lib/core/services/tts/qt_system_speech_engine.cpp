/*
 * Drives QTextToSpeech and turns its state changes into the start and end of numbered utterances.
 * The constructor does not throw when no engine can be used: it keeps the reason, and
 * requireEngine() throws it when a language or speech is asked for. speak() arms active_, begun_
 * and stopping_ for the new utterance, onStateChanged() follows it, and finishUtterance() closes
 * it and wakes the waiting speak() through utteranceFinished.
 */
#include "core/services/tts/qt_system_speech_engine.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QTimer>
#include <stdexcept>

#include "core/utils/signal_wait.h"

namespace quillora {

namespace {

[[noreturn]] void fail(TtsFailureCause cause, const QString& message) { throw TtsError(cause, message); }

}  // namespace

QtSystemSpeechEngine::QtSystemSpeechEngine(const QString& engine, QObject* parent) : SystemSpeechEngine(parent) {
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty()) {
        unavailableReason_ = QStringLiteral("No system speech engine is installed");
        return;
    }
    if (!engine.isEmpty() && !engines.contains(engine)) {
        unavailableReason_ = QStringLiteral("The system speech engine \"%1\" is not installed (available: %2)")
                                 .arg(engine, engines.join(QStringLiteral(", ")));
        return;
    }
    tts_ = engine.isEmpty() ? std::make_unique<QTextToSpeech>() : std::make_unique<QTextToSpeech>(engine);
    if (tts_->state() == QTextToSpeech::Error) {
        const QString detail = tts_->errorString();
        unavailableCause_ = TtsFailureCause::engineFailed;
        unavailableReason_ = QStringLiteral("The system speech engine could not start") +
                             (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
        // Without the object requireEngine() throws the reason saved above, and stop() does
        // nothing.
        tts_.reset();
        return;
    }
    connect(tts_.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State s) { onStateChanged(s); });
    connect(tts_.get(), &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason, const QString& message) { Q_EMIT errorOccurred(message); });
}

QtSystemSpeechEngine::~QtSystemSpeechEngine() {
    if (tts_) {
        // Disconnected first, so the state change caused by stopping does not reach an object that
        // is being destroyed.
        tts_->disconnect(this);
        tts_->stop(QTextToSpeech::BoundaryHint::Immediate);
    }
}

void QtSystemSpeechEngine::requireEngine() const {
    if (!tts_) fail(unavailableCause_, unavailableReason_);
}

void QtSystemSpeechEngine::onStateChanged(int state) {
    if (!active_) return;
    // begun_ lets started() go out once per utterance, and keeps a Ready seen before any Speaking
    // from counting as the end.
    if (state == QTextToSpeech::Speaking && !begun_) {
        begun_ = true;
        Q_EMIT started();
    } else if (state == QTextToSpeech::Ready && begun_) {
        finishUtterance(false);
    } else if (state == QTextToSpeech::Error) {
        finishUtterance(true);
    }
}

void QtSystemSpeechEngine::finishUtterance(bool failed) {
    if (!active_) return;
    // Cleared before the signals go out, so a further state change cannot finish the same
    // utterance twice.
    active_ = false;
    const bool begun = begun_;
    // A failure is announced by the engine's own error signal, forwarded as it comes.
    if (!failed) {
        if (stopping_)
            Q_EMIT cancelled();
        else
            Q_EMIT completed();
    }
    // A spoken utterance gives 1, and so does one stopped midway; one that never began gives 0, as
    // does one that failed after it began.
    Q_EMIT utteranceFinished(utterance_, begun && !failed ? 1 : 0);
}

QCoro::Task<void> QtSystemSpeechEngine::stop() {
    if (tts_ && active_) {
        // Set before the engine is told, since its state may change within the call and the end
        // must then count as cancelled.
        stopping_ = true;
        tts_->stop(QTextToSpeech::BoundaryHint::Immediate);
        // An utterance that never began reports nothing when stopped.
        if (!begun_) finishUtterance(false);
    }
    co_return;
}

QCoro::Task<bool> QtSystemSpeechEngine::isLanguageAvailable(QString languageTag) {
    requireEngine();
    const QLocale wanted(languageTag);
    // Language and region must both match: a "de-DE" voice does not answer for "de-AT".
    for (const QLocale& locale : tts_->availableLocales()) {
        if (locale == wanted) co_return true;
    }
    co_return false;
}

QCoro::Task<void> QtSystemSpeechEngine::setLanguage(QString languageTag) {
    requireEngine();
    tts_->setLocale(QLocale(languageTag));
    co_return;
}

QCoro::Task<int> QtSystemSpeechEngine::speak(QString text) {
    requireEngine();
    const quint64 id = ++utterance_;
    // The flags are set before say(), which may already change the state.
    active_ = true;
    begun_ = false;
    stopping_ = false;
    tts_->say(text);
    if (tts_->state() == QTextToSpeech::Error) {
        // Does nothing if the state change has already closed the utterance.
        finishUtterance(true);
        fail(TtsFailureCause::engineFailed,
             tts_->errorString().isEmpty() ? QStringLiteral("The system speech engine failed") : tts_->errorString());
    }
    // Some engines never report an utterance they drop: give it up after a while.
    QTimer::singleShot(startTimeoutMs, this, [this, id] {
        // The timer is never cancelled, so the number is compared: one armed for utterance 3 must
        // not end utterance 4.
        if (utterance_ == id && active_ && !begun_) finishUtterance(false);
    });
    if (!awaitCompletion_) co_return 1;
    while (true) {
        // The signal reports the end of any utterance, so a call waiting for 5 passes over the end
        // of 4 and waits again.
        const std::tuple<quint64, int> finished = co_await SignalWait(this, &QtSystemSpeechEngine::utteranceFinished);
        if (std::get<0>(finished) == id) co_return std::get<1>(finished);
    }
}

}  // namespace quillora
