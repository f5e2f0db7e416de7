#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace quillora {

// One named step of the start-up sequence. A failing core step ends start-up; any other
// step logs its failure and start-up goes on. Housekeeping that the first screen does not
// need waits for the root view's first frame, so that the window appears sooner.
struct BootstrapStep {
    enum class Kind { core, loggedOnFailure };
    enum class Phase { beforeFirstFrame, afterFirstFrame };

    QString name;
    Kind kind = Kind::core;
    std::function<QCoro::Task<void>()> run;
    Phase phase = Phase::beforeFirstFrame;
};

}  // namespace quillora
