/*
 * Leads the user through choosing and downloading a Whisper model as one coroutine per flow.
 * dialog_ names the dialog the view should show, and an empty name means none. ask opens a
 * question and sleeps until answered is emitted, by answer or by the view being hidden. download
 * chains the mobile data warning, the confirmation and runProgress, and gives up at the first
 * refusal. The progress dialog is no question: it ends by completion, cancelDownload or
 * closeProgress, and the last two emit progressClosed.
 */
#include "features/settings/widgets/whisper_model_dialogs_controller.h"

#include <QPointer>
#include <cmath>
#include <qcoro/qcorosignal.h>

#include "core/helpers/network_service.h"
#include "core/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/whisper/model_download_service.h"
#include "core/utils/exception_text.h"
#include "l10n/l10n_scope.h"

namespace quillora {

namespace {
// 1024 * 1024 bytes; the "MB" in the texts is this binary unit.
constexpr double kMiB = 1048576.0;

int wholeMegabytes(WhisperModel model) { return static_cast<int>(std::lround(WhisperModels::sizeBytes(model) / kMiB)); }

QString label(WhisperModel model) {
    if (model == WhisperModel::largeV3) return QStringLiteral("Large V3");
    if (model == WhisperModel::largeV3Turbo) return QStringLiteral("Large V3 Turbo");
    QString name = WhisperModels::name(model);
    // Indexing an empty string would be out of range, hence the check.
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}
}  // namespace

WhisperModelDialogsController::WhisperModelDialogsController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

WhisperModelDialogsController* WhisperModelDialogsController::fromContainer(ProviderContainer& container,
                                                                            L10nScope* l10n, QObject* parent) {
    // The service, the bridge and the settings are kept as plain pointers into the container,
    // which must therefore outlive the controller.
    Dependencies d;
    d.service = &container.read(modelDownloadServiceProvider);
    d.bridge = &container.read(whisperBridgeProvider);
    SettingsService* settings = &container.read(settingsServiceProvider);
    d.wifiOnly = [settings] { return settings->getWifiOnlyDownload(); };
    // Both functions below share this object, and it lives as long as either of them.
    auto network = std::make_shared<NetworkService>();
    d.isOnWifi = [network] { return network->isOnWifi(); };
    d.isOnMobileData = [network] { return network->isOnMobileData(); };
    d.l10n = l10n;
    return new WhisperModelDialogsController(std::move(d), parent);
}

// The list behind the picker's rows and also the one pickModel searches, so a model added here can
// be both shown and chosen.
const QList<WhisperModel>& WhisperModelDialogsController::pickerModels() {
    static const QList<WhisperModel> models{WhisperModel::base, WhisperModel::small, WhisperModel::medium,
                                            WhisperModel::largeV3, WhisperModel::largeV3Turbo};
    return models;
}

QVariantList WhisperModelDialogsController::pickerRows() const {
    QVariantList rows;
    for (const WhisperModel model : pickerModels()) {
        QString description;
        if (deps_.l10n) {
            const L10n& t = deps_.l10n->current();
            switch (model) {
            case WhisperModel::base: description = t.whisperModelBaseDescription(); break;
            case WhisperModel::small: description = t.whisperModelSmallDescription(); break;
            case WhisperModel::medium: description = t.whisperModelMediumDescription(); break;
            case WhisperModel::largeV3: description = t.whisperModelLargeV3Description(); break;
            // Of the models in pickerModels, only largeV3Turbo gets here.
            default: description = t.whisperModelTurboDescription(); break;
            }
        }
        // "name" is the value the picker has to send back, because pickModel compares against it;
        // "label" is for reading only.
        rows << QVariantMap{{QStringLiteral("name"), WhisperModels::name(model)},
                            {QStringLiteral("label"), label(model)},
                            {QStringLiteral("sizeLabel"), sizeLabel(model)},
                            {QStringLiteral("description"), description},
                            {QStringLiteral("initial"), model == initialPick()}};
    }
    return rows;
}

// From 1024 MB on it changes to GB with one decimal: 1536 MB gives "1.5 GB", while 465.7 MB gives
// "466 MB".
QString WhisperModelDialogsController::sizeLabel(WhisperModel model) {
    const double megabytes = WhisperModels::sizeBytes(model) / kMiB;
    if (megabytes >= 1024) return QString::number(megabytes / 1024, 'f', 1) + QStringLiteral(" GB");
    return QString::number(std::lround(megabytes)) + QStringLiteral(" MB");
}

// Takes the largest unit that fits: 1023 gives "1023 B" and 1536 gives "1.5 KB". The ll suffix
// makes the shifts and comparisons 64 bits wide.
QString WhisperModelDialogsController::prettyBytes(qint64 bytes) {
    const double value = static_cast<double>(bytes);
    if (bytes >= (1ll << 30)) return QString::number(value / (1ll << 30), 'f', 1) + QStringLiteral(" GB");
    if (bytes >= (1ll << 20)) return QString::number(value / (1ll << 20), 'f', 1) + QStringLiteral(" MB");
    if (bytes >= 1024) return QString::number(value / 1024, 'f', 1) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" B");
}

