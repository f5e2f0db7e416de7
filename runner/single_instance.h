#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quillora {

// One running instance per user session. The first start claims it; a later start asks
// the first one to bring its window forward and then ends.
class SingleInstance {
public:
    enum class Claim {
        acquired,                    // this process is the instance
        otherInstanceActivated,      // another instance runs and showed its window
        otherInstanceWithoutWindow,  // another instance holds the claim but showed no window
        failed,                      // the claim could not be checked at all (see errorText)
    };

    virtual ~SingleInstance() = default;

    virtual Claim claim() = 0;
    // In the instance: called on the UI thread when a later start asks for the window;
    // answers whether a window was shown.
    virtual void setActivationHandler(std::function<bool()> handler) = 0;
    virtual std::string errorText() const = 0;
};

// The platform's implementation, chosen at build time.
std::unique_ptr<SingleInstance> createSingleInstance();

}  // namespace quillora
