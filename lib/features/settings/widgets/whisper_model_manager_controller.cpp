/*
 * Feeds a sheet with the offline Whisper models, where one can be selected, downloaded or deleted,
 * and a main button acts on the selection. The rows are fixed; the selected name, the record of
 * whole files and the running transfers change, and data() and the button texts are worked out
 * from these on each read. open() loads the stored choice and then checks the disk, which is
 * checked again after a download or a deletion. Row changes go out as dataChanged, changes to the
 * sheet as stateChanged. Coroutines hold a life token, since the controller may be gone when a
 * wait ends.
 */
#include "features/settings/widgets/whisper_model_manager_controller.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/services/settings/settings_service.h"
#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {

void log(const QString& line) { Logger::print(QStringLiteral("[WhisperManager] ") + line); }

// These titles are the same in each language. A model without a case falls back to its internal
// name.
QString titleOf(WhisperModel model) {
    switch (model) {
    case WhisperModel::base: return QStringLiteral("Base");
    case WhisperModel::small: return QStringLiteral("Small");
    case WhisperModel::medium: return QStringLiteral("Medium");
    case WhisperModel::largeV1: return QStringLiteral("Large V1");
    case WhisperModel::largeV2: return QStringLiteral("Large V2");
    case WhisperModel::largeV3: return QStringLiteral("Large V3");
    case WhisperModel::largeV3Turbo: return QStringLiteral("Large V3 Turbo");
    default: return WhisperModels::name(model);
    }
}

// A model without a case gets an empty line here, not its name.
QString lineOf(WhisperModel model, const L10n& t) {
    switch (model) {
    case WhisperModel::base: return t.whisperModelBaseLine();
    case WhisperModel::small: return t.whisperModelSmallLine();
    case WhisperModel::medium: return t.whisperModelMediumLine();
    case WhisperModel::largeV1: return t.whisperModelLargeV1Line();
    case WhisperModel::largeV2: return t.whisperModelLargeV2Line();
    case WhisperModel::largeV3: return t.whisperModelLargeV3Description();
    case WhisperModel::largeV3Turbo: return t.whisperModelTurboDescription();
    default: return QString();
    }
}

// A plain function: coroutine lambdas with parameters are unsafe with this compiler.
QCoro::Task<void> storeChoice(SettingsService& settings, QString value) {
    // Failures end here in the log. select() drops the task, so an exception let out would reach
    // nobody, and init() has to go on to its disk check even when the write fails.
    try {
        co_await settings.setWhisperLocalModel(value);
    } catch (...) {
        log(QStringLiteral("Storing the choice failed: ") + exceptionText(std::current_exception()));
    }
}

// Only a model the sheet lists: what is not shown is neither chosen nor fetched from here.
std::optional<WhisperModel> modelNamed(const QString& name) {
    for (WhisperModel m : WhisperModelManagerController::listed())
        if (WhisperModels::name(m) == name) return m;
    return std::nullopt;
}

}  // namespace

WhisperModelManagerController::WhisperModelManagerController(SettingsService& settings, ModelDownloadService& downloads,
                                                             WhisperBridge& bridge, L10nScope& l10n, QObject* parent)
    : QAbstractListModel(parent), settings_(settings), downloads_(downloads), bridge_(bridge), l10n_(l10n) {
    // Row texts and button texts both come from the current language, so both signals are needed.
    // dataChanged without a list of roles tells the view to read all of them again.
    connect(&l10n_, &L10nScope::languageChanged, this, [this] {
        if (!listed().isEmpty()) emit dataChanged(index(0), index(rowCount() - 1));
        emit stateChanged();
    });
}

// Ends the tokens of waiting transfers and progress callbacks, which then return without touching
// the model.
WhisperModelManagerController::~WhisperModelManagerController() { guard_.end(); }

const QList<WhisperModel>& WhisperModelManagerController::listed() {
    // Built once, in the order of WhisperModels::all(). A model's row number is its position here,
    // and as the list does not change, no row insertions or removals are announced.
    static const QList<WhisperModel> models = [] {
        QList<WhisperModel> list;
        for (WhisperModel m : WhisperModels::all())
            if (m != WhisperModel::none && m != WhisperModel::tiny && m != WhisperModel::largeV3TurboQ5) list.append(m);
        return list;
    }();
    return models;
}