QString WhisperModelDialogsController::confirmationTitle(WhisperModel model) {
    return QStringLiteral("Stiahnuť ") + WhisperModels::fileId(model);
}

// The size always comes first and the warnings follow in a fixed order. A model of exactly 500 MB
// gets no size warning. The last warning is for a model the picker does not offer, so it appears
// only when download is called with that model directly.
QString WhisperModelDialogsController::confirmationText(WhisperModel model, bool onMobileData,
                                                        const QString& turboQ5Warning) {
    const int megabytes = wholeMegabytes(model);
    QString text = QStringLiteral("Veľkosť modelu: ~%1 MB").arg(megabytes);
    if (megabytes > 500)
        text += QStringLiteral("\n\n\u26A0\uFE0F Veľký model - sťahovanie môže trvať niekoľko minút.");
    if (onMobileData) text += QStringLiteral("\n📱 Sťahujete cez mobilné dáta.");
    if (model == WhisperModel::largeV3TurboQ5) text += QStringLiteral("\n\n") + turboQ5Warning;
    return text;
}

// Rounds through wholeMegabytes like the confirmation, so both questions name the same size.
QString WhisperModelDialogsController::mobileDataWarning(WhisperModel model) {
    return QStringLiteral("Nie ste pripojení na Wi-Fi.\n\nModel %1 má približne %2 MB.\nPokračovať so sťahovaním cez mobilné dáta?")
        .arg(WhisperModels::fileId(model))
        .arg(wholeMegabytes(model));
}

QString WhisperModelDialogsController::progressLine(qint64 received, std::optional<qint64> total,
                                                    std::optional<double> fraction) {
    if (!total) return prettyBytes(received);
    // A reported fraction wins over the computed one, and a total of 0 counts as 0% instead of
    // dividing by it. With no fraction, 52428800 of 209715200 bytes gives "25% • 50.0 MB / 200.0
    // MB".
    const double share = fraction.value_or(*total > 0 ? static_cast<double>(received) / *total : 0.0);
    return QStringLiteral("%1% • %2 / %3")
        .arg(QString::number(share * 100, 'f', 0), prettyBytes(received), prettyBytes(*total));
}

QString WhisperModelDialogsController::progressText() const { return progressLine(received_, total_, fraction_); }

void WhisperModelDialogsController::setDialog(const QString& dialog) {
    dialog_ = dialog;
    emit changed();
}

// The name is taken by value, so the coroutine owns it across the wait. answered does not say
// which dialog it belongs to: a waiting ask takes the next one, which is why download finishes
// each question before it opens another.
QCoro::Task<QVariant> WhisperModelDialogsController::ask(QString dialog) {
    QPointer<WhisperModelDialogsController> self(this);
    setDialog(dialog);
    const QVariant value = co_await qCoro(this, &WhisperModelDialogsController::answered);
    // The controller may have gone during the wait, so the dialog is cleared only if it still
    // exists.
    if (self) setDialog(QString());
    co_return value;
}

void WhisperModelDialogsController::answer(const QVariant& value) {
    // With no question open there is nobody to answer, and the progress dialog has its own ways
    // out.
    if (dialog_.isEmpty() || dialog_ == QLatin1String("progress")) return;
    emit answered(value);
}

void WhisperModelDialogsController::setShown(bool shown) {
    shown_ = shown;
    // Hiding the view counts as a refusal: the invalid value becomes no model in pickModel and
    // false in download. Without it the waiting coroutine would sleep on. shown_ is already false
    // here, so a resumed download stops. A running download is left to go on.
    if (!shown && !dialog_.isEmpty() && dialog_ != QLatin1String("progress")) emit answered(QVariant());
}

QCoro::Task<std::optional<WhisperModel>> WhisperModelDialogsController::pickModel() {
    auto asking = ask(QStringLiteral("picker"));
    const QVariant value = co_await asking;
    // A dismissed picker answers with an invalid value; a name outside the list ends in nullopt as
    // well.
    if (!value.isValid()) co_return std::nullopt;
    const QString name = value.toString();
    for (const WhisperModel model : pickerModels())
        if (WhisperModels::name(model) == name) co_return model;
    co_return std::nullopt;
}

