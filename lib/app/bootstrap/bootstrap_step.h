#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace quillora {

// One named step of the start-up sequence. A failing core step ends start-up; any other
// step logs its failure and start-up goes on.
struct BootstrapStep {
    enum class Kind { core, loggedOnFailure };

    QString name;
    Kind kind = Kind::core;
    std::function<QCoro::Task<void>()> run;
};

}  // namespace quillora
