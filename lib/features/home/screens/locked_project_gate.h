#pragma once

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/widgets/vault_password_prompt.h"

namespace quillora {

class HomeController;

// Work of the home screen on the locked project it shows (a synthesis, a recording, an
// import) while the vault is closed first asks for the vault's password, with the
// dialog the locked project's own page offers.
class LockedProjectGate {
public:
    // The unlock flow with its dialog; true when the vault is open at its end.
    using Opener = std::function<QCoro::Task<bool>()>;

    // True when the work may go on with the shown project: it is not locked, the vault is
    // open, or the opener opened it. False when the user cancelled (or had the password
    // wrong), or there is no opener. `home` must outlive the wait.
    static QCoro::Task<bool> openShownProject(HomeController& home, Opener opener);

    // Before a new note of the shown list (a recording, an import) is made: the gate, and
    // when the project stays locked, `diverted` (which says that the note goes to the
    // inbox). The note's project is then HomeController::projectIdForNewNote.
    static QCoro::Task<void> beforeNewNote(HomeController& home, Opener opener, std::function<void()> diverted);

    // The unlock flow whose dialog also offers to record into the inbox instead.
    using RecordingOpener = std::function<QCoro::Task<VaultPasswordPrompt::Unlock>()>;
    // Before a recording of the shown list starts: true when it may. A locked project
    // whose vault is closed asks first, and the recording starts only once the vault is
    // open or the user chose the inbox (then `diverted` says so); cancelled, nothing
    // starts. `home` must outlive the wait.
    static QCoro::Task<bool> beforeRecording(HomeController& home, RecordingOpener opener,
                                             std::function<void()> diverted);
};

}  // namespace quillora
