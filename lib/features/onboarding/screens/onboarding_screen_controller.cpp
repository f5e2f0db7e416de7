/*
 * Drives the first-run pages: buttons and swipes move page_ between 0 and 3, while longer work
 * such as opening the settings or importing the sample database runs in coroutines started from
 * plain slots that drop the task. Work that touches members after waiting takes a token from
 * guard_ beforehand and tests it first, because the controller may be gone by then. leave() sets
 * left_ once and for good; from then on shown() is false and late results change neither page nor
 * dialog. Presses, answers and watched operations are reported to deps_.diagnostics, which, like
 * deps_.service, is used without a null check and must be set.
 */
#include "features/onboarding/screens/onboarding_screen_controller.h"

#include <QCoreApplication>
#include <QVariantMap>

#include "core/services/export/archive_error_text.h"
#include "core/services/settings/settings_service.h"
#include "core/services/settings/transcription_engine_choice.h"
#include "core/services/transcription/transcription_provider.h"
#include "core/services/transcription/whisper/whisper_model.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "features/settings/widgets/whisper_model_download_controller.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics.h"
#include "features/onboarding/services/demo_database_import.h"
#include "features/onboarding/services/groq_set_up.h"
#include "features/onboarding/services/onboarding_service.h"
#include "core/failure_texts/shown_error_text.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"

namespace quillora {

namespace {
void log(const QString& line) { Logger::print(QStringLiteral("[ONBOARD] ") + line); }
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
}  // namespace

// Builds the key capture from the dependencies. Its callbacks hold raw pointers to the language
// scope and the diagnostics, so both must outlive the capture; the store callback holds this,
// which works because the controller owns the capture.
OnboardingScreenController::OnboardingScreenController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
    L10nScope* l10n = deps_.l10n;
    // Wraps a message in a function that looks it up on each call, so a text follows a language
    // change made after construction. Without a language scope the text is empty.
    const auto texts = [l10n](QString (L10n::*message)() const) -> std::function<QString()> {
        return [l10n, message] { return l10n ? (l10n->current().*message)() : QString(); };
    };
    GroqKeyCapture::Options options;
    options.validate = deps_.validateGroqKey;
    options.store = [this](QString key) { return storeGroqSetUp(std::move(key)); };
    options.readClipboard = deps_.readClipboard;
    options.openUrl = deps_.openUrl;
    options.texts = {.verifying = texts(&L10n::onboardingKeyVerifying),
                     .invalid = texts(&L10n::onboardingGroqKeyInvalid),
                     .saveFailed = texts(&L10n::onboardingKeySaveFailed),
                     .clipboardEmpty = texts(&L10n::onboardingClipboardEmpty),
                     .unanswered = texts(&L10n::onboardingGroqKeyUnanswered)};
    options.logPrefix = QStringLiteral("[ONBOARD]");
    options.verbose = true;
    OnboardingDiagnostics* diagnostics = deps_.diagnostics;
    options.responded = [diagnostics](OnboardingAction action) { diagnostics->recordResponse(action); };
    options.wait = deps_.wait;
    keyCapture_ = std::make_unique<GroqKeyCapture>(std::move(options));
}

// When leave() has run, the page's response is already recorded; otherwise the page still open is
// closed here, so it is not counted twice.
OnboardingScreenController::~OnboardingScreenController() {
    if (!left_) deps_.diagnostics->recordPageResponse();
}

QObject* OnboardingScreenController::keyCaptureObject() const { return keyCapture_.get(); }

QObject* OnboardingScreenController::whisperDialogsObject() const { return deps_.whisperDialogs; }

// A check that throws counts as "not offered": the failure is logged and the card stays hidden, so
// the pages work without it.
QCoro::Task<void> OnboardingScreenController::start() {
    const LifeToken alive = guard_.token();
    bool offered = false;
    try {
        if (deps_.demoOffered) {
            auto asking = deps_.demoOffered();
            offered = co_await asking;
        }
    } catch (...) {
        log(QStringLiteral("configuration check failed: ") + exceptionText(std::current_exception()));
    }
    if (!alive || !shown()) co_return;
    showDemoCard_ = offered;
    emit changed();
}