// True means the model was downloaded; a refusal, a hidden view, a cancel or a failure gives
// false. After each question self is tested before shown_, since shown_ may no longer exist.
QCoro::Task<bool> WhisperModelDialogsController::download(WhisperModel model) {
    QPointer<WhisperModelDialogsController> self(this);
    // Without a way to read the setting, the stricter choice holds and mobile data needs consent.
    bool wifiOnly = true;
    if (deps_.wifiOnly) {
        auto reading = deps_.wifiOnly();
        wifiOnly = co_await reading;
    }
    if (!self || !shown_) co_return false;
    const bool wifi = deps_.isOnWifi && deps_.isOnWifi();
    const bool mobile = deps_.isOnMobileData && deps_.isOnMobileData();
    // False when both networks are up, and also when neither is, so in those cases the warning
    // does not appear.
    const bool mobileOnly = mobile && !wifi;
    // With the Wi-Fi setting on, mobile data brings two questions, this one and the confirmation.
    // With it off there is only the confirmation, which then carries a line about mobile data.
    if (wifiOnly && mobileOnly) {
        questionTitle_ = QStringLiteral("Mobilné dáta");
        questionText_ = mobileDataWarning(model);
        auto warning = ask(QStringLiteral("wifiWarning"));
        const QVariant go = co_await warning;
        if (!self || !shown_ || !go.toBool()) co_return false;
    }
    questionTitle_ = confirmationTitle(model);
    questionText_ = confirmationText(model, mobileOnly, deps_.l10n ? deps_.l10n->current().whisperTurboQ5Warning() : QString());
    auto confirming = ask(QStringLiteral("confirm"));
    const QVariant confirmed = co_await confirming;
    if (!self || !shown_ || !confirmed.toBool()) co_return false;
    auto running = runProgress(model);
    co_return co_await running;
}

// Runs the download behind the progress dialog. The service and the bridge are dereferenced
// unchecked, so both must be set. On success the dialog closes by itself.
QCoro::Task<bool> WhisperModelDialogsController::runProgress(WhisperModel model) {
    QPointer<WhisperModelDialogsController> self(this);
    progressTitle_ = QStringLiteral("Sťahujem Whisper model: ") + WhisperModels::name(model);
    // Left over from an earlier download, these would show its numbers or its error in the new
    // dialog.
    received_ = 0;
    total_.reset();
    fraction_.reset();
    error_.clear();
    cancelling_ = false;
    setDialog(QStringLiteral("progress"));
    // Holds the guarded pointer instead of this, because a report may arrive after the controller
    // is gone. Reports that come while the view is hidden are skipped, and the next one after it
    // returns brings the numbers up to date.
    auto progress = [self](qint64 received, std::optional<qint64> total, std::optional<double> fraction) {
        if (!self || !self->shown_) return;
        self->received_ = received;
        self->total_ = total;
        self->fraction_ = fraction;
        emit self->changed();
    };
    bool completed = false;
    try {
        auto downloading = deps_.service->downloadModel(model, *deps_.bridge, progress);
        completed = co_await downloading;
    } catch (...) {
        if (!self) co_return false;
        // An exception after a cancel is the expected end of it, so it is not shown as an error.
        if (cancelling_) {
            setDialog(QString());
            co_return false;
        }
        error_ = exceptionText(std::current_exception());
        emit changed();
    }
    if (!self) co_return false;
    if (completed && dialog_ == QLatin1String("progress")) {
        setDialog(QString());
        co_return true;
    }
    // The dialog was closed while the download ran, and progressClosed has been emitted already;
    // waiting for it now could last forever. A download that still completed after closeProgress
    // counts as a success.
    if (dialog_ != QLatin1String("progress")) co_return completed;
    // A refused start or a failure keeps the dialog open until the user closes it.
    const bool closedWith = co_await qCoro(this, &WhisperModelDialogsController::progressClosed);
    // A completed download has returned above, so this is false however the dialog was closed.
    co_return closedWith && completed;
}

void WhisperModelDialogsController::cancelDownload() {
    if (dialog_ != QLatin1String("progress") || cancelling_) return;
    // Set before the service is told, so that an exception raised by the cancel finds the flag in
    // runProgress. It also turns a second cancel away.
    cancelling_ = true;
    emit changed();
    deps_.service->cancel();
    setDialog(QString());
    // Wakes runProgress if it is waiting on a failed download.
    emit progressClosed(false);
}

// Puts the dialog away without calling cancel, so a download still running goes on. After a
// failure, this is what ends the wait in runProgress.
void WhisperModelDialogsController::closeProgress() {
    if (dialog_ != QLatin1String("progress")) return;
    setDialog(QString());
    emit progressClosed(false);
}

}  // namespace quillora