QString WhisperModelManagerController::progressText(std::optional<qint64> received, std::optional<qint64> total,
                                                   const L10n& texts) {
    // No value means that no report has come yet; zero bytes is a report and is shown in figures.
    if (!received) return texts.whisperManagerRowDownloading();
    return texts.formats().transferProgress(*received, total);
}

int WhisperModelManagerController::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent yields 0, as Qt's item models require.
    return parent.isValid() ? 0 : static_cast<int>(listed().size());
}

QVariant WhisperModelManagerController::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const WhisperModel model = listed().at(index.row());
    // constFind looks without inserting an entry. The iterator may be read just when downloading
    // is true.
    const auto transfer = transfers_.constFind(model);
    const bool downloading = transfer != transfers_.constEnd();
    switch (role) {
    case NameRole: return WhisperModels::name(model);
    case TitleRole: return titleOf(model);
    case SizeRole: return l10n_.current().formats().dataSize(WhisperModels::sizeBytes(model));
    case LineRole: return lineOf(model, l10n_.current());
    case SelectedRole: return WhisperModels::name(model) == selected_;
    // A model whose file has not been checked yet counts as not downloaded.
    case DownloadedRole: return downloaded_.value(model, false);
    case DownloadingRole: return downloading;
    // -1 stands both for a row at rest and for a transfer whose share is unknown; a reported 0.25
    // is passed on as it is.
    case ProgressRole: return downloading && transfer->fraction ? *transfer->fraction : -1.0;
    case ProgressTextRole:
        return downloading ? progressText(transfer->received, transfer->total, l10n_.current()) : QString();
    default: return {};
    }
}

QHash<int, QByteArray> WhisperModelManagerController::roleNames() const {
    // QML delegates bind to these strings, so renaming one breaks them without a compile error.
    return {{NameRole, "modelName"},      {TitleRole, "title"},
            {SizeRole, "sizeText"},       {LineRole, "lineText"},
            {SelectedRole, "selected"},   {DownloadedRole, "downloaded"},
            {DownloadingRole, "downloading"}, {ProgressRole, "progress"},
            {ProgressTextRole, "progressText"}};
}

bool WhisperModelManagerController::anyDownloading() const { return !transfers_.isEmpty(); }

QString WhisperModelManagerController::closeText() const {
    const L10n& t = l10n_.current();
    return anyDownloading() ? t.whisperManagerWait() : t.whisperManagerClose();
}

QString WhisperModelManagerController::mainText() const {
    const std::optional<WhisperModel> model = modelNamed(selected_);
    const L10n& t = l10n_.current();
    if (model && transfers_.contains(*model)) return t.whisperManagerMainDownloading();
    return model && downloaded_.value(*model, false) ? t.whisperManagerUseSelected() : t.whisperManagerDownloadSelected();
}

// One transfer blocks the button for all models: with Medium downloading and a finished Small
// selected, mainText() offers to use Small, but the button stays disabled until the transfer ends.
bool WhisperModelManagerController::mainEnabled() const { return !anyDownloading() && modelNamed(selected_).has_value(); }

// A path that cannot be had becomes an empty one, which refreshDownloaded() counts as not
// downloaded and remove() leaves alone.
QString WhisperModelManagerController::pathOf(WhisperModel model) const {
    try {
        return bridge_.getPath(model);
    } catch (...) {
        return QString();
    }
}

int WhisperModelManagerController::rowOf(WhisperModel model) const { return static_cast<int>(listed().indexOf(model)); }

void WhisperModelManagerController::rowChanged(WhisperModel model) {
    // A model outside the list has row -1, and then nothing is announced.
    const int row = rowOf(model);
    if (row >= 0) emit dataChanged(index(row), index(row));
}

void WhisperModelManagerController::open() {
    // The dropped task runs on by itself; init() catches the exceptions of its own steps.
    auto task = init();
    Q_UNUSED(task);
}

