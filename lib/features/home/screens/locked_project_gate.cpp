#include "features/home/screens/locked_project_gate.h"

#include <QPointer>

#include "features/home/screens/home_controller.h"

namespace quillora {

QCoro::Task<bool> LockedProjectGate::openShownProject(HomeController& home, Opener opener) {
    if (!home.state().isCurrentProjectLocked() || home.hasVaultKey()) co_return true;
    if (!opener) co_return false;
    QPointer<HomeController> alive(&home);
    const bool opened = co_await opener();
    // The key decides, not the flow's word: a vault closed again meanwhile stays closed.
    co_return (opened && alive && alive->hasVaultKey());
}

QCoro::Task<void> LockedProjectGate::beforeNewNote(HomeController& home, Opener opener, std::function<void()> diverted) {
    QPointer<HomeController> alive(&home);
    auto opening = openShownProject(home, std::move(opener));
    const bool open = co_await std::move(opening);
    if (!open && alive && diverted) diverted();
}

QCoro::Task<bool> LockedProjectGate::beforeRecording(HomeController& home, RecordingOpener opener,
                                                    std::function<void()> diverted) {
    if (!home.state().isCurrentProjectLocked() || home.hasVaultKey()) co_return true;
    if (!opener) co_return false;
    QPointer<HomeController> alive(&home);
    const VaultPasswordPrompt::Unlock answer = co_await opener();
    if (!alive) co_return false;
    if (answer == VaultPasswordPrompt::Unlock::alternative) {
        if (diverted) diverted();
        co_return true;
    }
    // The key decides, not the flow's word: a vault closed again meanwhile stays closed.
    co_return answer == VaultPasswordPrompt::Unlock::opened && alive->hasVaultKey();
}

}  // namespace quillora
