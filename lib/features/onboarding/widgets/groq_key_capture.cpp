/*
 * Takes a key from the text field, a paste or an automatic look at the clipboard and leads all
 * three into saveKey, which validates it and then stores it. saving_ turns away a second run while
 * one is waiting, and saved_ ends the automatic attempts. A wait may outlast this object or its
 * view, so code that goes on to use members checks the life token first, and shown_ before it
 * changes the visible lines.
 */
#include "features/onboarding/widgets/groq_key_capture.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/utils/secret_redactor.h"
#include "features/onboarding/services/groq_key_pattern.h"

namespace quillora {

namespace {
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QCoro::Task<void> timerWait(int milliseconds) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(milliseconds);
    co_await timer;
}
}  // namespace

GroqKeyCapture::GroqKeyCapture(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
    if (!options_.wait) options_.wait = timerWait;
}

QString GroqKeyCapture::keyHint() const { return GroqKeyPattern::hint(); }

void GroqKeyCapture::log(const QString& line) const { Logger::print(options_.logPrefix + QLatin1Char(' ') + line); }

void GroqKeyCapture::detail(const QString& line) const {
    if (options_.verbose) log(line);
}

void GroqKeyCapture::responded(OnboardingAction action) const {
    if (options_.responded) options_.responded(action);
}

std::optional<QString> GroqKeyCapture::readClipboard() const {
    if (options_.readClipboard) return options_.readClipboard();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return std::nullopt;
    const QString text = clipboard->text();
    // Only a null string means no text; an empty one is returned as text and logged with length 0
    // instead of -1.
    if (text.isNull()) return std::nullopt;
    return text;
}

void GroqKeyCapture::setKeyText(const QString& text) {
    if (text == keyText_) return;
    keyText_ = text;
    if (options_.clearErrorOnEdit) keyError_.clear();
    emit changed();
}

// The task may be dropped: a QCoro task runs on without its owner, so this call returns at the
// first real wait.
void GroqKeyCapture::save() {
    auto running = saveKey();
    Q_UNUSED(running);
}

void GroqKeyCapture::paste() {
    auto running = pasteFromClipboard();
    Q_UNUSED(running);
}

void GroqKeyCapture::openKeysPage() {
    const bool opened = options_.openUrl ? options_.openUrl(options_.keysPage) : QDesktopServices::openUrl(options_.keysPage);
    if (opened) responded(OnboardingAction::openGroqKeys);
}

QCoro::Task<bool> GroqKeyCapture::saveKey() {
    const QString key = keyText_.trimmed();
    log(QStringLiteral("_saveGroqKey called; len=%1 saving=%2").arg(key.size()).arg(flag(saving_)));
    if (key.isEmpty() || saving_) co_return false;
    const LifeToken alive = guard_.token();
    // Set before the first wait, so a call arriving while validation runs is turned away by the
    // check above.
    saving_ = true;
    keyError_.clear();
    keyStatus_ = text(options_.texts.verifying);
    emit changed();
    responded(OnboardingAction::saveGroqKey);

    // validate must not throw: this wait lies outside the try, so an exception would leave saving_
    // true and block later saves.
    auto validating = options_.validate(key);
    const GroqKeyVerdict verdict = co_await validating;
    if (!alive) co_return false;
    if (verdict != GroqKeyVerdict::accepted) {
        if (!shown_) co_return false;
        saving_ = false;
        keyStatus_.clear();
        keyError_ = text(verdict == GroqKeyVerdict::refused ? options_.texts.invalid : options_.texts.unanswered);
        emit changed();
        co_return false;
    }
    try {
        auto storing = options_.store(key);
        co_await storing;
    } catch (...) {
        if (!alive) co_return false;
        if (!options_.verbose)
            log(QStringLiteral("onSaveGroqKey threw: ") +
                SecretRedactor::redact(exceptionText(std::current_exception()), {key}));
        if (!shown_) co_return false;
        saving_ = false;
        keyStatus_.clear();
        keyError_ = text(options_.texts.saveFailed);
        emit changed();
        co_return false;
    }
    // The key is stored by now, so the result is true even if the view or this object has gone;
    // only the visible state and the signals depend on them.
    if (alive && shown_) {
        saved_ = true;
        saving_ = false;
        keyStatus_.clear();
        keyError_.clear();
        emit changed();
        emit saved();
    }
    co_return true;
}

QCoro::Task<void> GroqKeyCapture::pasteFromClipboard() {
    detail(QStringLiteral("paste icon tapped"));
    const std::optional<QString> raw = readClipboard();
    const QString trimmed = raw ? raw->trimmed() : QString();
    detail(QStringLiteral("clipboard raw len=%1").arg(raw ? trimmed.size() : -1));
    if (!shown_) co_return;
    if (trimmed.isEmpty()) {
        keyError_ = text(options_.texts.clipboardEmpty);
        keyStatus_.clear();
        emit changed();
        responded(OnboardingAction::pasteGroqKey);
        co_return;
    }
    // The text goes into the field even when it does not look like a key, so the user sees what
    // was pasted; only a match starts the check.
    keyText_ = trimmed;
    keyError_.clear();
    keyStatus_.clear();
    emit changed();
    responded(OnboardingAction::pasteGroqKey);
    const bool matches = GroqKeyPattern::matches(trimmed);
    detail(QStringLiteral("clipboard matches key pattern=%1").arg(flag(matches)));
    if (!matches) co_return;
    auto saving = saveKey();
    co_await saving;
}

QCoro::Task<bool> GroqKeyCapture::tryAutoApplyFromClipboard() {
    detail(QStringLiteral("auto-detect attempt; attempted=%1 saved=%2 saving=%3")
               .arg(flag(autoDetectAttempted_), flag(saved_), flag(saving_)));
    if (autoDetectAttempted_ || saved_ || saving_) co_return false;
    autoDetectAttempted_ = true;
    const std::optional<QString> raw = readClipboard();
    const QString trimmed = raw ? raw->trimmed() : QString();
    const bool matches = GroqKeyPattern::matches(trimmed);
    log(QStringLiteral("auto-detect clipboard len=%1 matches=%2").arg(raw ? trimmed.size() : -1).arg(flag(matches)));
    if (!matches) co_return false;
    if (lastClipboardKey_ && *lastClipboardKey_ == trimmed) {
        detail(QStringLiteral("auto-detect: same key as last try, skipping"));
        co_return false;
    }
    // Remembered before the check, so a key that was refused is not sent again by the next
    // automatic attempt; a manual save or paste can still send it.
    lastClipboardKey_ = trimmed;
    if (!shown_) co_return false;
    keyText_ = trimmed;
    keyError_.clear();
    emit changed();
    auto saving = saveKey();
    co_return co_await saving;
}

// The delays add up: with no key found, the attempts come about 300, 1100 and 2600 ms after the
// call. If the first one finds a key that is refused, the other two meet the same clipboard text
// and skip it.
QCoro::Task<void> GroqKeyCapture::retryClipboardDetect() {
    const LifeToken alive = guard_.token();
    for (const int delay : retryDelaysMs) {
        if (!shown_ || saved_ || saving_) co_return;
        auto waiting = options_.wait(delay);
        co_await waiting;
        if (!alive || !shown_ || saved_ || saving_) co_return;
        // Each round needs its own attempt, and the flag left by the previous one would end it at
        // once.
        autoDetectAttempted_ = false;
        auto attempt = tryAutoApplyFromClipboard();
        const bool applied = co_await attempt;
        if (applied || !alive) co_return;
    }
}

}  // namespace quillora
