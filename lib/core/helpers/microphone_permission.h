#pragma once

#include <functional>
#include <qcoro/qcorotask.h>

#include "core/helpers/permission_status.h"

namespace quillora {

// The system's microphone permission. The Linux desktop has no permission prompt for
// audio capture: any program may record from an input device that exists, so the answer
// is "granted" exactly when there is an audio input device.
class MicrophonePermission {
public:
    using InputDeviceCheck = std::function<bool()>;

    // Without a check the system's device list (Qt Multimedia) is asked.
    explicit MicrophonePermission(InputDeviceCheck hasInputDevice = {});

    QCoro::Task<PermissionStatus> request();
    static bool systemHasInputDevice();

private:
    InputDeviceCheck hasInputDevice_;
};

}  // namespace quillora
