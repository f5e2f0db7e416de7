#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

class ProjectsRepository;
class VaultCipher;

// Notes moved into a locked project are sealed with the move, which needs the vault's
// key: while the vault is closed it is opened first, or nothing moves at all, so that no
// note lies in clear in a locked project (nor in a backup taken meanwhile).
class LockedMoveTarget {
public:
    // The unlock flow with its dialog (a wrong password is said in it); true when the
    // vault is open at its end.
    using Opener = std::function<QCoro::Task<bool>()>;

    // True when the notes may go to `target` (none: the inbox) now: it is no locked
    // project, the vault is open, or the opener opened it. False when the user cancelled
    // the dialog or there is no opener. A target that cannot be read counts as locked.
    static QCoro::Task<bool> open(ProjectsRepository* projects, const VaultCipher* vault, std::optional<QString> target,
                                  Opener opener);
};

}  // namespace quillora
