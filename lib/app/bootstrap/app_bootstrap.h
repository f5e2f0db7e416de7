#pragma once

#include <vector>
#include <qcoro/qcorotask.h>

#include "app/bootstrap/bootstrap_step.h"

namespace quillora {

// The start-up sequence: its steps run strictly in order, each awaited. Later parts of the
// application add their steps to `standardSteps`.
class AppBootstrap {
public:
    explicit AppBootstrap(std::vector<BootstrapStep> steps);

    // The steps of a normal start, in order.
    static std::vector<BootstrapStep> standardSteps();

    // Throws BootstrapError with the first failure of a core step; later steps do not run.
    QCoro::Task<void> run();

    const std::vector<BootstrapStep>& steps() const { return steps_; }

private:
    std::vector<BootstrapStep> steps_;
};

}  // namespace quillora
