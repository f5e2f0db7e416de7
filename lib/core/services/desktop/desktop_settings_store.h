#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// The settings rows the desktop layer reads and writes (booleans stored "true"/"false").
class DesktopSettingsStore {
public:
    virtual ~DesktopSettingsStore() = default;
    virtual QCoro::Task<std::optional<QString>> readSetting(QString key) = 0;
    virtual QCoro::Task<void> writeSetting(QString key, QString value) = 0;
};

}  // namespace quillora
