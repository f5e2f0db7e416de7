#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

#include "features/settings/utils/import_export_utils.h"
#include "features/settings/utils/import_export_view.h"

namespace quillora {

class FilePicker;
class L10nScope;
class ProviderContainer;

// The settings screen's data-transfer dialogs as one view for ImportExportUtils: the
// progress dialog, the confirmation, the web-address dialog, the import target dialog and
// the restart dialog are states QML shows; their answers come back through the
// `answer…` calls. One action runs at a time.
class DataTransferController : public QObject,
                               public ImportExportView,
                               public std::enable_shared_from_this<DataTransferController> {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The progress dialog's text; empty while none is shown.
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY changed)
    // The share done under the progress dialog, 0..1; -1 while it is not known (the bar
    // runs without a value).
    Q_PROPERTY(double loadingProgress READ loadingProgress NOTIFY changed)
    // The share as text ("42 %") and the amount ("12.3 MB / 40.0 MB"); empty when unknown.
    Q_PROPERTY(QString loadingPercent READ loadingPercent NOTIFY changed)
    Q_PROPERTY(QString loadingAmount READ loadingAmount NOTIFY changed)
    // Whether the progress dialog offers a cancel button (a download does).
    Q_PROPERTY(bool loadingCancellable READ loadingCancellable NOTIFY changed)
    // "", "confirmImport", "url", "importTarget" or "restart".
    Q_PROPERTY(QString dialog READ dialog NOTIFY changed)
    Q_PROPERTY(QString urlFieldText READ urlFieldText NOTIFY changed)
    Q_PROPERTY(QString urlErrorLine READ urlErrorLine NOTIFY changed)
    // avatar, name, notesLine
    Q_PROPERTY(QVariantMap importArchive READ importArchive NOTIFY changed)
    // id, icon, name, notesLine
    Q_PROPERTY(QVariantList importProjects READ importProjects NOTIFY changed)

public:
    struct Dependencies {
        ImportExportUtils::Dependencies utils;
        FilePicker* filePicker = nullptr;
        L10nScope* l10n = nullptr;
        // The restart dialog's button: restarts the program (see AppRestart); default: the
        // event loop ends.
        std::function<void()> exitApplication;
    };

    explicit DataTransferController(Dependencies dependencies, QObject* parent = nullptr);
    ~DataTransferController() override;

    static std::shared_ptr<DataTransferController> fromContainer(ProviderContainer& container, L10nScope& l10n);

    bool busy() const { return busy_; }
    QString loadingText() const { return loadingText_; }
    bool loadingCancellable() const { return static_cast<bool>(cancelLoading_); }
    double loadingProgress() const;
    QString loadingPercent() const;
    QString loadingAmount() const;
    QString dialog() const { return dialog_; }
    QString urlFieldText() const { return urlFieldText_; }
    QString urlErrorLine() const { return urlErrorLine_; }
    QVariantMap importArchive() const { return importArchive_; }
    QVariantList importProjects() const { return importProjects_; }

    // The four actions; each does nothing while another runs.
    Q_INVOKABLE void exportDatabase();
    Q_INVOKABLE void importDatabase();
    Q_INVOKABLE void importFromUrl();
    Q_INVOKABLE void importProject();

    // The open dialog's answer: a value, or an invalid one for cancel or dismiss.
    Q_INVOKABLE void answer(const QVariant& value);
    Q_INVOKABLE void cancelDialog() { answer(QVariant()); }
    // The restart dialog's one button.
    Q_INVOKABLE void restartNow();
    // The progress dialog's cancel button.
    Q_INVOKABLE void cancelLoading();
    // The settings screen is gone: messages stop, an open dialog counts as cancelled.
    Q_INVOKABLE void setShown(bool shown);

    // ImportExportView
    bool isShown() const override { return shown_; }
    void showLoading(const QString& text) override;
    void showCancellableLoading(const QString& text, std::function<void()> cancel) override;
    void showProgress(const TransferProgress& progress) override;
    void hideLoading() override;
    void showError(const QString& text) override;
    void showSuccess(const QString& text) override;
    void showRestartDialog() override;
    QCoro::Task<bool> confirmDatabaseImport() override;
    QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) override;
    QCoro::Task<std::optional<QString>> askUrl(QString fieldText, QString errorLine) override;
    QCoro::Task<std::optional<QString>> chooseImportTarget(QList<ProjectModel> projects,
                                                           ProjectExportMetadata archive) override;

signals:
    void changed();
    // kind "error" (red) or "success" (green)
    void message(const QString& text, const QString& kind);
    void dialogAnswered(const QVariant& value);

private:
    enum class Action { exportDatabase, importDatabase, importFromUrl, importProject };
    void start(Action action);
    static QCoro::Task<void> run(std::shared_ptr<DataTransferController> self, Action action);
    QCoro::Task<QVariant> openDialog(QString name);
    void setDialog(const QString& name);

    Dependencies deps_;
    bool shown_ = true;
    bool busy_ = false;
    QString loadingText_;
    TransferProgress progress_;
    std::function<void()> cancelLoading_;
    QString dialog_;
    QString urlFieldText_;
    QString urlErrorLine_;
    QVariantMap importArchive_;
    QVariantList importProjects_;
};

}  // namespace quillora