void OnboardingScreenController::showPage(int page) {
    // Besides numbers outside 0 to 3 this drops the current page, so a view that reports the page
    // it was just sent to neither records a second response nor starts the clipboard check again.
    if (page < 0 || page >= pages || page == page_) return;
    // Has to come before page_ changes, as it closes the page being left.
    deps_.diagnostics->recordPageResponse();
    page_ = page;
    emit pageChanged();
    if (page == 1) {
        // Arriving on page 1 allows a new automatic attempt each time, so a key copied between two
        // visits can still be picked up.
        keyCapture_->clearAutoDetectAttempted();
        auto attempt = keyCapture_->tryAutoApplyFromClipboard();
        Q_UNUSED(attempt);
    }
}

void OnboardingScreenController::nextPage() {
    if (page_ < pages - 1) showPage(page_ + 1);
}

void OnboardingScreenController::setUpLater() {
    auto running = setUpLaterAsync();
    Q_UNUSED(running);
}

// Remembers the page it was started from. If the user swipes from page 1 to page 2 while the
// setting is being stored, page_ no longer equals page and the pages are not pushed on to 3. A
// failure is shown and leaves the user on the page.
QCoro::Task<void> OnboardingScreenController::setUpLaterAsync() {
    const LifeToken alive = guard_.token();
    const int page = page_;
    try {
        if (deps_.settings) {
            auto leaving = TranscriptionEngineChoice::leaveOffUnlessRunnable(*deps_.settings, deps_.localModelCheck);
            co_await leaving;
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        log(QStringLiteral("turning transcription off failed: ") + exceptionText(failure));
        if (!alive || !shown()) co_return;
        // An error must be worded even without a language scope, so English is the fallback.
        const L10n texts = deps_.l10n ? deps_.l10n->current() : lookupL10n(QStringLiteral("en"));
        showError(texts.error(shownErrorText(texts, failure)));
        co_return;
    }
    if (alive && shown() && page_ == page) nextPage();
}

// With a saved key on page 1 this jumps from 1 to 3, leaving out page 2; in any other case it is
// one step forward, and on the last page nothing happens.
void OnboardingScreenController::continueAfterSetup() {
    if (keyCapture_->isSaved() && page_ == 1)
        showPage(3);
    else
        nextPage();
}

QCoro::Task<void> OnboardingScreenController::storeGroqSetUp(QString key) {
    return GroqSetUp::store(*deps_.settings, std::move(key));
}

void OnboardingScreenController::submitKey() {
    deps_.diagnostics->recordInteraction(OnboardingAction::saveGroqKey, page_);
    keyCapture_->save();
}

void OnboardingScreenController::openProviderSettings() {
    auto running = openSettingsAsync(OnboardingAction::openProviderSettings);
    Q_UNUSED(running);
}

void OnboardingScreenController::openAiSettings() {
    auto running = openSettingsAsync(OnboardingAction::openAiSettings);
    Q_UNUSED(running);
}

QCoro::Task<void> OnboardingScreenController::openSettingsAsync(OnboardingAction action) {
    const LifeToken alive = guard_.token();
    if (!deps_.openSettings) co_return;
    auto opening = deps_.openSettings();
    // Recorded as soon as the settings have been asked for: the task ends only when they are
    // closed, and waiting for that would make the press look unanswered.
    deps_.diagnostics->recordResponse(action);
    co_await opening;
    // Whatever was set there, closing the settings moves the pages on.
    if (alive && shown()) nextPage();
}

// This call makes the signal connections; a pointer that came in with the dependencies gets none
// by itself. The QML property is CONSTANT, so set the dialogs before a view reads it.
void OnboardingScreenController::setWhisperDialogs(WhisperModelDownloadController* dialogs) {
    deps_.whisperDialogs = dialogs;
    if (!dialogs) return;
    connect(dialogs, &WhisperModelDownloadController::finished, this, [this](bool downloaded) {
        if (downloaded && shown()) nextPage();
    });
    connect(dialogs, &WhisperModelDownloadController::message, this,
            [this](const QString& text, const QString& kind, int) { showMessage(text, kind); });
}

void OnboardingScreenController::downloadWhisper() {
    WhisperModelDownloadController* dialogs = deps_.whisperDialogs;
    if (!dialogs || dialogs->busy()) return;
    // The picker records the model and the engine, then asks and downloads.
    dialogs->pick();
    deps_.diagnostics->recordResponse(OnboardingAction::downloadWhisper);
}

void OnboardingScreenController::complete() {
    auto running = leave(true);
    Q_UNUSED(running);
}

void OnboardingScreenController::skip() {
    auto running = leave(false);
    Q_UNUSED(running);
}

// The first call wins: a skip after a completion, or a double press, returns at once. State is
// settled before finished() is emitted, since a receiver may destroy the controller; what follows
// the signal uses locals, or members only behind the token.
QCoro::Task<void> OnboardingScreenController::leave(bool completed) {
    if (left_) co_return;
    left_ = true;
    // The key capture and the model dialogs are told first that the pages are no longer shown,
    // before the home screen takes over.
    keyCapture_->setShown(false);
    if (deps_.whisperDialogs) deps_.whisperDialogs->setShown(false);
    const OnboardingAction action = completed ? OnboardingAction::complete : OnboardingAction::skip;
    const OnboardingAsyncOperation operation =
        completed ? OnboardingAsyncOperation::completePersistence : OnboardingAsyncOperation::skipPersistence;
    // Kept as a local reference because deps_ may no longer exist once finished() has been
    // emitted.
    OnboardingDiagnostics& diagnostics = *deps_.diagnostics;
    // QCoro tasks start running when created, so storing the flag is already under way when
    // finished() goes out.
    auto storing = completed ? deps_.service->completeOnboarding() : deps_.service->skipOnboarding();
    auto watched = diagnostics.monitor(operation, std::move(storing), page_);
    const LifeToken alive = guard_.token();
    // The home screen does not wait for the flag: a flag that cannot be stored only
    // brings the pages back at the next start.
    emit finished();
    diagnostics.recordResponse(action);
    diagnostics.recordPageResponse();
    // Presses still held down belong to the pages just left; a later release must not count as an
    // interaction.
    if (alive) presses_.clear();
    try {
        // Awaited only to log a failure; nothing after this point touches a member, so the
        // controller may be gone.
        co_await std::move(watched);
    } catch (...) {
        log(QStringLiteral("Could not store the first-run flag: ") + exceptionText(std::current_exception()));
    }
}

void OnboardingScreenController::importDemo() {
    auto running = importDemoAsync();
    Q_UNUSED(running);
}

void OnboardingScreenController::setDemoDialog(const QString& dialog) {
    demoDialog_ = dialog;
    emit changed();
}

void OnboardingScreenController::showError(const QString& text) { showMessage(text, QStringLiteral("error")); }

void OnboardingScreenController::showMessage(const QString& text, const QString& kind) {
    if (!shown() || !deps_.snackbars) return;
    SnackbarQueue::Message message;
    message.text = text;
    message.kind = kind;
    deps_.snackbars->show(std::move(message));
}

// Downloads, installs and then marks the first run as done. importingDemo_ keeps a second press
// from starting a parallel import. The DemoDatabaseImport lives in the coroutine's frame and so
// outlasts both waits, even if the controller does not.
QCoro::Task<void> OnboardingScreenController::importDemoAsync() {
    if (importingDemo_ || !showDemoCard_ || !deps_.demoImport) co_return;
    const LifeToken alive = guard_.token();
    importingDemo_ = true;
    emit changed();
    deps_.diagnostics->recordResponse(OnboardingAction::importDemo);
    setDemoDialog(QStringLiteral("progress"));
    L10nScope* l10n = deps_.l10n;
    const auto say = [l10n](QString (L10n::*message)() const) { return l10n ? (l10n->current().*message)() : QString(); };
    std::unique_ptr<DemoDatabaseImport> import = deps_.demoImport();
    std::exception_ptr failure;
    try {
        auto fetching = import->download();
        // The diagnostics watch the download with a limit of 30 seconds passed for this operation;
        // the result is still the HTTP status.
        auto watched = deps_.diagnostics->monitor(OnboardingAsyncOperation::demoDownload, std::move(fetching), page_,
                                                  std::chrono::seconds(30));
        const int status = co_await std::move(watched);
        // Checked before installing: once the pages are left during the download, the store must
        // not be replaced behind the home screen.
        if (!alive || !shown()) co_return;
        // Any status but 200 ends the attempt with a message naming it, for example 404, and
        // install() is not called.
        if (status != 200) {
            setDemoDialog(QString());
            showError(l10n ? l10n->current().onboardingDemoDownloadFailed(QString::number(status)) : QString::number(status));
        } else {
            auto installing = import->install();
            const DemoDatabaseImport::Result result = co_await installing;
            if (!alive || !shown()) co_return;
            switch (result.outcome) {
            case DemoDatabaseImport::Outcome::invalidFormat:
                setDemoDialog(QString());
                showError(say(&L10n::onboardingDemoInvalidFormat));
                break;
            case DemoDatabaseImport::Outcome::downloadFailed:
            case DemoDatabaseImport::Outcome::failed:
                // Handed on to the common error branch below, which also serves exceptions thrown
                // by the download or by storing the flag.
                failure = result.failure;
                break;
            case DemoDatabaseImport::Outcome::imported:
                // The old store is closed: from here the only way on is a restart.
                auto marking = deps_.service->completeOnboarding();
                co_await marking;
                if (!alive || !shown()) co_return;
                setDemoDialog(QStringLiteral("imported"));
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || !shown()) co_return;
    if (failure) {
        log(QStringLiteral("demo import failed: ") + ArchiveErrorText::of(failure));
        setDemoDialog(QString());
        const L10n texts = l10n ? l10n->current() : lookupL10n(QStringLiteral("en"));
        showError(texts.error(shownErrorText(texts, failure)));
    }
    // Reached after success and failure alike while the pages are shown; after a failure this lets
    // the user try again.
    importingDemo_ = false;
    emit changed();
}

void OnboardingScreenController::restartNow() {
    if (deps_.exitApplication)
        deps_.exitApplication();
    else
        QCoreApplication::exit(0);
}

void OnboardingScreenController::pointerDown(const QString& action, int pointerId, double x, double y,
                                             bool primaryOnly) {
    presses_.down(pointerId, action, QPointF(x, y), primaryOnly);
}

void OnboardingScreenController::pointerMove(int pointerId, double x, double y) {
    presses_.move(pointerId, QPointF(x, y));
}

// The tracker yields a name only for a release it accepts as a press. A name that matches no
// OnboardingAction is ignored.
void OnboardingScreenController::pointerUp(int pointerId) {
    const std::optional<QString> name = presses_.up(pointerId);
    if (!name) return;
    if (const auto action = onboardingActionFromName(*name)) deps_.diagnostics->recordInteraction(*action, page_);
}

void OnboardingScreenController::pointerCancel(int pointerId) { presses_.cancel(pointerId); }

// Coming back to the application on page 1 looks at the clipboard again, since the user may have
// copied a key elsewhere. A key already saved or being saved is left alone. The log line tells
// whether a key is saved, not the key.
void OnboardingScreenController::lifecycleChanged(const QString& state) {
    if (!shown()) return;  // the pages were left; the home screen follows the lifecycle now
    log(QStringLiteral("lifecycle=%1 page=%2 saved=%3").arg(state).arg(page_).arg(flag(keyCapture_->isSaved())));
    if (state != QLatin1String("resumed") || page_ != 1) return;
    if (keyCapture_->isSaved() || keyCapture_->isSaving()) return;
    keyCapture_->clearAutoDetectAttempted();
    auto retrying = keyCapture_->retryClipboardDetect();
    Q_UNUSED(retrying);
}

// Icon and text key travel as strings for the view to resolve. With no bubble but a share sheet
// the icons are folder, label, keyboard, content_copy, share.
QVariantList OnboardingScreenController::featureRowsFor(const PlatformFeatures& features) {
    const auto row = [](const QString& icon, const QString& textKey) {
        return QVariantMap{{QStringLiteral("icon"), icon}, {QStringLiteral("textKey"), textKey}};
    };
    // Five rows on every platform: where the bubble or the share sheet is missing, the row
    // tells what serves the same end here (the hotkey from any application, audio files
    // imported from the computer) instead of promising what this build does not have.
    QVariantList rows{row(QStringLiteral("folder"), QStringLiteral("onboardingFeaturesProjects")),
                      row(QStringLiteral("label"), QStringLiteral("onboardingFeaturesTags"))};
    rows << (features.floatingBubble ? row(QStringLiteral("bubble_chart"), QStringLiteral("onboardingFeaturesBubble"))
                                     : row(QStringLiteral("keyboard"), QStringLiteral("onboardingFeaturesHotkey")));
    rows << row(QStringLiteral("content_copy"), QStringLiteral("onboardingFeaturesClipboard"));
    rows << (features.shareIntoApp ? row(QStringLiteral("share"), QStringLiteral("onboardingFeaturesImport"))
                                   : row(QStringLiteral("library_music"), QStringLiteral("onboardingFeaturesAudioImport")));
    return rows;
}

}  // namespace quillora
