/*
 * Turns the import and export coroutines into state that QML can show. An action goes through
 * `start()` to `run()`, where ImportExportUtils calls back into this object as its view; those
 * calls change the members and emit `changed`. A question suspends in `openDialog()` until
 * `dialogAnswered` is emitted, either by `answer()` or by the screen going away. The object has to
 * be owned by a shared_ptr, because `start()` shares that ownership with the running action.
 */
#include "features/settings/utils/data_transfer_controller.h"

#include <QCoreApplication>

#include "core/helpers/file_picker.h"
#include "app/providers/app_host.h"
#include "app/providers/app_restart.h"
#include "app/providers/app_providers.h"
#include "app/providers/settings_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/backup/import_target_summary.h"
#include "features/settings/utils/transfer_progress_text.h"
#include "l10n/l10n_scope.h"
#include "core/utils/signal_wait.h"

namespace quillora {

DataTransferController::DataTransferController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

DataTransferController::~DataTransferController() = default;

std::shared_ptr<DataTransferController> DataTransferController::fromContainer(ProviderContainer& container,
                                                                              L10nScope& l10n) {
    // The dependencies are plain pointers into the container and the scope, so both have to
    // outlive the controller and any action it is still running.
    Dependencies deps;
    deps.utils.database = &container.read(appDatabaseProvider);
    deps.utils.projects = &container.read(projectsRepositoryProvider);
    deps.utils.projectExport = &container.read(projectExportServiceProvider);
    deps.utils.network = &container.read(networkAccessManagerProvider);
    deps.utils.shareSheet = &container.read(shareSheetProvider);
    deps.filePicker = &container.read(filePickerProvider);
    deps.l10n = &l10n;
    deps.exitApplication = AppRestart::through(container.read(appHostProvider));
    return std::make_shared<DataTransferController>(std::move(deps));
}

void DataTransferController::exportDatabase() { start(Action::exportDatabase); }
void DataTransferController::importDatabase() { start(Action::importDatabase); }
void DataTransferController::importFromUrl() { start(Action::importFromUrl); }
void DataTransferController::importProject() { start(Action::importProject); }

void DataTransferController::start(Action action) {
    // A restore or an import must never run twice at once: the second would swap or
    // write under the first.
    if (busy_ || !shown_) return;
    // Set before `run()` is called, because the coroutine starts executing right away and can
    // already call back into this view.
    busy_ = true;
    emit changed();
    // `shared_from_this()` throws unless a shared_ptr owns this object, which `fromContainer()`
    // takes care of. The dropped task handle does not stop the action.
    auto running = run(shared_from_this(), action);
    Q_UNUSED(running);
}

QCoro::Task<void> DataTransferController::run(std::shared_ptr<DataTransferController> self, Action action) {
    // `self` keeps this object alive until the action has ended, even when the screen
    // that showed it is gone.
    ImportExportUtils utils(*self, self->deps_.utils, self->deps_.l10n->current());
    switch (action) {
    case Action::exportDatabase: {
        auto running = utils.exportDatabase();
        co_await running;
        break;
    }
    case Action::importDatabase: {
        auto running = utils.importDatabase();
        co_await running;
        break;
    }
    case Action::importFromUrl: {
        auto running = utils.importFromUrl();
        co_await running;
        break;
    }
    case Action::importProject: {
        auto running = utils.importProject();
        co_await running;
        break;
    }
    }
    self->busy_ = false;
    // The restart dialog is the result of a finished restore and has to outlast the action; any
    // other dialog is closed with it.
    if (self->dialog_ != QLatin1String("restart")) self->setDialog(QString());
    self->loadingText_.clear();
    self->cancelLoading_ = nullptr;
    emit self->changed();
}

void DataTransferController::setDialog(const QString& name) {
    // An unchanged name emits nothing, so callers that also changed other members cannot count on
    // a signal from here in that case.
    if (dialog_ == name) return;
    dialog_ = name;
    emit changed();
}

QCoro::Task<QVariant> DataTransferController::openDialog(QString name) {
    // The dialog is named before the wait begins, so QML has something to show and `answer()`
    // accepts a reply. An invalid value means cancelled, and each caller translates that for
    // itself.
    setDialog(name);
    const QVariant value = co_await SignalWait(this, &DataTransferController::dialogAnswered);
    setDialog(QString());
    co_return value;
}

void DataTransferController::answer(const QVariant& value) {
    // Without an open question there is nobody to receive the value, and the restart dialog asks
    // none: its button calls `restartNow()`.
    if (dialog_.isEmpty() || dialog_ == QLatin1String("restart")) return;
    emit dialogAnswered(value);
}

void DataTransferController::restartNow() {
    if (deps_.exitApplication)
        deps_.exitApplication();
    else
        QCoreApplication::exit(0);
}

void DataTransferController::setShown(bool shown) {
    // Stored before the signal, so an action resumed by it already finds `isShown()` false and
    // stops. The invalid answer releases a coroutine waiting in `openDialog()`, which would
    // otherwise keep this object alive without end.
    shown_ = shown;
    if (!shown && !dialog_.isEmpty() && dialog_ != QLatin1String("restart")) emit dialogAnswered(QVariant());
}

void DataTransferController::showLoading(const QString& text) {
    // With no callback `loadingCancellable()` is false, so no cancel button is offered; this also
    // drops the callback of a preceding download.
    showCancellableLoading(text, nullptr);
}

void DataTransferController::showCancellableLoading(const QString& text, std::function<void()> cancel) {
    loadingText_ = text;
    cancelLoading_ = std::move(cancel);
    // A new dialog starts without a known share instead of with the last figures of the one
    // before.
    progress_ = {};
    emit changed();
}

void DataTransferController::showProgress(const TransferProgress& progress) {
    // A report that arrives after its dialog closed belongs to nothing shown.
    if (loadingText_.isEmpty()) return;
    progress_ = progress;
    emit changed();
}

// QML needs a plain number, so an unknown share becomes -1, outside the 0 to 1 range.
double DataTransferController::loadingProgress() const { return progress_.fraction().value_or(-1.0); }

QString DataTransferController::loadingPercent() const {
    return TransferProgressText::percent(progress_, deps_.l10n->current().localeName());
}

QString DataTransferController::loadingAmount() const {
    return TransferProgressText::amount(progress_, deps_.l10n->current().localeName());
}

void DataTransferController::cancelLoading() {
    // Only passes the request on; the dialog stays until the action itself reacts and calls
    // `hideLoading()`.
    if (cancelLoading_) cancelLoading_();
}

void DataTransferController::hideLoading() {
    loadingText_.clear();
    cancelLoading_ = nullptr;
    progress_ = {};
    emit changed();
}

void DataTransferController::showError(const QString& text) {
    if (shown_) emit message(text, QStringLiteral("error"));
}

void DataTransferController::showSuccess(const QString& text) {
    if (shown_) emit message(text, QStringLiteral("success"));
}

void DataTransferController::showRestartDialog() {
    loadingText_.clear();
    cancelLoading_ = nullptr;
    progress_ = {};
    // The signal from `setDialog()` also announces the loading members cleared above.
    setDialog(QStringLiteral("restart"));
}

QCoro::Task<bool> DataTransferController::confirmDatabaseImport() {
    auto asking = openDialog(QStringLiteral("confirmImport"));
    const QVariant value = co_await asking;
    // A dismissed dialog gives an invalid value and therefore counts as no.
    co_return value.isValid() && value.toBool();
}

QCoro::Task<std::optional<QString>> DataTransferController::pickFile(QStringList extensions) {
    if (!deps_.filePicker) co_return std::nullopt;
    auto picking = deps_.filePicker->pickFile(std::move(extensions));
    co_return co_await picking;
}

QCoro::Task<std::optional<QString>> DataTransferController::askUrl(QString fieldText, QString errorLine) {
    // Both texts are set before `openDialog()`, whose `changed` signal makes QML read them
    // together with the dialog's name.
    urlFieldText_ = std::move(fieldText);
    urlErrorLine_ = std::move(errorLine);
    auto asking = openDialog(QStringLiteral("url"));
    const QVariant value = co_await asking;
    // Cancelling gives no value, while confirming a blank field gives an empty string, so the
    // caller can tell the two apart.
    if (!value.isValid()) co_return std::nullopt;
    co_return value.toString().trimmed();
}

QCoro::Task<std::optional<QString>> DataTransferController::chooseImportTarget(QList<ProjectModel> projects,
                                                                                ProjectExportMetadata archive) {
    // A reference into the scope, used only before the co_await below; the language may change
    // while the dialog is open.
    const L10n& t = deps_.l10n->current();
    importArchive_ = QVariantMap{{QStringLiteral("avatar"), ImportTargetSummary::avatar(archive.projectName)},
                                 {QStringLiteral("name"), archive.projectName},
                                 {QStringLiteral("notesLine"), ImportTargetSummary::notesLine(archive, t)}};
    importProjects_.clear();
    for (const ProjectModel& p : projects)
        importProjects_.append(QVariantMap{{QStringLiteral("id"), p.id},
                                           {QStringLiteral("icon"), p.icon},
                                           {QStringLiteral("name"), p.shownName(t)},
                                           {QStringLiteral("notesLine"), t.noteCountLabel(p.notesCount)}});
    auto asking = openDialog(QStringLiteral("importTarget"));
    const QVariant value = co_await asking;
    // An empty string is a real answer here: ImportExportUtils reads it as an import without a
    // target project. Only an invalid value means cancelled.
    if (!value.isValid()) co_return std::nullopt;
    co_return value.toString();
}

}  // namespace quillora