QCoro::Task<void> WhisperModelManagerController::init() {
    const LifeToken alive = guard_.token();
    try {
        const QString stored = co_await settings_.getWhisperLocalModel();
        if (!alive) co_return;
        // The engine's reading of the stored text, kept as stored when the sheet lists that
        // model. One it does not list (tiny, the quantised turbo) could be neither marked
        // nor fetched here: Small is chosen and stored instead, so that the marked row, the
        // stored choice and the main button speak of the same model.
        const WhisperModel meant = WhisperModels::resolve(stored);
        if (listed().contains(meant)) {
            selected_ = WhisperModels::name(meant);
        } else {
            const QString replacement = WhisperModels::name(WhisperModel::small);
            // Takes effect even if the write below fails, as storeChoice() merely logs that.
            selected_ = replacement;
            log(QStringLiteral("Stored model ") + stored + QStringLiteral(" is not listed; choosing ") + replacement);
            auto storing = storeChoice(settings_, replacement);
            co_await storing;
            if (!alive) co_return;
        }
        refreshDownloaded();
    } catch (...) {
        if (alive) log(QStringLiteral("Opening failed: ") + exceptionText(std::current_exception()));
    }
    if (!alive) co_return;
    // Reached after a failure as well, so the sheet does not stay in its loading state.
    loading_ = false;
    if (!listed().isEmpty()) emit dataChanged(index(0), index(rowCount() - 1));
    emit stateChanged();
}

// Takes the disk as the truth and brings downloaded_ into line with it, which is why downloads and
// deletions call it instead of setting the flag themselves.
void WhisperModelManagerController::refreshDownloaded() {
    log(QStringLiteral("Refreshing downloaded status..."));
    QStringList states;
    for (WhisperModel model : listed()) {
        const QString path = pathOf(model);
        const QFileInfo file(path);
        // Existing is not enough: a file that isWholeFile() rejects is logged as EXISTS but counts
        // as not downloaded.
        const bool whole = !path.isEmpty() && WhisperModels::isWholeFile(path);
        // The logged size is in units of 1024 * 1024 bytes: 1572864 bytes give "1.5 MB".
        if (file.exists())
            log(WhisperModels::name(model) + QStringLiteral(": EXISTS (") +
                QString::number(static_cast<double>(file.size()) / 1048576.0, 'f', 1) + QStringLiteral(" MB) at ") + path);
        else
            log(WhisperModels::name(model) + QStringLiteral(": NOT FOUND at ") + path);
        const bool before = downloaded_.value(model, false);
        // Stored before the row is announced, because a view may call data() from within the
        // signal.
        downloaded_.insert(model, whole);
        states << WhisperModels::name(model) + QStringLiteral(": ") + (whole ? QStringLiteral("true") : QStringLiteral("false"));
        if (before != whole) rowChanged(model);
    }
    log(QStringLiteral("Updating UI with downloaded status: {") + states.join(QStringLiteral(", ")) + QLatin1Char('}'));
    emit stateChanged();
}

void WhisperModelManagerController::select(const QString& name) {
    const std::optional<WhisperModel> model = modelNamed(name);
    if (!model) return;
    const LifeToken alive = guard_.token();
    // The write is started but not awaited, so the mark moves at once. If the write fails, the log
    // says so and the mark stays.
    auto storing = storeChoice(settings_, name);
    Q_UNUSED(storing);
    // Has to be read before selected_ is overwritten, since both the old and the new row must be
    // redrawn.
    const std::optional<WhisperModel> previous = modelNamed(selected_);
    selected_ = name;
    if (previous) rowChanged(*previous);
    rowChanged(*model);
    emit stateChanged();
    if (shown_) emit message(l10n_.current().modelManagerSelected(name), QStringLiteral("info"), 2000);
}

void WhisperModelManagerController::download(const QString& name) {
    const std::optional<WhisperModel> model = modelNamed(name);
    // Stops a second transfer of the same model. Another model passes this test, and the service
    // then decides whether to take it.
    if (!model || transfers_.contains(*model)) return;
    auto task = runDownload(*model);
    Q_UNUSED(task);
}

