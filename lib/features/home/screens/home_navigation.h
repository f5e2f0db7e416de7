#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/widgets/vault_password_prompt.h"

namespace quillora {

class HomeController;
class L10n;
class NotesRepository;
class PlayerNotifier;
class ProjectsRepository;
class SnackbarQueue;

// Where the home screen leads and what it reloads on return: the note page (with the
// list it was opened from), the projects page (whose answer becomes the list's filter or
// starts a recording), the tasks, digest, settings and translator pages; and the unlock
// of a locked project's vault, by biometrics when a key is cached, else by password.
class HomeNavigation : public QObject {
    Q_OBJECT
    // The unlock's conversation with the page's password dialog.
    Q_PROPERTY(QObject* passwordPrompt READ passwordPrompt CONSTANT)
public:
    // The vault as the unlock needs it; absent parts answer no.
    struct Vault {
        std::function<QCoro::Task<bool>()> hasCachedKey;
        std::function<QCoro::Task<bool>()> biometricAvailable;
        std::function<QCoro::Task<bool>(QString reason)> authenticate;
        std::function<QCoro::Task<bool>()> unlockWithBiometric;
        std::function<QCoro::Task<bool>(QString password)> unlock;
    };
    struct Dependencies {
        HomeController* home = nullptr;
        NotesRepository* notes = nullptr;
        ProjectsRepository* projects = nullptr;
        PlayerNotifier* player = nullptr;  // optional
        SnackbarQueue* snackbars = nullptr;
        // The navigator's push; false when it refused.
        std::function<bool(const QString& route, const QVariantMap& arguments)> push;
        // The page's own recording, started from the projects page's record button.
        std::function<void()> startRecording;
        Vault vault;
        std::function<const L10n&()> texts;
    };

    explicit HomeNavigation(Dependencies dependencies, QObject* parent = nullptr);
    ~HomeNavigation() override;

    Q_INVOKABLE void openNote(const QString& noteId);
    Q_INVOKABLE void openProjects();
    Q_INVOKABLE void openTasks();
    // `section`: the settings group to open expanded ("writingStyles", ...), or none.
    Q_INVOKABLE void openSettings(const QString& section = QString());
    Q_INVOKABLE void openDailyDigest();
    Q_INVOKABLE void openTranslator();
    Q_INVOKABLE void unlockVault();
    VaultPasswordPrompt* passwordPrompt() { return prompt_; }

    // A page opened from here was left with `result` (the navigator's pageClosed).
    void onPageClosed(const QString& route, const QVariant& result);

    QCoro::Task<void> openNoteAsync(QString noteId);
    // True when the vault is open at the end (biometrics or the password dialog); false
    // when the user cancelled. A wrong password is said in the dialog, which stays open.
    QCoro::Task<bool> unlockVaultAsync();
    // The same before a recording into the shown locked project, whose dialog also offers
    // to record into the inbox instead (answered as `alternative`).
    QCoro::Task<VaultPasswordPrompt::Unlock> unlockForRecordingAsync();
    // The unlock dialog alone, open until `check` accepts the password typed (true; a
    // wrong one is said in it) or the user cancels (false).
    QCoro::Task<bool> askPassword(VaultPasswordPrompt::Check check);
    QCoro::Task<void> applyProjectsResult(QVariant result);

private:
    const L10n& texts() const { return deps_.texts(); }
    bool push(const QString& route, const QVariantMap& arguments = {});
    QCoro::Task<bool> unlockWithoutPassword();
    QCoro::Task<VaultPasswordPrompt::Unlock> unlockOffering(QString alternative);
    QCoro::Task<void> reloadNotes();

    Dependencies deps_;
    VaultPasswordPrompt* prompt_ = new VaultPasswordPrompt(this);
    LifeGuard guard_;
};

}  // namespace quillora
