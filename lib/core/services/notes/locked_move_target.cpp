/*
 * Decides whether notes may move to a target project now, running the unlock flow when a locked
 * target meets a closed vault.
 */
#include "core/services/notes/locked_move_target.h"

#include "core/services/security/vault_cipher.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/notes/repositories/projects_repository.h"

namespace quillora {

QCoro::Task<bool> LockedMoveTarget::open(ProjectsRepository* projects, const VaultCipher* vault,
                                         std::optional<QString> target, Opener opener) {
    // The project is read only when a closed vault could matter.
    if (!target || !projects || !vault || vault->hasKey()) co_return true;
    // Starts as true so that a read that throws leaves the target locked; a project that is not
    // found sets it to false.
    bool locked = true;
    try {
        const std::optional<ProjectModel> project = co_await projects->getProjectById(*target);
        locked = project && project->isLocked;
    } catch (...) {
        Logger::print(QStringLiteral("[MOVE] Target project not read: ") + exceptionText(std::current_exception()));
    }
    if (!locked) co_return true;
    if (!opener) co_return false;
    const bool opened = co_await opener();
    // The key decides, not the flow's word: a vault closed again meanwhile stays closed.
    co_return opened && vault->hasKey();
}

}  // namespace quillora
