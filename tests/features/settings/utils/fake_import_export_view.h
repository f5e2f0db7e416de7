#pragma once

#include <QStringList>
#include <deque>

#include "features/settings/utils/import_export_view.h"

namespace quillora::test {

// Answers the dialogs from scripts and writes down everything it was asked to show, as
// "loading: <text>", "hide", "error: <text>", "success: <text>", "restart"; the progress
// it was told goes to `progress`, with the text of the dialog it was shown in.
class FakeImportExportView : public ImportExportView {
public:
    bool shown = true;
    bool confirm = true;
    std::deque<std::optional<QString>> pickedFiles;
    std::deque<std::optional<QString>> urlAnswers;
    std::optional<QString> importTarget = QString();
    // Leaves the screen when this dialog is answered ("pick", "url", "target").
    QString goneAfter;

    QStringList events;
    QStringList pickExtensions;
    QList<QPair<QString, QString>> urlDialogs;  // field text and error line shown
    QList<ProjectModel> offeredProjects;
    std::optional<ProjectExportMetadata> offeredArchive;

    QList<QPair<QString, TransferProgress>> progress;
    QString loadingText;

    // The reports shown under the dialog with `text`, in order.
    QList<TransferProgress> progressUnder(const QString& text) const {
        QList<TransferProgress> under;
        for (const auto& [shownIn, report] : progress)
            if (shownIn == text) under << report;
        return under;
    }

    bool isShown() const override { return shown; }
    void showLoading(const QString& text) override {
        loadingText = text;
        events << "loading: " + text;
    }
    void showProgress(const TransferProgress& report) override {
        if (!loadingText.isEmpty()) progress.append({loadingText, report});
    }
    // The cancel button of the progress dialog now shown, if it has one.
    std::function<void()> cancelLoading;
    void showCancellableLoading(const QString& text, std::function<void()> cancel) override {
        cancelLoading = std::move(cancel);
        showLoading(text);
    }
    void hideLoading() override {
        cancelLoading = nullptr;
        loadingText.clear();
        events << "hide";
    }
    void showError(const QString& text) override { events << "error: " + text; }
    void showSuccess(const QString& text) override { events << "success: " + text; }
    void showRestartDialog() override { events << "restart"; }

    QCoro::Task<bool> confirmDatabaseImport() override {
        events << "confirm";
        co_return confirm;
    }
    QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) override {
        pickExtensions = extensions;
        leaveIf("pick");
        std::optional<QString> file;
        if (!pickedFiles.empty()) {
            file = pickedFiles.front();
            pickedFiles.pop_front();
        }
        co_return file;
    }
    QCoro::Task<std::optional<QString>> askUrl(QString fieldText, QString errorLine) override {
        urlDialogs.append({fieldText, errorLine});
        leaveIf("url");
        std::optional<QString> answer;
        if (!urlAnswers.empty()) {
            answer = urlAnswers.front();
            urlAnswers.pop_front();
        }
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> chooseImportTarget(QList<ProjectModel> projects,
                                                           ProjectExportMetadata archive) override {
        offeredProjects = projects;
        offeredArchive = archive;
        leaveIf("target");
        auto copy = importTarget;
        co_return copy;
    }

private:
    void leaveIf(const QString& dialog) {
        if (goneAfter == dialog) shown = false;
    }
};

}  // namespace quillora::test
