#pragma once

#include <chrono>

namespace quillora {

// What the root view needs of the sync engine: one run after a delay, replacing a
// pending request.
class SyncScheduler {
public:
    virtual ~SyncScheduler() = default;
    virtual void requestSync(std::chrono::milliseconds delay) = 0;
};

}  // namespace quillora