QCoro::Task<void> WhisperModelManagerController::runDownload(WhisperModel model) {
    const LifeToken alive = guard_.token();
    const QString name = WhisperModels::name(model);
    // The empty entry marks the row as downloading before the first report, and it is in place
    // before the first wait so that download() can turn away a repeat.
    transfers_.insert(model, Transfer{});
    errorText_.clear();
    rowChanged(model);
    emit stateChanged();
    log(QStringLiteral("Starting download of ") + name);
    try {
        // A named callback: a lambda temporary inside a co_await is destroyed twice by this compiler.
        ModelDownloadService::Progress onProgress = [alive, self = this, model](qint64 r, std::optional<qint64> t,
                                                                                 std::optional<double> f) {
            // The token comes first, since self may be gone. The lookup keeps a late report from
            // creating an entry through operator[] and marking the row as downloading again.
            if (!alive || !self->transfers_.contains(model)) return;
            Transfer& transfer = self->transfers_[model];
            transfer.received = r;
            // A report without a total keeps the last known one, while the fraction follows each
            // report. After 100 of 1000 bytes, a report of 200 with neither still reads as 200 of
            // 1000, but the progress role gives -1.
            if (t) transfer.total = t;
            transfer.fraction = f;
            self->rowChanged(model);
        };
        // The returned flag does not decide the outcome; the disk check that follows does. A
        // refused request therefore ends in the not-verified warning unless a whole file is
        // already there.
        const bool accepted = co_await downloads_.downloadModel(model, bridge_, std::move(onProgress));
        Q_UNUSED(accepted);
        if (!alive) co_return;
        log(QStringLiteral("Download completed for ") + name + QStringLiteral(", refreshing status..."));
        refreshDownloaded();
        const bool there = downloaded_.value(model, false);
        log(QStringLiteral("After refresh: ") + name + QStringLiteral(" downloaded = ") +
            (there ? QStringLiteral("true") : QStringLiteral("false")));
        if (shown_) {
            if (there)
                emit message(l10n_.current().whisperManagerDownloadedMessage(titleOf(model)), QStringLiteral("success"),
                             3000);
            else
                emit message(l10n_.current().whisperManagerNotVerified(), QStringLiteral("warning"), 3000);
        }
    } catch (...) {
        const QString error = exceptionText(std::current_exception());
        if (!alive) co_return;
        log(QStringLiteral("Download error for ") + name + QStringLiteral(": ") + error);
        // A failed transfer says its cause in the interface's language.
        const QString shownError = shownErrorText(l10n_.current(), std::current_exception());
        // Set whether or not the message is shown, and kept until the next download begins.
        errorText_ = l10n_.current().modelManagerDownloadError(shownError);
        if (shown_) emit message(errorText_, QStringLiteral("error"), 4000);
        refreshDownloaded();
    }
    if (!alive) co_return;
    // Success and failure meet here. The entry goes after the disk check, so a finished row passes
    // straight from downloading to downloaded, with no moment in which it looks absent.
    transfers_.remove(model);
    rowChanged(model);
    emit stateChanged();
}

void WhisperModelManagerController::remove(const QString& name) {
    const std::optional<WhisperModel> model = modelNamed(name);
    if (!model) return;
    const QString path = pathOf(*model);
    QFile file(path);
    // A missing file is no error. If the deletion fails, the refresh below still finds the file,
    // so a whole one stays marked as downloaded.
    if (!path.isEmpty() && file.exists() && !file.remove())
        log(QStringLiteral("Failed to delete model file: ") + file.errorString());
    // The selection is left alone: once the selected model is deleted, the main button offers to
    // download it again.
    refreshDownloaded();
}

void WhisperModelManagerController::pressMain() {
    const std::optional<WhisperModel> model = modelNamed(selected_);
    // Repeats the condition of mainEnabled(), so a press that arrives while the button is disabled
    // has no effect.
    if (!model || anyDownloading()) return;
    // No setting is written here, because select() starts storing the choice when the row is
    // picked.
    if (downloaded_.value(*model, false)) {
        if (shown_) emit message(l10n_.current().modelManagerReady(selected_), QStringLiteral("success"), 2000);
        emit closeRequested();
        return;
    }
    download(selected_);
}

}  // namespace quillora
