#pragma once

#include <QString>
#include <cstdint>
#include <qcoro/qcorotask.h>

namespace quillora {

// The operating system's notification service; `show` throws when it cannot show one.
class NotificationBackend {
public:
    virtual ~NotificationBackend() = default;
    virtual QCoro::Task<void> show(uint32_t id, QString title, QString body, QString payload) = 0;
};

}  // namespace quillora
