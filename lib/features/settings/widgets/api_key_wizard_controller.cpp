/*
 * Holds the state behind a four-page sheet that takes a key, tests it and reports the outcome
 * through closed. The texts are built from the current language on each read, so a language change
 * needs just the notify signals to make the view read them again. saveAndTest starts a coroutine
 * that shares testing_, result_ and open_ with the button handlers. Both the accepted key and a
 * dismissal end in finish, which lowers open_, and that flag stops whatever is still waiting.
 */
#include "features/settings/widgets/api_key_wizard_controller.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <qcoro/qcorotimer.h>

#include "l10n/l10n_scope.h"

namespace quillora {

ApiKeyWizardController::ApiKeyWizardController(Options options, L10nScope& l10n, QObject* parent)
    : QObject(parent), options_(std::move(options)), l10n_(l10n) {
    connect(&l10n_, &L10nScope::languageChanged, this, &ApiKeyWizardController::textsChanged);
    // resultText notifies through testChanged, so a banner already on screen changes language too.
    connect(&l10n_, &L10nScope::languageChanged, this, &ApiKeyWizardController::testChanged);
}

QString ApiKeyWizardController::title() const { return l10n_.current().apiWizardTitle(options_.providerName); }

// step_ counts from 0 and the reader from 1: step_ 0 gives "1 / 4".
QString ApiKeyWizardController::counterText() const {
    return QString::number(step_ + 1) + QStringLiteral(" / ") + QString::number(steps);
}

QStringList ApiKeyWizardController::instructions() const {
    return options_.instructions ? options_.instructions() : QStringList();
}

QString ApiKeyWizardController::hostPart(const QString& keyPageUrl) {
    QString rest = keyPageUrl;
    if (rest.startsWith(QLatin1String("https://"))) rest.remove(0, 8);
    const int slash = rest.indexOf(QLatin1Char('/'));
    return slash < 0 ? rest : rest.left(slash);
}

QString ApiKeyWizardController::openPageLabel() const {
    return l10n_.current().apiWizardStep2Open(hostPart(options_.keyPageUrl));
}

void ApiKeyWizardController::setKeyText(const QString& text) {
    if (text == keyText_) return;
    keyText_ = text;
    emit keyTextChanged();
}

QString ApiKeyWizardController::resultName() const {
    switch (result_) {
    case Result::valid: return QStringLiteral("valid");
    case Result::invalid: return QStringLiteral("invalid");
    case Result::missing: return QStringLiteral("missing");
    case Result::none: break;
    }
    return QStringLiteral("none");
}

QString ApiKeyWizardController::resultText() const {
    switch (result_) {
    case Result::valid: return l10n_.current().apiWizardKeyValid();
    case Result::invalid: return l10n_.current().apiWizardKeyInvalid();
    case Result::missing: return l10n_.current().apiWizardKeyMissing();
    case Result::none: break;
    }
    return QString();
}

void ApiKeyWizardController::next() {
    if (step_ >= steps - 1) return;
    ++step_;
    emit stepChanged();
}

void ApiKeyWizardController::back() {
    if (step_ <= 0) return;
    --step_;
    emit stepChanged();
}

// Strict parsing makes a malformed address invalid instead of repairing it, and any scheme but
// https is refused before either opener sees it.
void ApiKeyWizardController::openKeyPage() {
    const QUrl url(options_.keyPageUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https")) return;
    if (options_.openUrl) {
        options_.openUrl(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void ApiKeyWizardController::paste() {
    const QString text = options_.readClipboard ? options_.readClipboard() : QGuiApplication::clipboard()->text();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    setKeyText(trimmed);
}

// The task object may go at once: a QCoro task starts when it is called and runs on without its
// handle.
void ApiKeyWizardController::saveAndTest() {
    auto running = runSaveAndTest();
    Q_UNUSED(running);
}

QCoro::Task<void> ApiKeyWizardController::runSaveAndTest() {
    // A copy, so edits to the field during the test change neither the key tested nor the key
    // handed over.
    const QString key = keyText_.trimmed();
    if (testing_ || !open_) co_return;
    if (key.isEmpty()) {
        // Said, not ignored: the banner asks for the key.
        result_ = Result::missing;
        emit testChanged();
        co_return;
    }
    testing_ = true;
    result_ = Result::none;
    emit testChanged();

    // Taken before the first wait. After each wait it is asked ahead of open_, because reading a
    // member of a destroyed controller would be undefined.
    const LifeToken alive = guard_.token();
    bool accepted = true;
    if (options_.tester) {
        try {
            auto testing = options_.tester(key);
            accepted = co_await testing;
        } catch (...) {
            accepted = false;  // a tester should not throw; a failure is no acceptance
        }
    }
    // When the sheet was closed during the test, finish has already lowered testing_, so nothing
    // is left to reset here.
    if (!alive || !open_) co_return;
    testing_ = false;
    result_ = accepted ? Result::valid : Result::invalid;
    emit testChanged();
    if (!accepted) co_return;

    if (options_.keySaved) options_.keySaved(key);
    auto pause = QCoro::sleepFor(options_.acceptedDelay);
    co_await pause;
    // A close during the pause has already emitted closed; without this check it would be emitted
    // a second time.
    if (!alive || !open_) co_return;
    finish(key);
}

void ApiKeyWizardController::close() {
    if (!open_) return;
    finish(QString());
}

void ApiKeyWizardController::finish(const QString& key) {
    // Lowered before the signals, so a slot that calls close() in reply returns at its guard.
    open_ = false;
    if (testing_) {
        testing_ = false;
        emit testChanged();
    }
    emit closed(key);
}

}  // namespace quillora
