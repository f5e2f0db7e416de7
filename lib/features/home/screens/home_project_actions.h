#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/notes/models/project_model.h"
#include "core/services/notes/locked_export_registry.h"
#include "core/services/notes/unencrypted_copy_consent.h"

namespace quillora {

class AppDatabase;
class HomeController;
class L10n;
class ProjectExportService;
class SnackbarQueue;

// What the home menu does to the current project: its export (as text through the share
// sheet, or as an archive without audio) and the editing of its AI context. Both do
// nothing without a current project known to the home state.
class HomeProjectActions : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        HomeController* home = nullptr;
        ProjectExportService* exports = nullptr;
        AppDatabase* database = nullptr;
        SnackbarQueue* snackbars = nullptr;
        std::function<QCoro::Task<QString>()> exportContentType;
        std::function<QCoro::Task<void>(QString text, QString subject)> shareText;
        // Answers where the file was saved; empty when the user cancelled.
        std::function<QCoro::Task<QStringList>(QString path, QString subject)> shareFile;
        // Where a locked project's archive (its recordings unsealed) is listed until it goes.
        LockedExportRegistry lockedExports{QString()};
        std::function<const L10n&()> texts;
        // The vault's password asked, and proved, before a locked project leaves as text.
        UnencryptedCopyConsent::Ask askVaultPassword;
        UnencryptedCopyConsent::Prove provePassword;
    };

    static constexpr int messageMs = 2000;

    explicit HomeProjectActions(Dependencies dependencies, QObject* parent = nullptr);
    ~HomeProjectActions() override;

    // Opens the export sheet (`exportSheetRequested`).
    Q_INVOKABLE void exportCurrentProject();
    Q_INVOKABLE void shareAsText();
    Q_INVOKABLE void exportAsZip();
    // Opens the context dialog (`contextDialogRequested`).
    Q_INVOKABLE void editContext();
    // Blank text removes the context, and still says it was saved.
    Q_INVOKABLE void saveContext(const QString& text);
    Q_INVOKABLE void clearContext();

    QCoro::Task<void> shareAsTextAsync();
    QCoro::Task<void> exportAsZipAsync();
    QCoro::Task<void> saveContextAsync(QString text);
    QCoro::Task<void> clearContextAsync();

    std::optional<ProjectModel> currentProject() const;

signals:
    // The project's icon and the number of notes shown now.
    void exportSheetRequested(const QString& icon, int shownNotes);
    // The context as stored (empty for none).
    void contextDialogRequested(const QString& context);
    void busyStarted(const QString& text);
    void busyEnded();

private:
    // What an export made (the text, or the archive's path), or why it made none.
    struct MadeExport {
        bool success = false;
        std::optional<QString> made;
        std::optional<QString> error;
    };
    using MakeExport = std::function<QCoro::Task<MadeExport>(ProjectModel project)>;
    // Answers where a file was saved (empty: the user cancelled), or nothing for a text.
    using SendExport = std::function<QCoro::Task<std::optional<QStringList>>(QString made, QString subject,
                                                                             ProjectModel project)>;
    QCoro::Task<void> sendProjectOut(MakeExport make, SendExport send);

    const L10n& texts() const { return deps_.texts(); }
    void say(const QString& text, bool error = false);

    Dependencies deps_;
    LifeGuard guard_;
};

}  // namespace quillora
