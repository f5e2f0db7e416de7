#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/widgets/keyed_rows_model.h"
#include "core/widgets/vault_password_prompt.h"
#include "core/notes/models/project_model.h"
#include "core/services/notes/synthesis_result.h"
#include "core/services/notes/locked_export_registry.h"

namespace quillora {

class AppDatabase;
class L10n;
class L10nScope;
class NotesRepository;
class ProjectExportService;
class ProjectsRepository;
class SnackbarQueue;
class TrashCleanupService;
class VaultService;
struct VoiceNote;

// The projects page: the system lists and the user's projects with their counts, and
// what the options sheet does to a project (edit, AI context, synthesis, lock, export,
// delete). Every change reloads the lists; every failure says so and reloads too.
class ProjectsScreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // The same tiles for the page's list (role `row`), updated in place on a reload.
    Q_PROPERTY(QObject* tileRows READ tileRowsObject CONSTANT)
    Q_PROPERTY(int userProjectCount READ userProjectCount NOTIFY changed)
    Q_PROPERTY(int trashCount READ trashCount NOTIFY changed)
    Q_PROPERTY(QString selectedProjectId READ selectedProjectId CONSTANT)
    Q_PROPERTY(QStringList iconChoices READ iconChoices CONSTANT)
    Q_PROPERTY(QStringList colorChoices READ colorChoices CONSTANT)
    // The vault's password dialog follows it.
    Q_PROPERTY(QObject* passwordPrompt READ passwordPrompt CONSTANT)
public:
    struct Dependencies {
        ProjectsRepository* projects = nullptr;
        AppDatabase* database = nullptr;  // the projects' AI context
        NotesRepository* notes = nullptr;
        TrashCleanupService* trash = nullptr;
        VaultService* vault = nullptr;
        ProjectExportService* exports = nullptr;
        SnackbarQueue* messages = nullptr;
        L10nScope* l10n = nullptr;
        std::function<QCoro::Task<SynthesisResult>(QString projectId)> synthesize;
        std::function<QCoro::Task<QString>()> exportContentType;
        std::function<QCoro::Task<void>(QString text, QString subject)> shareText;
        // Answers where the file was saved; empty when the user cancelled.
        std::function<QCoro::Task<QStringList>(QString path, QString text)> shareFile;
        // Where the export service lists a locked project's archive; it is deleted (and
        // unlisted) once the share sheet is done with it.
        LockedExportRegistry lockedExports{QString()};
        std::function<void(bool unlocked)> vaultUnlocked;
    };

    ProjectsScreenController(Dependencies deps, QString selectedProjectId, QObject* parent = nullptr);

    bool loading() const { return loading_; }
    // Each: kind ("all", "archive", "scratchpad", "calls", "trash", "project"), id, name,
    // icon, color (ARGB), count, highlighted, locked, hasSynthesis, hasContext,
    // contextLength, synthesizedAt (text), result (what a tap answers).
    QVariantList tiles() const { return tiles_; }
    int userProjectCount() const { return int(userProjects_.size()); }
    int trashCount() const { return trashCount_; }
    QString selectedProjectId() const { return selected_; }
    static QStringList iconChoices();
    static QStringList colorChoices();

    Q_INVOKABLE void reload() { load(); }
    QCoro::Task<void> load();

    // A user project's options; its details as a tile entry.
    Q_INVOKABLE QVariantMap project(const QString& id) const;
    // False (nothing stored) for a blank name.
    Q_INVOKABLE bool createProject(const QString& name, const QString& icon, const QString& color);
    Q_INVOKABLE bool editProject(const QString& id, const QString& name, const QString& icon, const QString& color);
    Q_INVOKABLE void saveContext(const QString& id, const QString& text);
    Q_INVOKABLE void clearContext(const QString& id);
    Q_INVOKABLE void deleteProject(const QString& id);
    Q_INVOKABLE void emptyTrash();
    Q_INVOKABLE void synthesize(const QString& id);
    Q_INVOKABLE void viewSynthesis(const QString& id);
    Q_INVOKABLE void exportZip(const QString& id, bool includeAudio);
    Q_INVOKABLE void shareAsText(const QString& id);
    QCoro::Task<void> shareAsTextTask(QString id);

    // Locking asks for a password through `passwordPrompt` when the vault needs one.
    // Removing a lock opens every sealed text first; where this device's vault cannot
    // open them, it says so and changes nothing.
    Q_INVOKABLE void lockProject(const QString& id);
    Q_INVOKABLE void removeLock(const QString& id);
    VaultPasswordPrompt* passwordPrompt() { return prompt_; }

    // The tasks behind the invokables, for tests.
    QCoro::Task<bool> createProjectTask(QString name, QString icon, QString color);
    QCoro::Task<void> deleteProjectTask(QString id);
    QCoro::Task<void> lockProjectTask(QString id);
    QCoro::Task<void> removeLockTask(QString id);
    QCoro::Task<void> exportZipTask(QString id, bool includeAudio);
    QCoro::Task<void> synthesizeTask(QString id);
    QCoro::Task<void> viewSynthesisTask(QString id);

signals:
    void changed();
    // Long work runs: a progress dialog with this text shows until `busyEnded`.
    void busyStarted(const QString& text);
    void busyEnded();
    // The note page should open on this note.
    void openNote(const QString& noteId);

private:
    QObject* tileRowsObject() { return &tileRows_; }
    L10n texts() const;
    void say(const QString& text, const QString& kind);
    std::optional<ProjectModel> find(const QString& id) const;
    // Holds the vault open for a lock, setting it up the first time; false when the user
    // gave up.
    QCoro::Task<bool> openVault();
    // The password of a set-up vault, asked until right; false when the user gave up.
    QCoro::Task<bool> unlockVault();
    // Opens the project's sealed texts and clears its lock, asking for the password when
    // the vault is closed; false, with the reason said, when the project stays locked.
    QCoro::Task<bool> freeProject(QString id);
    // Before work on a project's notes (synthesis, its view, export): a locked one asks for
    // the vault's password while the vault is closed; false, with the locked message, when
    // it stays closed.
    QCoro::Task<bool> openProjectNotes(ProjectModel project);
    // Before a locked project's notes leave as clear text: the warning and the password,
    // asked also while the vault is open; false when cancelled or wrong.
    QCoro::Task<bool> consentToClearCopy();
    QCoro::Task<void> change(std::function<QCoro::Task<void>()> work, QString confirmation);
    QVariantMap tile(const QString& kind, const std::optional<ProjectModel>& project, const QString& id,
                     const QString& name, const QString& icon, quint32 color, int count) const;

    Dependencies deps_;
    QString selected_;
    bool loading_ = true;
    QVariantList tiles_;
    KeyedRowsModel tileRows_;
    QList<ProjectModel> userProjects_;
    int trashCount_ = 0;
    // A child: a wait it ends as it goes resumes into a page that already reads as gone.
    VaultPasswordPrompt* prompt_ = new VaultPasswordPrompt(this);
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
