#include "core/services/desktop/wayland_session.h"

#include <QProcessEnvironment>

namespace quillora {

bool WaylandSession::detect(const QProcessEnvironment& environment) {
    // A Wayland compositor names its socket; a session manager names the session's kind.
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) return true;
    return environment.value(QStringLiteral("XDG_SESSION_TYPE")).compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
}

}  // namespace quillora
