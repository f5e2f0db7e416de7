#pragma once

#include <vector>
#include <qcoro/qcorotask.h>

#include "app/bootstrap/bootstrap_step.h"

namespace quillora {

class ProviderContainer;

// The start-up sequence: its steps run strictly in order, each awaited, in two phases:
// those the root view needs before it is shown, then, once its first frame is drawn, the
// housekeeping. A failing core step ends start-up; the others print their failure and
// start-up goes on.
class AppBootstrap {
public:
    explicit AppBootstrap(std::vector<BootstrapStep> steps);

    // The steps of a normal start over the services of `container`, in order.
    static std::vector<BootstrapStep> standardSteps(ProviderContainer& container);

    // The steps before the first frame. Throws BootstrapError with the first failure of a
    // core step; later steps do not run.
    QCoro::Task<void> run();
    // The steps after the first frame, in their order; throws as run() does.
    QCoro::Task<void> runAfterFirstFrame();

    const std::vector<BootstrapStep>& steps() const { return steps_; }

private:
    QCoro::Task<void> _runPhase(BootstrapStep::Phase phase);

    std::vector<BootstrapStep> steps_;
};

}  // namespace quillora
