/*
 * Leads the user from picking an offline Whisper model to having it on disk. A run passes through
 * up to two questions, sent to the view by signal and awaited as coroutines, then a progress phase
 * that ends in success, failure, refusal or cancel. running_ lets in one run at a time, and
 * progressOpen_ says whether the progress dialog is still open for it. A plain download and one
 * that also records the engine's choice share this path; chooseOnSuccess_ tells them apart.
 * Coroutines check a life token before they touch members after a wait, because the controller may
 * be destroyed meanwhile.
 */
#include "features/settings/widgets/whisper_model_download_controller.h"

#include <QPointer>
#include <cmath>

#include "core/helpers/network_service.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "features/settings/controllers/settings_controller.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/shown_error_text.h"
#include "core/utils/signal_wait.h"

namespace quillora {

namespace {

// Must be a name modelNamed() finds, since setPickerSelection() ignores others.
const QString kFirstPick = QStringLiteral("small");

// Searches the whole model list apart from none, so it also accepts models the picker does not
// show. An unknown name gives no value, and the callers then ignore the request.
std::optional<WhisperModel> modelNamed(const QString& name) {
    for (WhisperModel m : WhisperModels::all())
        if (m != WhisperModel::none && WhisperModels::name(m) == name) return m;
    return std::nullopt;
}

}  // namespace

WhisperModelDownloadController::WhisperModelDownloadController(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
    // pickerRows notifies through textsChanged, so bound views read the rows again in the new
    // language.
    if (deps_.l10n) connect(deps_.l10n, &L10nScope::languageChanged, this, &WhisperModelDownloadController::textsChanged);
}

// Coroutines still suspended here see their token end and return instead of reaching into a
// destroyed object.
WhisperModelDownloadController::~WhisperModelDownloadController() { guard_.end(); }

L10n WhisperModelDownloadController::texts() const {
    return deps_.l10n ? deps_.l10n->current() : lookupL10n(QStringLiteral("en"));
}

WhisperModelDownloadController* WhisperModelDownloadController::fromContainer(ProviderContainer& container,
                                                                              L10nScope* l10n, QObject* parent) {
    // settingsController is left null, so chooseDownloaded() writes the provider through the
    // settings service. The services are held by address and have to outlive the new object.
    Dependencies d;
    d.settings = &container.read(settingsServiceProvider);
    d.downloads = &container.read(modelDownloadServiceProvider);
    d.bridge = &container.read(whisperBridgeProvider);
    WhisperBridge* bridge = d.bridge;
    d.whisperRuntimeAvailable = [bridge] { return bridge->runtimeAvailable(); };
    d.l10n = l10n;
    // Both callbacks share this object and keep it alive as long as either of them exists.
    auto network = std::make_shared<NetworkService>();
    d.isOnWifi = [network] { return network->isOnWifi(); };
    d.isOnMobileData = [network] { return network->isOnMobileData(); };
    return new WhisperModelDownloadController(std::move(d), parent);
}

const QList<WhisperModel>& WhisperModelDownloadController::pickerModels() {
    // Row order follows this list. A model added here also needs its own case in pickerRows(), or
    // it gets the turbo description.
    static const QList<WhisperModel> models{WhisperModel::base, WhisperModel::small, WhisperModel::medium,
                                            WhisperModel::largeV3, WhisperModel::largeV3Turbo};
    return models;
}

QString WhisperModelDownloadController::pickerLabel(WhisperModel model) {
    if (model == WhisperModel::largeV3) return QStringLiteral("Large V3");
    if (model == WhisperModel::largeV3Turbo) return QStringLiteral("Large V3 Turbo");
    // Raising the first letter is enough for one-word names: "small" becomes "Small".
    QString name = WhisperModels::name(model);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

QString WhisperModelDownloadController::wifiWarningText(WhisperModel model, const L10n& l10n) {
    return l10n.whisperDownloadMobileWarning(WhisperModels::fileId(model), WhisperModels::sizeMegabytes(model));
}

QString WhisperModelDownloadController::confirmationTitle(WhisperModel model, const L10n& l10n) {
    return l10n.whisperDownloadConfirmTitle(WhisperModels::fileId(model));
}

QString WhisperModelDownloadController::confirmationText(WhisperModel model, bool mobileOnly, const L10n& l10n) {
    const int mb = WhisperModels::sizeMegabytes(model);
    QString text = l10n.whisperDownloadModelSize(mb);
    // The limit is exclusive: 500 MB passes without the warning, 501 MB gets it.
    if (mb > 500)
        text += QStringLiteral("\n\n") + QString::fromUtf8("\u26A0\uFE0F") +
                QLatin1Char(' ') + l10n.whisperDownloadLargeModel();
    // Depends on the connection alone, so the line also appears when the Wi-Fi setting is off and
    // no mobile-data question came first.
    if (mobileOnly) text += QStringLiteral("\n📱 ") + l10n.whisperDownloadOnMobile();
    if (model == WhisperModel::largeV3TurboQ5) text += QStringLiteral("\n\n") + l10n.whisperTurboQ5Warning();
    return text;
}

QVariantList WhisperModelDownloadController::pickerRows() const {
    // Unlike texts(), this has no English fallback: without a language scope the picker has no
    // rows.
    if (!deps_.l10n) return {};
    const L10n& t = deps_.l10n->current();
    const auto description = [&t](WhisperModel m) {
        switch (m) {
        case WhisperModel::base: return t.whisperModelBaseDescription();
        case WhisperModel::small: return t.whisperModelSmallDescription();
        case WhisperModel::medium: return t.whisperModelMediumDescription();
        case WhisperModel::largeV3: return t.whisperModelLargeV3Description();
        default: return t.whisperModelTurboDescription();
        }
    };
    QVariantList rows;
    for (WhisperModel m : pickerModels())
        rows.append(QVariantMap{{QStringLiteral("model"), WhisperModels::name(m)},
                                {QStringLiteral("label"), pickerLabel(m)},
                                {QStringLiteral("size"), t.formats().dataSize(WhisperModels::sizeBytes(m))},
                                {QStringLiteral("description"), description(m)}});
    return rows;
}

void WhisperModelDownloadController::setPickerSelection(const QString& name) {
    // An unchanged name sends no signal, which keeps a two-way binding from looping.
    if (name == pickerSelection_ || !modelNamed(name)) return;
    pickerSelection_ = name;
    emit pickerSelectionChanged();
}

QString WhisperModelDownloadController::progressTitle() const {
    // The model is kept when a run ends, so the title stays in place while a view closes its
    // dialog.
    return model_ ? texts().whisperDownloadProgressTitle(WhisperModels::name(*model_)) : QString();
}

QString WhisperModelDownloadController::progressText() const {
    return texts().formats().transferProgress(received_, total_);
}

QString WhisperModelDownloadController::actionText() const {
    const L10n t = texts();
    // The error is tested first because the button then closes the dialog, in step with the
    // branches of pressAction().
    if (error_) return t.whisperManagerClose();
    return cancelling_ ? t.whisperDownloadCancelling() : t.cancel();
}

void WhisperModelDownloadController::pick() {
    if (running_) return;
    setPickerSelection(kFirstPick);
    emit pickerRequested();
}

void WhisperModelDownloadController::setShown(bool shown) {
    shown_ = shown;
    // shown_ is already false here, and ask() reads it on resuming. A transfer under way is not
    // stopped: it goes on without a view and can still become the engine's choice.
    if (!shown && asking_) emit answered(false);
}

void WhisperModelDownloadController::chooseAndDownload(const QString& modelName) {
    const std::optional<WhisperModel> model = modelNamed(modelName);
    if (!model || running_) return;
    // Dropping a QCoro task does not stop the coroutine; it runs on and tells its end through
    // finished.
    auto task = runChooseAndDownload(*model);
    Q_UNUSED(task);
}

QCoro::Task<void> WhisperModelDownloadController::runChooseAndDownload(WhisperModel model) {
    // An engine that cannot run would fail every later recording: the previous one stays.
    if (deps_.whisperRuntimeAvailable && !deps_.whisperRuntimeAvailable()) {
        emit message(texts().whisperRuntimeUnavailable(), QStringLiteral("error"), 6000);
        emit finished(false);
        co_return;
    }
    // Has to be set before runDownload(), whose progress phase compares it with the fetched model.
    chooseOnSuccess_ = model;
    const bool done = co_await runDownload(model);
    Q_UNUSED(done);
}

// The model is written before the provider, so if the first write throws, the engine is not
// switched over. An empty result means success or a controller that is gone, so the caller has to
// check its own token.
QCoro::Task<std::optional<QString>> WhisperModelDownloadController::chooseDownloaded(WhisperModel model) {
    const LifeToken alive = guard_.token();
    SettingsService* settings = deps_.settings;
    SettingsController* controller = deps_.settingsController;
    try {
        if (settings) co_await settings->setWhisperLocalModel(WhisperModels::name(model));
        if (!alive) co_return std::nullopt;
        if (controller)
            co_await controller->setTranscriptionProvider(TranscriptionProvider::whisperLocal);
        else if (settings)
            co_await settings->setTranscriptionProvider(TranscriptionProvider::whisperLocal);
    } catch (...) {
        if (!alive) co_return std::nullopt;
        co_return loggedErrorText(texts(), std::current_exception(), QStringLiteral("[WhisperDownload] Choosing the model"));
    }
    co_return std::nullopt;
}

void WhisperModelDownloadController::download(const QString& modelName) {
    const std::optional<WhisperModel> model = modelNamed(modelName);
    if (!model || running_) return;
    // A declined choice leaves its model behind: without this reset, declining "small" in
    // chooseAndDownload() and later calling download("small") would make it the engine's choice.
    chooseOnSuccess_.reset();
    auto task = runDownload(*model);
    Q_UNUSED(task);
}

QCoro::Task<bool> WhisperModelDownloadController::ask(QString kind, QString title, QString text, QString confirm) {
    const LifeToken alive = guard_.token();
    // Opens the gate for answer() and setShown(), which send nothing while no question is open.
    asking_ = true;
    emit questionRequested(kind, title, text, confirm, texts().cancel());
    const bool proceed = co_await SignalWait(this, &WhisperModelDownloadController::answered);
    if (!alive) co_return false;
    asking_ = false;
    // A yes counts for nothing once the view is hidden.
    co_return (proceed && shown_);
}

void WhisperModelDownloadController::answer(bool proceed) {
    if (asking_) emit answered(proceed);
}

QCoro::Task<bool> WhisperModelDownloadController::runDownload(WhisperModel model) {
    const LifeToken alive = guard_.token();
    // Set before the first wait, so a second request made while the setting is being read is
    // turned away.
    running_ = true;
    emit progressChanged();
    bool done = false;
    bool wifiOnly = true;
    if (deps_.settings) wifiOnly = co_await deps_.settings->getWifiOnlyDownload();
    if (!alive) co_return false;
    // A missing callback counts as being on Wi-Fi or off mobile data, so no mobile warning arises
    // from it.
    const bool wifi = deps_.isOnWifi ? deps_.isOnWifi() : true;
    const bool mobile = deps_.isOnMobileData ? deps_.isOnMobileData() : false;
    const bool mobileOnly = mobile && !wifi;
    bool go = shown_;
    // With the Wi-Fi setting on, mobile data up and Wi-Fi down, this question comes before the
    // size question. With both connections up, mobileOnly is false and the size question comes
    // alone.
    if (go && wifiOnly && mobileOnly)
        go = co_await ask(QStringLiteral("wifi"), texts().whisperDownloadMobileTitle(), wifiWarningText(model, texts()),
                          texts().whisperDownloadContinue());
    if (!alive) co_return false;
    if (go && deps_.l10n)
        go = co_await ask(QStringLiteral("confirm"), confirmationTitle(model, texts()),
                          confirmationText(model, mobileOnly, texts()), texts().download());
    if (!alive) co_return false;
    if (go) done = co_await runProgress(model);
    if (!alive) co_return false;
    // Cleared before finished goes out, so a handler of that signal can start the next download.
    running_ = false;
    emit progressChanged();
    emit finished(done);
    co_return done;
}

QCoro::Task<bool> WhisperModelDownloadController::runProgress(WhisperModel model) {
    const LifeToken alive = guard_.token();
    // Clears what the last run left, above all its error and cancel flag, since both change the
    // button's text and action.
    model_ = model;
    received_ = 0;
    total_.reset();
    fraction_.reset();
    cancelling_ = false;
    error_.reset();
    progressOpen_ = true;
    emit progressChanged();
    // A service busy with another model refuses this one; then that transfer is not ours
    // to cancel.
    ownTransfer_ = deps_.downloads && !deps_.downloads->currentModel();
    bool result = false;
    std::optional<QString> failure;
    try {
        if (!deps_.downloads || !deps_.bridge) throw std::runtime_error("No model downloader");
        // A named callback: a lambda temporary inside a co_await is destroyed twice by this compiler.
        WhisperModelDownloadController* const self = this;
        ModelDownloadService::Progress onProgress = [alive, self](qint64 r, std::optional<qint64> t, std::optional<double> f) {
            // The token is tested before self is used. Reports that arrive after a cancel are
            // dropped, as the dialog has closed.
            if (!alive || !self->progressOpen_) return;
            self->received_ = r;
            self->total_ = t;
            self->fraction_ = f;
            emit self->progressChanged();
        };
        // A false result means the service refused the request; a failed transfer arrives as an
        // exception instead.
        result = co_await deps_.downloads->downloadModel(model, *deps_.bridge, std::move(onProgress));
    } catch (...) {
        Logger::print(QStringLiteral("[WhisperDownload] Download failed: ") + exceptionText(std::current_exception()));
        failure = shownErrorText(texts(), std::current_exception());
    }
    if (!alive) co_return false;
    // Cancelled: the cancel closed the dialog already.
    if (!progressOpen_) co_return false;
    // Only a model on disk becomes the engine's choice.
    if (!failure && result && chooseOnSuccess_ == model) {
        chooseOnSuccess_.reset();
        // The dialog stays open during these writes, so a failure to store the choice can be shown
        // in it.
        failure = co_await chooseDownloaded(model);
        if (!alive) co_return false;
    }
    if (failure) {
        // The run stays busy until the user closes the failure, so finished follows that press and
        // not the error itself.
        error_ = failure;
        emit progressChanged();
        co_await SignalWait(this, &WhisperModelDownloadController::progressClosed);
        co_return false;
    }
    if (result) {
        // The engine reads the choice and the file anew for each recording; the screens
        // follow the store.
        if (deps_.settingsController) deps_.settingsController->reload();
        closeProgress(true);
        co_return true;
    }
    // Refused: another model is being fetched.
    if (shown_)
        emit message(texts().whisperDownloadBusy(), QStringLiteral("warning"), 4000);
    closeProgress(false);
    co_return false;
}

void WhisperModelDownloadController::closeProgress(bool downloaded) {
    // Makes a second close harmless: the signals go out once for each opened dialog.
    if (!progressOpen_) return;
    progressOpen_ = false;
    emit progressChanged();
    emit progressClosed(downloaded);
}

void WhisperModelDownloadController::pressAction() {
    if (!progressOpen_) return;
    if (error_) {
        closeProgress(false);
        return;
    }
    if (cancelling_) return;
    // The dialog closes at once, without waiting for the service. running_ stays true until
    // downloadModel() returns to runProgress(), so new requests are refused in between.
    cancelling_ = true;
    emit progressChanged();
    if (ownTransfer_ && deps_.downloads) deps_.downloads->cancel();
    closeProgress(false);
}

}  // namespace quillora
