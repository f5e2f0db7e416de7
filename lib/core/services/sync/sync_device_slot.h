#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace quillora {

// One entry of the backend's registry of the user's sync devices; times in UTC.
struct SyncDeviceSlot {
    QString deviceId;
    std::optional<QString> label;
    std::optional<QString> platform;
    QDateTime firstSeen;
    QDateTime lastSeen;

    // Throws std::invalid_argument when device_id, first_seen or last_seen is missing or bad.
    static SyncDeviceSlot fromRow(const QJsonObject& row);
    bool operator==(const SyncDeviceSlot&) const = default;
};

}  // namespace quillora
